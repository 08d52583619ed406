// The fighter's frame-step timers decide at exact frame counts on the
// deterministic clock: at 60 frames per second, "more than 0.5 s" holds from
// the 31st frame, since 30 frames are exactly 0.5 s, however the float sum
// of 1/60 s frames happens to round.
#include <ostream>
#include <string>

#include "fighter_fixture.h"
#include "match/detect_impact.h"

namespace vk::test {
namespace {

enum class Timer { PunchReaction, PowerReaction, QuietTime, ForwardLock, HurtVolumeReady };

struct TimerCase {
    const char* name;
    Timer timer;
    int frame;  // the frame, counted from the arming, at which it decides
};

// Failure messages name the case.
void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

class FrameTimerTest : public FighterTest, public ::testing::WithParamInterface<TimerCase> {
protected:
    DetectImpact& torso(FighterController& f) { return *f.gameObject()->findDescendant("HurtTorso")->getComponent<DetectImpact>(); }

    void arm(FighterController& f, Timer t) {
        switch (t) {
            case Timer::PunchReaction:
                f.punchImpacted = true;
                f.punchImpactedCounter = 0.f;
                break;
            case Timer::PowerReaction:
                f.powerImpacted = true;
                f.powerImpactedCounter = 0.f;
                break;
            case Timer::QuietTime:
                f.canHitAgain = false;
                f.counterDelay = 0.f;
                break;
            case Timer::ForwardLock:
                f.canForward = false;
                f.counterForward = 0.f;
                break;
            case Timer::HurtVolumeReady: {
                DetectImpact& h = torso(f);
                h.gotHurt = true;
                h.readyForAnotherHit = false;
                h.counter = 0.f;
                break;
            }
        }
    }
    bool done(FighterController& f, Timer t) {
        switch (t) {
            case Timer::PunchReaction: return !f.punchImpacted;
            case Timer::PowerReaction: return !f.powerImpacted;
            case Timer::QuietTime: return f.canHitAgain;
            case Timer::ForwardLock: return f.canForward;
            case Timer::HurtVolumeReady: return torso(f).readyForAnotherHit;
        }
        return false;
    }
};

TEST_P(FrameTimerTest, DecidesAtItsExactFrame) {
    const TimerCase& c = GetParam();
    FighterController* f = spawn();
    waitReady(*f);
    arm(*f, c.timer);
    int at = -1;
    for (int i = 1; i <= 200 && at < 0; ++i) {
        engine.frame(1.f / 60.f);
        if (done(*f, c.timer)) at = i;
    }
    EXPECT_EQ(at, c.frame);
}

INSTANTIATE_TEST_SUITE_P(
    Fighter, FrameTimerTest,
    ::testing::Values(TimerCase{"PunchReactionMoreThan0_3s", Timer::PunchReaction, 19},
                      TimerCase{"PowerReactionMoreThan1s", Timer::PowerReaction, 61},
                      TimerCase{"KeyBufferQuietTimeMoreThan0_5s", Timer::QuietTime, 31},
                      TimerCase{"ForwardLockMoreThan0_5s", Timer::ForwardLock, 31},
                      TimerCase{"HurtVolumeReadyAfterMoreThanAQuarterSecond", Timer::HurtVolumeReady, 16}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vk::test
