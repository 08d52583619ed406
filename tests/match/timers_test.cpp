// The match's physics-step timers decide at exact step counts: "more than
// T" holds from the first step after the one that brings the timer to
// exactly T, "T reached" from that step itself, however the float sum of
// 0.02 s steps happens to round.
#include <ostream>
#include <string>

#include "match/look_at_opponent.h"
#include "match_fixture.h"

namespace vk::test {
namespace {

enum class Timer { Search, TurnCooldown, ClockTick, BeamStruggle, SlowMoStart, SlowMoEnd };

struct TimerCase {
    const char* name;
    Timer timer;
    int step;  // the physics step, counted from the arming, at which it decides
};

// Failure messages name the case.
void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

class StepTimerTest : public MatchTest, public ::testing::WithParamInterface<TimerCase> {
protected:
    LookAtOpponent& look() { return *f1().gameObject()->getComponent<LookAtOpponent>(); }

    void arm(Timer t) {
        switch (t) {
            case Timer::Search:
                look().updateFighter = false;
                look().counter = 0.f;
                break;
            case Timer::TurnCooldown:
                look().updateFighter = true;
                look().FighterB = nullptr;  // no opponent: nothing turns it again
                look().canLookAgain = false;
                look().counter = 0.f;
                break;
            case Timer::ClockTick: gc->count = 0.f; break;
            case Timer::BeamStruggle:
                wide.beamStruggle = true;
                wide.beamStruggleCounter = 0.f;
                break;
            case Timer::SlowMoStart:
            case Timer::SlowMoEnd:
                gc->slowMoImpact = true;
                gc->slowMoCounter = 0.f;
                break;
        }
    }
    bool done(Timer t) {
        switch (t) {
            case Timer::Search: return look().updateFighter;
            case Timer::TurnCooldown: return look().canLookAgain;
            case Timer::ClockTick: return gc->gameTimeCounter == 98;
            case Timer::BeamStruggle: return !wide.beamStruggle;
            case Timer::SlowMoStart: return engine.time().timeScale() < 1.f;
            case Timer::SlowMoEnd: return !gc->slowMoImpact;
        }
        return false;
    }
    // Physics steps until `done` holds after one of them, counting them
    // however many a frame runs (slow motion spreads them over frames).
    int stepsUntil(Timer t, int max) {
        int steps = 0, at = -1;
        engine.setFrameObserver([&](FrameStage s) {
            if (s != FrameStage::PhysicsStep || at >= 0) return;
            ++steps;
            if (done(t)) at = steps;
        });
        for (int i = 0; i < 100 * max && at < 0 && steps < max; ++i) engine.frame(0.02f);
        engine.setFrameObserver({});
        return at;
    }
};

TEST_P(StepTimerTest, DecidesAtItsExactStep) {
    const TimerCase& c = GetParam();
    startRound();
    arm(c.timer);
    EXPECT_EQ(stepsUntil(c.timer, 400), c.step);
}

INSTANTIATE_TEST_SUITE_P(
    Match, StepTimerTest,
    ::testing::Values(TimerCase{"OpponentSearchMoreThan0_5s", Timer::Search, 26},
                      TimerCase{"TurnCooldownMoreThan0_3s", Timer::TurnCooldown, 16},
                      TimerCase{"ClockTickMoreThan1s", Timer::ClockTick, 51},
                      TimerCase{"BeamStruggleMoreThan5s", Timer::BeamStruggle, 251},
                      TimerCase{"SlowMotionSlowsAtHalfOf0_3s", Timer::SlowMoStart, 8},
                      TimerCase{"SlowMotionEndsAt0_3s", Timer::SlowMoEnd, 15}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vk::test
