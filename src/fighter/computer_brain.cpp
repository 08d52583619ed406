// The computer brains: at each tick a brain looks at the distance between
// the fighters, draws a number and raises some decision flags. The input
// stage turns the flags into the same buffered keys a human's buttons give.
#include "fighter/computer_brain.h"

#include <algorithm>

#include "common/game_wide_state.h"
#include "common/timers.h"
#include "fighter/fighter_controller.h"
#include "common/saved_keys.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/random.h"

namespace vk {

namespace {

// Turns one distance reading and one random number into decision flags, with its own table of
// outcomes for each of the five game modes. On a tick, brainTick first lets resetCompStatus drop
// old flags, then, once enough time has gathered, calls the brain for the saved mode through a
// temporary Brain. The brain picks a distance band, raises flags and sets periodBrain, which
// resetCompStatus later uses to time out movement. Most throws are held back by
// periodPowerDuration, counted down once per decision, and by the ball count kept in the animator.
class Brain {
public:
    // The distance is copied here, so a whole decision works from one reading.
    explicit Brain(FighterController& f)
        : f_(f), w_(f.engine().shared<GameWideState>()), rnd_(f.engine().random()), d_(w_.DistanceBetweenPlayers) {}

    // The comparisons are strict, so a distance of exactly 10 belongs to the second band and
    // exactly 30 to the farthest. periodBrain limits how long movement flags last; the time to the
    // next decision comes from periodBrainSlowness.
    void easy() {
        if (d_ < 10.f) {
            near(draw(4));
            f_.periodBrain = 0.9f;
        } else if (d_ < 20.f) {
            middle(draw(4));
            f_.periodBrain = 0.9f;
        } else if (d_ < 30.f) {
            switch (draw(4)) {
                case 0: lk(), hk(), fwd(); break;
                case 1: hk(), fwd(); break;
                case 2: powerElseForward(3.f); break;
                case 3: jump(), fwd(); break;
                default: fwd(); break;
            }
            f_.periodBrain = 0.9f;
        } else {
            far(draw(4));
            f_.periodBrain = 1.0f;
        }
    }

    // In the third band draws 2 and 3 both try a power, so two of the five outcomes can throw,
    // against one in easy().
    void normal() {
        if (d_ < 10.f) {
            near(draw(4));
            f_.periodBrain = 0.3f;
        } else if (d_ < 20.f) {
            middle(draw(4));
            f_.periodBrain = 0.5f;
        } else if (d_ < 30.f) {
            switch (draw(4)) {
                case 0: lk(), hk(), fwd(); break;
                case 1: hk(), fwd(); break;
                case 2:
                case 3: powerElseForward(3.f); break;
                default: fwd(); break;
            }
            f_.periodBrain = 0.5f;
        } else {
            far(draw(4));
            f_.periodBrain = 1.0f;
        }
    }

    // The bands are narrower than in normal(): at a distance of 8 this brain already uses middle()
    // and may walk in, where normal() would still stand and strike.
    void hard() {
        if (d_ < 7.f) {
            near(draw(4));
            f_.periodBrain = 0.2f;
        } else if (d_ < 15.f) {
            middle(draw(4));
            f_.periodBrain = 0.6f;
        } else if (d_ < 25.f) {
            switch (draw(4)) {
                case 0: lk(), hk(), fwd(); break;
                case 1: hk(), fwd(); break;
                case 2:
                    // Only the cooldown is tested here, not the ball count,
                    // and the cooldown is not set again.
                    if (f_.periodPowerDuration <= 0.f)
                        f_.compPower = true;
                    else
                        fwd();
                    break;
                case 3: powerElseForward(3.f); break;
                default: fwd(); break;
            }
            f_.periodBrain = 0.6f;
        } else {
            far(draw(4));
            f_.periodBrain = 1.0f;
        }
    }

