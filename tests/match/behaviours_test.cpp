// The small fight behaviours: PowerCheck, IncreaseBeam and the camera's
// start-up objects.
#include "camera/camera_control.h"
#include "match/increase_beam.h"
#include "match/power_check.h"
#include "match_fixture.h"
#include "platform/audio.h"
#include "platform/effects.h"
#include "platform/physics.h"
#include "platform/prefs.h"

namespace vk::test {
namespace {

// The mine and other values are the layers of the two balls, running is whether a struggle is
// already on when they touch, and starts is whether this collision must begin one.
struct BallCase {
    int mine, other;
    bool running;
    bool starts;
};
// The counter is preset to 2 because the flag alone can't show a restart: with layers 10 and 11
// and a struggle already running, the flag is true either way, and only a counter still at 2
// proves that the hit was ignored.
class BeamStruggleStart : public ::testing::TestWithParam<BallCase> {};
TEST_P(BeamStruggleStart, WhenTheTwoFightersBallsMeet) {
    const auto c = GetParam();
    Engine engine(testConfig());
    GameObject* a = engine.scene().createObject("BallA");
    a->setLayer(c.mine);
    auto* check = a->addComponent<PowerCheck>();
    GameObject* b = engine.scene().createObject("BallB");
    b->setLayer(c.other);
    auto& w = engine.shared<GameWideState>();
    w.beamStruggle = c.running;
    w.beamStruggleCounter = 2.f;
    Collision hit;
    hit.gameObject = b;
    // The handler is called directly, so no frame runs between the hit and the checks and nothing
    // else can move the counter.
    check->onCollisionEnter(hit);
    EXPECT_EQ(w.beamStruggle, c.running || c.starts);
    EXPECT_FLOAT_EQ(w.beamStruggleCounter, c.starts ? 0.f : 2.f);
}
// Layers 10 and 11 start a struggle in either order. A ball on the same layer, or one on layer 9,
// doesn't.
INSTANTIATE_TEST_SUITE_P(Match, BeamStruggleStart,
                         ::testing::Values(BallCase{10, 11, false, true}, BallCase{11, 10, false, true},
                                           BallCase{10, 10, false, false}, BallCase{10, 9, false, false},
                                           BallCase{10, 11, true, false}));

TEST(IncreaseBeam, LineEndFollowsTheBall) {
    Engine engine(testConfig());
    GameObject* beam = engine.scene().createObject("Beam");
    auto* line = beam->addComponent<VolumetricLine>();
    GameObject* ball = engine.scene().createObject("BeamBall", beam);
    auto* ib = beam->addComponent<IncreaseBeam>();
    ib->vlb = line;
    ib->ball = ball;
    // The ball is a child of the beam, so this position is already in the beam's own space and is
    // expected unchanged as the line's end.
    ball->localPosition = {0.f, 0.f, 7.5f};
    engine.runFrames(3, kDt);
    EXPECT_EQ(line->endPos, Vec3(0.f, 0.f, 7.5f));
}

TEST(CameraStartUp, VolumesIntroAndReplayedObjects) {
    Engine engine(testConfig());
    // The two volumes differ, so swapping the music and effects settings would fail the test.
    engine.prefs().setFloat("Music", 0.25f);
    engine.prefs().setFloat("Sfx", 0.5f);
    Scene& s = engine.scene();
    GameObject* o = s.createObject("Main Camera");
    o->addComponent<Camera>();
    auto* cc = o->addComponent<CameraControl>();
    auto* music = s.createObject("Music")->addComponent<AudioSource>();
    auto* sfx = s.createObject("Sfx")->addComponent<AudioSource>();
    cc->music = {music};
    cc->sfx = {sfx};
    // Held as an ObjRef because the object is destroyed during the run. The reference then tests
    // false, where a raw pointer would dangle.
    ObjRef intro = s.createObject("IntroVideo");
    cc->introVideo = intro;
    GameObject* ad = s.createObject("BigAd");
    auto* adFx = ad->addComponent<Effect>();
    cc->bigAd = ad;
    // Counted before the first frame, so that only plays caused by the camera's start are
    // measured.
    const int playsBefore = adFx->plays();
    engine.runFrames(2, kDt);
    EXPECT_FLOAT_EQ(music->volume, 0.25f);
    EXPECT_FLOAT_EQ(sfx->volume, 0.5f);
    EXPECT_FALSE(intro) << "the intro video is destroyed";
    EXPECT_EQ(adFx->plays(), playsBefore + 1) << "the advert's own start runs again";
    EXPECT_TRUE(cc->targets.empty());
}

}  // namespace
}  // namespace vk::test
