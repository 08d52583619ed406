// Fight camera framing and start-up settings.
#include <algorithm>

#include "camera/camera_control.h"
#include "common/game_wide_state.h"
#include "match_fixture.h"
#include "platform/prefs.h"
#include "platform/rendering.h"

namespace vk::test {
namespace {

class CameraTest : public ::testing::Test {
protected:
    CameraTest() : engine(testConfig()) {}
    // Kept apart from the constructor so that a test can store settings first; the camera reads
    // them when it starts, in the frame at the end of this method.
    void build() {
        Scene& s = engine.scene();
        GameObject* o = s.createObject("Main Camera");
        o->localPosition = {20.f, 3.f, 0.f};
        cam = o->addComponent<Camera>();
        cam->fieldOfView = 30.f;
        cc = o->addComponent<CameraControl>();
        cc->offset = {20.f, 3.f, 0.f};
        // A frame of zero length leaves the half-second wait before framing untouched, so tests
        // can count it from here.
        engine.frame(0.f);  // starts, without time passing
    }
    GameObject* target(Vec3 at) {
        GameObject* t = engine.scene().createObject("Target");
        t->localPosition = at;
        return t;
    }
    // Replaces the camera's targets and advances no time. Call it once framing has begun, because
    // the camera fills the list itself at that moment.
    void frame(std::initializer_list<GameObject*> ts) {
        cc->targets.clear();
        for (auto* t : ts) cc->targets.emplace_back(t);
    }
    void step(int n = 1) { engine.runFrames(n, kDt); }
    Engine engine;
    Camera* cam = nullptr;
    CameraControl* cc = nullptr;
};

// Only the speed is stored, so quality 3 and 60 frames per second are the defaults. The zoom value
// is the field of view the camera had before it started.
TEST_F(CameraTest, StartUpAppliesTheSavedSettings) {
    engine.prefs().setInt("Speed", -3);
    build();
    EXPECT_FLOAT_EQ(engine.shared<GameWideState>().GameSpeed, 2.0f);
    EXPECT_EQ(engine.rendering().qualityLevel(), 3);
    EXPECT_EQ(engine.rendering().targetFrameRate(), 60);
    EXPECT_FLOAT_EQ(cc->orignalZoomValue, 30.f);
    EXPECT_EQ(cc->camera.get(), cam);
}

TEST_F(CameraTest, StoredSpeedZeroAndStoredQuality) {
    engine.prefs().setInt("Speed", 0);
    engine.prefs().setInt("Quality", 1);
    engine.prefs().setInt("Fps", 30);
    build();
    EXPECT_FLOAT_EQ(engine.shared<GameWideState>().GameSpeed, 1.3f);
    EXPECT_EQ(engine.rendering().qualityLevel(), 1);
    EXPECT_EQ(engine.rendering().targetFrameRate(), 30);
}

TEST_F(CameraTest, FramingStartsOnlyAfterMoreThanHalfASecondWithTheAnchors) {
    build();
    // Created after the camera's start, so the anchors must be looked up when framing begins and
    // not before.
    GameObject* a1 = engine.scene().createObject("Fighter1");
    GameObject* a2 = engine.scene().createObject("Fighter2");
    GameObject* p1 = engine.scene().createObject("P1", a1);
    GameObject* p2 = engine.scene().createObject("P2", a2);
    // One physics step per frame of 0.02 s. 25 steps are exactly 0.5 s,
    // which is not more than 0.5 s; the 26th step starts the framing.
    for (int i = 0; i < 25; ++i) engine.frame(0.02f);
    EXPECT_FALSE(cc->startZooming());
    engine.frame(0.02f);
    EXPECT_TRUE(cc->startZooming());
    ASSERT_EQ(cc->targets.size(), 2u);
    EXPECT_EQ(cc->targets[0].get(), p1);
    EXPECT_EQ(cc->targets[1].get(), p2);
}

// Other tests here create Fighter1 alone and framing does begin, so it is this one object that the
// camera waits for.
TEST_F(CameraTest, KeepsWaitingWithoutFighterOne) {
    build();
    engine.runFor(2.f, kDt);
    EXPECT_FALSE(cc->startZooming());
}

// Two target positions, or only the first when single is set, and the field of view the camera
// must settle on.
struct ZoomCase {
    const char* what;
    Vec3 a, b;
    bool single;
    float fov;
};
class CameraZoom : public CameraTest, public ::testing::WithParamInterface<ZoomCase> {};
TEST_P(CameraZoom, EasesToTheViewForTheSeparation) {
    const auto& c = GetParam();
    build();
    engine.scene().createObject("Fighter1");
    // Gets past the half-second wait before the targets are replaced.
    engine.runFor(0.6f, kDt);
    ASSERT_TRUE(cc->startZooming());
    if (c.single)
        frame({target(c.a)});
    else
        frame({target(c.a), target(c.b)});
    // Position and zoom are eased, so the run is long enough for both to come to rest within the
    // tolerances.
    engine.runFor(12.f, kDt);
    EXPECT_NEAR(cam->fieldOfView, c.fov, 0.05f) << c.what;
    // Two targets are framed at their midpoint: {-30, 0, 0} and {30, 5, 0} give {0, 2.5, 0}, and
    // the offset puts the camera at {20, 5.5, 0}.
    const Vec3 centre = c.single ? c.a : (c.a + c.b) * 0.5f;
    EXPECT_NEAR(glm::distance(cc->gameObject()->position(), centre + cc->offset), 0.f, 0.01f) << c.what;
}
// Only separation along z widens the view. It runs from 10 at none to 40 at 50 and stays there
// beyond, so 25 apart gives 10 + 30 * 25 / 50 = 25. The last case is 60 apart in x and still gets
// 10.
INSTANTIATE_TEST_SUITE_P(Match, CameraZoom,
                         ::testing::Values(ZoomCase{"single target", {0, 0, 4}, {}, true, 10.f},
                                           ZoomCase{"level in depth", {-3, 0, 5}, {3, 0, 5}, false, 10.f},
                                           ZoomCase{"25 apart", {0, 0, -12.5f}, {0, 0, 12.5f}, false, 25.f},
                                           ZoomCase{"50 apart", {0, 0, -25}, {0, 0, 25}, false, 40.f},
                                           ZoomCase{"100 apart", {0, 0, -50}, {0, 0, 50}, false, 40.f},
                                           ZoomCase{"apart sideways only", {-30, 0, 0}, {30, 5, 0}, false, 10.f}));

TEST_F(CameraTest, EmptyTargetListLeavesTheCameraAlone) {
    build();
    engine.scene().createObject("Fighter1");
    engine.runFor(1.f, kDt);
    ASSERT_TRUE(cc->startZooming());
    cc->targets.clear();
    const Vec3 before = cc->gameObject()->position();
    engine.runFor(1.f, kDt);
    EXPECT_EQ(cc->gameObject()->position(), before);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 30.f);
}

// A list with a destroyed entry freezes the camera; it doesn't reframe on the survivor, which
// would pull it towards {20, 3, 10}. The test covers the first entry gone, a sole entry gone and
// the last entry gone.
TEST_F(CameraTest, DestroyedTargetsAreSkipped) {
    build();
    engine.scene().createObject("Fighter1");
    engine.runFor(0.6f, kDt);
    // An ObjRef, because the list is later rebuilt from it after the object has been destroyed.
    ObjRef a = target({0, 0, -10});
    frame({a.get(), target({0, 0, 10})});
    engine.scene().destroy(a.get());
    step();
    EXPECT_FLOAT_EQ(cc->GetGreatestDistance(), 0.f);
    const Vec3 before = cc->gameObject()->position();
    const float fov = cam->fieldOfView;
    engine.runFor(0.5f, kDt);
    EXPECT_EQ(cc->gameObject()->position(), before);
    EXPECT_FLOAT_EQ(cam->fieldOfView, fov);
    cc->targets = {a};  // one target, gone: the centre is the camera itself
    EXPECT_EQ(cc->getCenterPoint(), cc->gameObject()->position());
    // A later target gone: the camera stays put rather than drifting off.
    ObjRef b = target({0, 0, 10});
    frame({target({0, 0, -10}), b.get()});
    engine.scene().destroy(b.get());
    step();
    const Vec3 still = cc->gameObject()->position();
    engine.runFor(0.5f, kDt);
    EXPECT_EQ(cc->gameObject()->position(), still);
}

TEST(SmoothDamp, NeverOvershootsTheGoal) {
    for (float dt : {0.001f, 0.016f, 0.1f, 0.5f, 2.f}) {
        Vec3 v(0.f), p(0.f);
        const Vec3 goal(10.f, 0.f, 0.f);
        // At least 400 steps and about ten seconds of simulated time: a step of 0.001 takes some
        // 10000 steps, while a step of 0.1 takes 400, or 40 seconds.
        const int n = std::max(400, static_cast<int>(10.f / dt));
        for (int i = 0; i < n; ++i) {
            // The velocity is passed by reference and carried from call to call, so each goal
            // needs its own, starting at zero.
            p = smoothDamp(p, goal, v, 0.5f, dt);
            ASSERT_LE(p.x, goal.x) << dt;
        }
        EXPECT_NEAR(p.x, 10.f, 0.01f) << dt;
    }
    // Moving fast toward a goal: the step that would pass it stops on it.
    Vec3 v(100.f, 0.f, 0.f);
    // At speed 100 a step of 0.1 would cover 10 units with only 1 to go. The result must be the
    // goal itself with the velocity cleared, or the next step would leave it again.
    Vec3 p = smoothDamp({9.f, 0.f, 0.f}, {10.f, 0.f, 0.f}, v, 0.5f, 0.1f);
    EXPECT_EQ(p, Vec3(10.f, 0.f, 0.f));
    EXPECT_EQ(v, Vec3(0.f));
}

}  // namespace
}  // namespace vk::test