    void veryHard() {
        if (d_ < 7.f) {
            near(draw(4));
            f_.periodBrain = 0.1f;
        } else if (d_ < 15.f) {
            // draw(9) has ten outcomes, 0 to 9, and default takes the 9. stop() is not called in
            // this band, so a forward flag still up from an earlier decision carries on, except on
            // draw 7, which lowers it.
            switch (draw(9)) {
                case 0: lk(); break;
                case 1: hk(); break;
                case 2: lp(); break;
                case 3: hp(); break;
                case 4: lk(), crouch(); break;
                case 5: hk(), fwd(); break;
                case 6: jump(); break;
                case 7: f_.compForward = false; break;
                case 8: lk(), hk(), fwd(), crouch(); break;
                default: lp(), hp(), fwd(), crouch(); break;
            }
            f_.periodBrain = 0.4f;
        } else if (d_ < 25.f) {
            switch (draw(4)) {
                case 0: lk(), hk(), fwd(); break;
                case 1: fwd(); break;
                default: powerElseForward(3.f); break;
            }
            f_.periodBrain = 0.6f;
        } else {
            const int r = draw(4);
            // During a beam struggle the flag goes up without a ball or cooldown test. Otherwise
            // draws 0 to 2, three of the five, throw if allowed() agrees.
            if (w_.beamStruggle)
                f_.compPower = true;
            else if (r <= 2 && allowed())
                power(3.f);
            else
                fwd();
            f_.periodBrain = 0.8f;
        }
    }

    void insane() {
        if (d_ < 7.f) {
            // Drops movement left from earlier decisions; draws 5, 8 and 9 raise forward again
            // below.
            stop();
            switch (draw(9)) {
                case 0: lk(); break;
                case 1: hk(); break;
                case 2: lp(); break;
                case 3: hp(); break;
                case 4:
                    // The comma joins two calls into one statement, which the unbraced if and else
                    // need. A semicolon in its place would cut the else off from its if.
                    if (allowed())
                        power(3.f), jump();
                    else
                        hk(), jump();
                    break;
                case 5: hk(), fwd(); break;
                case 6:
                    if (allowed())
                        power(2.f);
                    else
                        lk(), jump();
                    break;
                case 7:
                    if (allowed())
                        power(4.f);
                    else
                        jump();
                    break;
                case 8: lk(), hk(), fwd(), crouch(); break;
                default: lp(), hp(), fwd(), crouch(); break;
            }
            // At 60 frames a second, movement raised here is gone after about two ticks at most.
            f_.periodBrain = 0.03f;
        } else if (d_ < 15.f) {
            switch (draw(5)) {
                case 0: lk(), fwd(); break;
                case 1: f_.compForward = false, jump(); break;
                case 2:
                    if (allowed())
                        power(3.f);
                    else
                        lk(), jump();
                    break;
                case 3: fwd(); break;
                case 4: powerElseForward(2.f); break;
                default: lp(), hp(), fwd(); break;
            }
            f_.periodBrain = 0.2f;
        } else if (d_ < 25.f) {
            switch (draw(4)) {
                case 0: lk(), hk(), fwd(); break;
                case 1: fwd(); break;
                case 2:
                    if (allowed())
                        power(2.f);
                    else
                        jump(), fwd();
                    break;
                case 3: powerElseForward(2.f); break;
                default: powerElseForward(4.f); break;
            }
            f_.periodBrain = 0.3f;
        } else {
            const int r = draw(4);
            if (w_.beamStruggle)
                f_.compPower = true;
            else if (r <= 2 && allowed())
                power(4.f);
            else
                fwd();
            f_.periodBrain = 0.5f;
        }
    }

private:
    // A whole number from 0 to max inclusive, one draw per tick.
    int draw(int max) { return rnd_.range(0, max + 1); }
    // Movement flags are not cleared on every tick as the attack flags are, so standing still has
    // to be asked for.
    void stop() { f_.compForward = f_.compBackward = false; }
    void lk() { f_.compKickLow = true; }
    void hk() { f_.compKickHigh = true; }
    void lp() { f_.compPunchLow = true; }
    void hp() { f_.compPunchHigh = true; }
    void fwd() { f_.compForward = true; }
    void back() { f_.compBackward = true; }
    void jump() { f_.compJump = true; }
    void crouch() { f_.compCrouch = true; }
    // MainAttacks is the same animator integer that rageGain() raises. With no animator to be
    // found the count is 0, and allowed() then refuses.
    int balls() const {
        Animator* a = f_.animator.get();
        if (!a) a = f_.gameObject()->getComponent<Animator>();
        return a ? a->getInteger("MainAttacks") : 0;
    }
    bool allowed() const { return f_.periodPowerDuration <= 0.f && balls() >= 1; }
    // The cooldown counts decisions, not seconds: after power(3.f) the next decisions see 2, 1 and
    // 0, so the third may throw again. The ball count is not reduced here.
    void power(float cooldown) {
        f_.compPower = true;
        f_.periodPowerDuration = cooldown;
    }
    void powerElseForward(float cooldown) {
        if (allowed())
            power(cooldown);
        else
            fwd();
    }

