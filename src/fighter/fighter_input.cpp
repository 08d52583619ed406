// The input stage (human axes or computer decision flags) and the key
// buffer evaluation. Presses are collected while the fighter stands idle;
// once delayInButton passes without a new entry, the whole set decides one
// move (a combo, a single strike, a main power, a jump, a crouch or nothing).
#include <initializer_list>
#include <string>

#include "common/game_wide_state.h"
#include "common/timers.h"
#include "fighter/fighter_controller.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/input.h"

namespace vk {

namespace {

// Bounds for the forward value at decision time. 0.3 passes the combo window but fails the single
// one, and a full push of 1 fails both, so a strike goes through only once the walk has been
// brought to zero.
constexpr float kComboWindow = 0.5f;    // |forward movement| strictly below
constexpr float kSingleWindow = 0.01f;  // |forward movement| strictly below
constexpr int kPressBuzzMs = 5;

bool inWindow(float v, float w) { return v > -w && v < w; }

constexpr int kBaseLayer = 0;
constexpr int kSecondLayer = 1;

}  // namespace

// --- small helpers -------------------------------------------------------------

bool FighterController::buffer(std::string_view move) {
    if (!keys.add(std::string(move) + playerNumber)) return false;
    counterDelay = 0.f;
    canHitAgain = false;
    return true;
}

bool FighterController::buffered(std::string_view move) const {
    return keys.contains(std::string(move) + playerNumber);
}

void FighterController::unbuffer(std::string_view move) { keys.erase(std::string(move) + playerNumber); }

void FighterController::idleReset() {
    waitingTime = 0.f;
    setB("LongWait", false);
}

void FighterController::pressBuzz() {
    if (engine().shared<GameWideState>().vibrateMode) engine().device().vibrate(kPressBuzzMs, playerNumber.empty() ? 0 : 1);
}

// Clearing canForward stops human walking, jumping and crouching. The computer stage never reads
// it, so for a computer fighter only the zeroed forward value counts.
void FighterController::forwardLock() {
    setForward(0.f);
    canForward = false;
}

// Both read through Input::fighterAxis, the door replays record and play
// back at.
float FighterController::axisValue(std::string_view base) const {
    // Fighter 1 reads "Horizontal", fighter 2 "Horizontal2".
    const AxisReading r = engine().input().fighterAxis(std::string(base) + playerNumber);
    // Any non-zero hardware value wins, even a smaller one: hardware 0.2 with virtual 1 gives 0.2.
    return r.hardware != 0.f ? r.hardware : r.virtualValue;
}

bool FighterController::axisPressed(std::string_view base) const {
    const AxisReading r = engine().input().fighterAxis(std::string(base) + playerNumber);
    return r.virtualValue > 0.f || r.hardware > 0.f;
}

// Running needs the stick held past half way in the Idle state for periodRun without a break. Once
// on, it stays on through later restarts of the counter, until the stick drops back or Idle ends.
void FighterController::runTimer(float dt) {
    if ((horizontal > 0.5f || horizontal < -0.5f) && inState(kBaseLayer, "Idle")) {
        counterRun += dt;
        if (timeReached(counterRun, periodRun)) {
            setRunning(true);
            counterRun = 0.f;
        }
    } else {
        setRunning(false);
        counterRun = 0.f;
    }
}

// --- the movement both stages share -----------------------------------------------

void FighterController::walk() {
    idleReset();
    // Fighter 2 with lookingInverse false has sign -1, so horizontal -1 becomes forward +1 and
    // buffers MoveAhead.
    const float f = directionSign() * horizontal;
    setForward(f);
    if (f > 0.f)
        buffer("MoveAhead");
    else if (f < 0.f)
        buffer("MoveBehind");
}

bool FighterController::jumpOrCrouchReady() const {
    // The second layer may also be in Crouch, so a crouched fighter can still buffer a jump.
    return inState(kBaseLayer, "Idle") && (inState(kSecondLayer, "Init") || inState(kSecondLayer, "Crouch")) &&
           !inAnyStateTransition();
}

void FighterController::jumpOrCrouch() {
    if (vertical > 0.f) {
        setForward(0.f);
        buffer("Jump");
    } else if (vertical < 0.f) {
        setForward(0.f);
        buffer("Crouch");
    }
    if (vertical != 0.f) idleReset();
}

// --- human input stage -----------------------------------------------------------

void FighterController::humanInput(float dt) {
    horizontal = axisValue("Horizontal");
    vertical = axisValue("Vertical");

    runTimer(dt);

    // Strikes are read outside the canHitAgain gate below, so a second strike can still join a
    // buffer that is already waiting.
    for (const char* strike : {"HighPunch", "LowPunch", "LowKick", "HighKick"}) {
        if (!axisPressed(strike)) continue;
        if (!buffered(strike) && inState(kBaseLayer, "Idle")) {
            buffer(strike);
            // Zeroing the walk lets the later window tests pass. Example: a push buffers MoveAhead
            // with forward 1, then LowPunch sets forward to 0, and the pair passes as comboPunch1.
            // The direction must come first, because buffering a strike closes the walking gate.
            setForward(0.f);
        }
        idleReset();
        pressBuzz();
    }

    const bool baseIdle = inState(kBaseLayer, "Idle");
    if (axisPressed("SuperCharge")) {
        superCharge();
        pressBuzz();
    } else if (axisPressed("Block")) {
        blockAttack();
        idleReset();
        pressBuzz();
    } else if (axisPressed("Taunt")) {
        taunt();
        idleReset();
        pressBuzz();
    } else if ((baseIdle || inState(kBaseLayer, "BeamConst")) && !inAnyStateTransition() && canHitAgain) {
        if (axisPressed("Power")) {
            if (inState(kSecondLayer, "Init")) buffer("MainPower");
            idleReset();
            pressBuzz();
        }
        if (canForward && horizontal != 0.f) {
            walk();
        } else {
            if (canForward) setForward(0.f);
            unbuffer("MoveAhead");
            unbuffer("MoveBehind");
        }
    }

    // A human jumps or crouches only while it may move (the forward lock).
    if (jumpOrCrouchReady() && canForward) jumpOrCrouch();
}

// --- computer input stage ----------------------------------------------------------

void FighterController::computerInput(float dt) {
    horizontal = 0.f;
    if (compForward) horizontal = lookingInverse ? 1.f : -1.f;
    // Backward is tested last, so it wins when both flags are up. For fighter 2 these signs cancel
    // directionSign(), making compForward a forward value of +1.
    if (compBackward) horizontal = lookingInverse ? -1.f : 1.f;
    // Crouch wins over jump when both flags are set.
    vertical = compCrouch ? -1.f : (compJump ? 1.f : 0.f);

    runTimer(dt);

    struct Strike {
        bool FighterController::*flag;
        const char* entry;
    };
    static constexpr Strike kStrikes[] = {
        {&FighterController::compPunchHigh, "HighPunch"},
        {&FighterController::compPunchLow, "LowPunch"},
        {&FighterController::compKickLow, "LowKick"},
        {&FighterController::compKickHigh, "HighKick"},
    };
    for (const Strike& s : kStrikes) {
        if (!(this->*s.flag)) continue;
        // Stricter than the human stage, which checks only the base layer before buffering a
        // strike.
        if (inState(kSecondLayer, "Init") && inState(kBaseLayer, "Idle")) buffer(s.entry);
        idleReset();
    }

    if (compSuperCharge) {
        superCharge();
    } else if (compBlock) {
        blockAttack();
        idleReset();
    } else if ((inState(kBaseLayer, "Idle") || inState(kBaseLayer, "BeamConst")) && !inAnyStateTransition() &&
               canHitAgain) {
        if (compPower) {
            if (inState(kSecondLayer, "Init")) buffer("MainPower");
            idleReset();
        }
        // No forward lock for the computer, and nothing is taken back out.
        if (horizontal != 0.f) walk();
    } else if (!compForward) {
        // Stops the walk while the gate above is shut, so a buffered strike can meet its window.
        // While compForward stays up the old forward value is kept.
        setForward(0.f);
    }

    // The computer jumps or crouches when its brain says so, locked or not
    // (either flag makes `vertical` non-zero).
    if (jumpOrCrouchReady() && (compJump || compCrouch)) jumpOrCrouch();
}

// --- buffer evaluation ---------------------------------------------------------------

void FighterController::evaluateBuffer(float dt) {
    forwardMovement = getForward();
    // A fighter counts as blocking only with nothing buffered and no forward movement. A computer
    // fighter also needs its brain counter in the first sixth of periodBrainSlowness, about 0.17
    // with the default of 1.
    blocked = keys.empty() && !(forwardMovement > 0.f) &&
              (isPlayer || timeBelow(counterBrain, periodBrainSlowness / 6.f));

    if (canHitAgain) return;
    counterDelay += dt;
    // With the default 0.5, LowKick at 0 s and HighKick at 0.3 s are decided together just after
    // 0.8 s.
    if (!timeAbove(counterDelay, delayInButton)) return;
    counterDelay = 0.f;
    // Must be set before any move is called, because the moves do nothing without it. A move
    // clears it again, and the next pass through the delay, even with an empty buffer, restores
    // it.
    canHitAgain = true;

    const bool crouched = getB("IsCrouched");
    const bool comboOk = inWindow(forwardMovement, kComboWindow);
    const bool singleOk = inWindow(forwardMovement, kSingleWindow);

    struct Row {
        // The list doesn't own its strings' array; that array lives as long as the static table it
        // initialises.
        std::initializer_list<const char*> entries;
        bool single;  // single-strike window instead of the combo window
        void (FighterController::*action)();
        bool lockWhenCrouched;
    };
    // The first complete row wins, whatever the press order, so larger sets precede their subsets:
    // comboKick4 contains all the entries of both comboKick3 and jumpKick and would never be
    // reached after them.
    static const Row kCombos[] = {
        {{"LowKick", "MoveAhead"}, false, &FighterController::comboKick1, false},
        {{"HighKick", "MoveAhead"}, false, &FighterController::comboKick2, true},
        {{"LowKick", "HighKick", "Crouch", "Jump"}, false, &FighterController::comboKick4, true},
        {{"LowKick", "HighKick", "Crouch"}, true, &FighterController::comboKick3, true},
        {{"LowKick", "Jump"}, true, &FighterController::jumpKick, true},
        {{"LowPunch", "MoveAhead"}, false, &FighterController::comboPunch1, true},
        {{"HighPunch", "MoveAhead"}, false, &FighterController::comboPunch2, true},
        {{"LowPunch", "HighPunch", "Jump"}, false, &FighterController::comboPunch3, true},
    };

    bool decided = false;
    for (const Row& row : kCombos) {
        bool all = true;
        for (const char* e : row.entries) all = all && buffered(e);
        if (!all) continue;
        decided = true;  // a complete row decides even when its window fails
        if (row.single ? singleOk : comboOk) {
            if (!crouched) (this->*row.action)();
            // A crouched fighter performs no combo but is still locked, except on the comboKick1
            // row, which then does nothing.
            if (!crouched || row.lockWhenCrouched) forwardLock();
        }
        break;
    }

    if (!decided && !keys.empty()) {
        // A strike or power counts here only as the earliest entry. MoveBehind followed by
        // HighKick completes no row and ends in the movement branch, so the kick is dropped.
        const std::string& first = keys.front().first;
        auto is = [&](const char* move) { return first == std::string(move) + playerNumber; };
        const bool baseIdle = inState(kBaseLayer, "Idle");
        const bool anyTrans = inAnyStateTransition();
        if (is("LowKick")) {
            if (singleOk) {
                // The only strike here that is also called while crouched; the others then just
                // lock.
                lowKick();
                forwardLock();
            }
        } else if (is("HighKick") || is("LowPunch") || is("HighPunch") || is("MainPower")) {
            if (singleOk) {
                if (!crouched) {
                    if (is("HighKick"))
                        highKick();
                    else if (is("LowPunch"))
                        lowPunch();
                    else if (is("HighPunch"))
                        highPunch();
                    else
                        mainPower();
                }
                forwardLock();
            }
        } else if (buffered("Jump")) {
            // Up to the whole delay has passed since the press, so a human's second layer is
            // checked again. A computer fighter skips this.
            const bool secondOk = !isPlayer || inState(kSecondLayer, "Init") || inState(kSecondLayer, "Crouch");
            if (singleOk && baseIdle && secondOk && !anyTrans) {
                jump();
                forwardLock();
            }
        } else if (buffered("Crouch")) {
            const bool secondOk = !isPlayer || inState(kSecondLayer, "Init");
            // No forward lock here, so a human can still move or jump out of the crouch.
            if (baseIdle && secondOk && !anyTrans && singleOk) crouch();
        } else if (buffered("MoveAhead") || buffered("MoveBehind")) {
            if (baseIdle && !anyTrans && !crouched) resetTrigger();
        }
    }

    // Runs even when a window failed, so rejected presses never carry over into the next decision.
    keys.clear();
}

}  // namespace vk
