// Which sound each event of a fight asks for, by clip name, as the engine's
// audio facility hears it headless: a swing as it starts, a hit or a block
// as it lands, a jump and its landing, a beam, a charge and its throw, rage
// mode coming on. None of them draws from the fight's random source: a
// fight sounds the same whether anything listens or not.
#include <functional>
#include <string>
#include <vector>

#include "match/detect_impact.h"
#include "match_fixture.h"
#include "platform/audio.h"
#include "platform/random.h"

namespace vk::test {
namespace {

class FightSoundsTest;

struct SoundEvent {
    const char* name;
    bool fightersStill;  // the fighters' own steps off: nobody guards or moves by itself
    std::function<void(FightSoundsTest&)> cause;
    std::function<bool(FightSoundsTest&)> until;  // frames run until it holds (null: one frame)
    std::vector<std::string> heard;
};

class FightSoundsTest : public MatchTest, public ::testing::WithParamInterface<SoundEvent> {
public:
    using MatchTest::anim;
    using MatchTest::contact;
    using MatchTest::f1;
    using MatchTest::f2;
    using MatchTest::fs;
    using MatchTest::runSeconds;
    using MatchTest::step;
    using MatchTest::strike;
    using MatchTest::engine;
    bool heard(const std::string& clip) { return engine.audio().playCount(clip) > 0; }
};

// A main-power ball of fighter 1 in flight, apart from its template.
GameObject* ballOf(FightSoundsTest& t) {
    GameObject* ball = t.engine.scene().instantiate(*t.f1().mainPowerBall.get(), t.fs.fighter1Anchor->parent());
    ball->setLayer(10);
    ball->setTag("0");
    ball->setActive(true);
    return ball;
}

TEST_P(FightSoundsTest, EachEventAsksForItsSoundAndDrawsNothingFromTheRandomSource) {
    const SoundEvent& e = GetParam();
    startRound(0, 1);
    runSeconds(1.2f);  // the announcer's round and "Fight!" calls are over
    if (e.fightersStill) {
        for (FighterController* f : {&f1(), &f2()}) {
            f->setEnabled(false);
            f->blocked = false;
        }
    }
    engine.audio().clearCounts();
    const uint64_t before = engine.random().fingerprint();

    e.cause(*this);
    step();
    for (int i = 0; e.until && i < 400 && !e.until(*this); ++i) step();

    EXPECT_EQ(engine.audio().playLog(), e.heard);
    EXPECT_EQ(engine.random().fingerprint(), before) << "a sound drew from the fight's random source";
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, FightSoundsTest,
    ::testing::Values(
        // The swing sounds as its strike volume comes out, not when it touches.
        SoundEvent{"SwingStarts", false, [](FightSoundsTest& t) { t.f1().enableLFoot(); }, nullptr, {"kick1"}},
        SoundEvent{"PunchSwingStarts", false, [](FightSoundsTest& t) { t.f1().enableRHand(); }, nullptr, {"punch2"}},
        SoundEvent{"StrikeLands", true, [](FightSoundsTest& t) { t.strike(t.f1(), t.f2(), true); }, nullptr,
                   {"impact"}},
        SoundEvent{"StrikeIsBlocked", true,
                   [](FightSoundsTest& t) {
                       t.f2().blocked = true;
                       t.strike(t.f1(), t.f2(), false);
                   },
                   nullptr, {"block"}},
        SoundEvent{"PowerBallHits", true,
                   [](FightSoundsTest& t) { t.contact(ballOf(t), t.f2(), "HurtHead"); }, nullptr, {"impact"}},
        SoundEvent{"JumpAndLanding", false,
                   [](FightSoundsTest& t) {
                       t.f1().canHitAgain = true;
                       t.f1().jump();
                   },
                   [](FightSoundsTest& t) { return !t.f1().jumping; }, {"jump", "land"}},
        SoundEvent{"BeamFired", false, [](FightSoundsTest& t) { t.f1().enableBeam(); }, nullptr, {"beam"}},
        // Charged, then thrown 1.5 s later; watched up to the throw (the
        // ball then flies on to fighter 2).
        SoundEvent{"BallChargedAndThrown", false,
                   [](FightSoundsTest& t) {
                       t.anim(t.f1()).setInteger("MainAttacks", 1);
                       t.f1().canHitAgain = true;
                       t.f1().mainPower();
                   },
                   [](FightSoundsTest& t) { return t.heard("power_ball"); }, {"main_power", "power_ball"}},
        // Once as it comes on, not again while it lasts.
        SoundEvent{"RageModeOn", false, [](FightSoundsTest& t) { t.anim(t.f1()).setFloat("Rage", 0.6f); },
                   [](FightSoundsTest& t) {
                       t.runSeconds(0.5f);
                       return true;
                   },
                   {"rage"}}),
    [](const ::testing::TestParamInfo<SoundEvent>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vk::test