    // The nearest band of the easy, normal, hard and very hard brains.
    void near(int r) {
        stop();
        switch (r) {
            case 0: lk(); break;
            case 1: hk(); break;
            case 2: lp(); break;
            case 3: hp(); break;
            default: lk(), crouch(); break;
        }
    }
    // The second band of the easy, normal and hard brains.
    void middle(int r) {
        switch (r) {
            case 0: lk(), fwd(); break;
            case 1: hk(), fwd(); break;
            case 2: lp(), hp(), fwd(); break;
            case 3: hk(), jump(); break;
            default: back(); break;
        }
    }
    // The farthest band of the easy, normal and hard brains.
    void far(int r) {
        if (w_.beamStruggle) {
            f_.compPower = true;  // pushes the beam; the cooldown is untouched
            return;
        }
        switch (r) {
            case 0:
            case 1: powerElseForward(3.f); break;
            case 2: jump(), fwd(); break;
            default: fwd(); break;
        }
    }

    FighterController& f_;
    GameWideState& w_;
    Random& rnd_;
    float d_;
};

}  // namespace

// Attack flags raised by a decision last only until the next call, so the input stage has to read
// them in between.
void FighterController::resetCompStatus() {
    compSuperCharge = compJump = compCrouch = compPower = compBlock = false;
    compKickLow = compKickHigh = compPunchLow = compPunchHigh = false;
    // The movement timer runs on its own; a decision does not restart it.
    counter += engine().time().deltaTime();
    // With a periodBrain of 0.9 and counter already at 0.7, a forward flag raised now lasts only
    // about 0.2 more.
    if (timeAbove(counter, periodBrain)) {
        compForward = compBackward = false;
        counter = 0.f;
    }
    // Within 6 the movement flags fall on every tick, whatever the timer says. A decision later in
    // the same tick can still raise them until the next reset.
    if (engine().shared<GameWideState>().DistanceBetweenPlayers < 6.f) compForward = compBackward = false;
}

void FighterController::computerEasyBrain() { Brain(*this).easy(); }
void FighterController::computerNormalBrain() { Brain(*this).normal(); }
void FighterController::computerHardBrain() { Brain(*this).hard(); }
void FighterController::computerVeryHardBrain() { Brain(*this).veryHard(); }
void FighterController::computerInsaneBrain() { Brain(*this).insane(); }

void brainTick(FighterController& fighter) {
    const int mode = fighter.engine().prefs().getInt(keys::GameMode, defaults::GameMode);
    // A mode outside 0 to 4 leaves before the reset, so flags and timers stay as they were.
    if (mode < 0 || mode > 4) return;
    fighter.resetCompStatus();
    fighter.counterBrain += fighter.engine().time().deltaTime();
    if (!timeAbove(fighter.counterBrain, fighter.periodBrainSlowness)) return;
    // Time beyond the period is dropped, not carried over: with a period of 0.5 and steps of 0.2,
    // the decision falls at 0.6 and counting restarts from 0.
    fighter.counterBrain = 0.f;
    // Lowered before the brain runs, so the brain tests the new value. From the 10 that start()
    // sets in mode 0, the tenth decision is the first to see 0. The floor of -50 stops an unused
    // cooldown from sinking without end.
    fighter.periodPowerDuration = std::max(fighter.periodPowerDuration - 1.f, -50.f);
    switch (mode) {
        case 0: fighter.computerEasyBrain(); break;
        case 1: fighter.computerNormalBrain(); break;
        case 2: fighter.computerHardBrain(); break;
        case 3: fighter.computerVeryHardBrain(); break;
        default: fighter.computerInsaneBrain(); break;
    }
}

}  // namespace vk
