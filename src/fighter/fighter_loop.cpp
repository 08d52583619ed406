// The fighter's frame step and late step: body height and depth, facing,
// idle timer, stage limits, strike reactions, forward lock, then the brain
// tick and the input stage; rage mode after all frame steps.
#include <algorithm>
#include <cmath>

#include "common/game_wide_state.h"
#include "common/timers.h"
#include "fighter/computer_brain.h"
#include "fighter/fighter_controller.h"
#include "platform/engine.h"

namespace vk {

namespace {

// Absolute seconds, like the capture limit below, while the rise and fall ends are shares of the
// period. With a period of 1 the rise pulls from 0.1 to 0.5, the fall runs to 0.8 and the landing
// to 1.
constexpr float kJumpWait = 0.1f;
constexpr float kJumpForwardCapture = 0.3f;
constexpr float kJumpRiseEnd = 0.5f;  // of counterJumpPeriod
constexpr float kJumpFallEnd = 0.8f;  // of counterJumpPeriod
constexpr float kJumpHeight = 2.2f;
constexpr float kJumpPullRate = 8.f;
constexpr float kLandingPullRate = 10.f;
constexpr float kGroundPullRate = 10.f;
constexpr float kGroundPullRateLow = 2.f;  // just above the floor: settle gently
constexpr float kGroundLowBand = 0.3f;
constexpr float kFacingMin = 15.f, kFacingMax = 270.f;
constexpr float kLongWaitWindow = 0.2f;
constexpr float kLongWaitEnd = 1.f;
constexpr float kStageNear = -6.f, kStageFar = 12.f;
constexpr float kRageThreshold = 0.5f;
constexpr float kRageSpeedBonus = 0.2f;

// Vector slerp: direction turned by angle, length interpolated linearly.
Vec3 slerpVec(const Vec3& a, const Vec3& b, float t) {
    float la = glm::length(a), lb = glm::length(b);
    // A vector of almost no length has no direction to turn, and dividing by its length would blow
    // up, so a plain mix stands in.
    if (la < 1e-6f || lb < 1e-6f) return glm::mix(a, b, t);
    Vec3 na = a / la, nb = b / lb;
    float d = std::clamp(glm::dot(na, nb), -1.f, 1.f);
    float len = glm::mix(la, lb, t);
    // For nearly parallel vectors the square part computed below is almost zero and cannot be
    // normalized reliably.
    if (d > 0.9999f) return glm::normalize(glm::mix(na, nb, t)) * len;
    Vec3 perp;
    if (d < -0.9999f) {
        // Opposite directions: turn about any axis square to them.
        perp = glm::cross(na, Vec3(0.f, 1.f, 0.f));
        // The first cross product vanishes when na itself is vertical; the x axis then gives a
        // usable one.
        if (glm::length(perp) < 1e-4f) perp = glm::cross(na, Vec3(1.f, 0.f, 0.f));
        perp = glm::normalize(perp);
    } else {
        // What is left of nb after removing its share along na: with na it spans the plane of the
        // turn. For vectors 90 degrees apart and t = 0.5, theta is 45 degrees and both weigh about
        // 0.71.
        perp = glm::normalize(nb - na * d);
    }
    float theta = std::acos(d) * t;
    return (na * std::cos(theta) + perp * std::sin(theta)) * len;
}

}  // namespace

void FighterController::update() {
    Animator* a = animator.get();
    if (!a) return;
    const float dt = engine().time().deltaTime();

    // Written before the death check so that the animator also receives the final zero.
    a->setFloatAt(frameParams(*a).health, health);
    if (health <= 0.f) {
        disableAll();
        vertical = 0.f;
        setB("IsCrouched", false);
        return;
    }

    if (jumping)
        jumpArc(dt);
    else
        groundReturn(dt);

    float yaw = yawDeg(gameObject()->localRotation);
    // A yaw of 180 counts as inverse, 0 does not. Set before strikeReaction, which takes its push
    // direction from it.
    lookingInverse = yaw >= kFacingMin && yaw <= kFacingMax;

    idleTimer(dt);
    // Follows the jump or ground pull, so that movement is held to the stage in the same frame.
    stageClamp();
    strikeReaction(dt);

    // Runs above the reeling check, so the forward lock keeps counting down while the fighter is
    // being hit.
    if (!canForward) {
        counterForward += dt;
        if (timeAbove(counterForward, periodForward)) {
            canForward = true;
            counterForward = 0.f;
        }
    }

    // A fighter reeling from a hit reads no input and makes no decisions.
    if (powerImpacted || punchImpacted || kickImpacted || kickHardImpacted) return;

    if (isPlayer) {
        humanInput(dt);
    } else {
        // The brain goes first so that computerInput works with this frame's decisions;
        // evaluateBuffer then serves human and computer alike.
        brainTick(*this);
        computerInput(dt);
    }
    evaluateBuffer(dt);
}

// Closes a share of the remaining gap each frame: rate 10 and dt 0.02 cover 20% of it. The cap at
// 1 makes a long frame stop on the target instead of overshooting.
void FighterController::pullToward(const Vec3& target, float rate, float dt) {
    GameObject* self = gameObject();
    // p + (T - p) t: a coordinate already at its target stays exactly there.
    self->localPosition += (target - self->localPosition) * std::min(1.f, rate * dt);
}

// Plays one jump from counterJump alone; jumpUp covers wait, rise and fall, jumpDown the landing.
// groundReturn does not run meanwhile, so the height is set here.
void FighterController::jumpArc(float dt) {
    GameObject* self = gameObject();
    counterJump += dt;
    const float P = counterJumpPeriod;
    const float s = sideSign();
    const float h = horizontal;
    if (jumpUp) {
        const Vec3 p = self->localPosition;
        if (timeAbove(counterJump, kJumpWait) && timeBelow(counterJump, kJumpRiseEnd * P)) {
            // The stick steers the rise; what it held early carries the fall.
            if (timeBelow(counterJump, kJumpForwardCapture)) jumpForwardZ = s * h;
            // The z target moves along with the fighter, so a held stick gives a steady drift of
            // about 8 * h units a second, not a fixed distance.
            pullToward({p.x, originalY + kJumpHeight, p.z + s * h}, kJumpPullRate, dt);
            setF("InAir", 1.f);
        } else if (timeAbove(counterJump, kJumpRiseEnd * P) && timeBelow(counterJump, kJumpFallEnd * P)) {
            pullToward({p.x, originalY, p.z + jumpForwardZ}, kJumpPullRate, dt);
        } else if (timeAbove(counterJump, kJumpFallEnd * P)) {
            // Swapping the flags here makes the landing sound play once per jump, and the landing
            // pull below starts in this same frame.
            jumpUp = false;
            jumpDown = true;
            playClip(landSound);  // the fall is over: the feet meet the floor
        }
    }
    if (jumpDown) {
        const Vec3 p = self->localPosition;
        pullToward({p.x, originalY, p.z}, kLandingPullRate, dt);
        setF("InAir", 0.f);
    }
    // A frame long enough to pass the whole period has also passed the fall end, so jumpUp is
    // already cleared when the jump closes.
    if (timeAbove(counterJump, P)) {
        jumping = false;
        counterJump = 0.f;
        jumpDown = false;
    }
}

// Brings x and y back to 0 and leaves z, the walking axis, alone. A height of 0.2 settles at rate
// 2, while 1.0 or anything below the floor uses rate 10.
void FighterController::groundReturn(float dt) {
    GameObject* self = gameObject();
    float worldY = self->position().y;
    float rate = (worldY > 0.f && worldY <= kGroundLowBand) ? kGroundPullRateLow : kGroundPullRate;
    pullToward({0.f, 0.f, self->localPosition.z}, rate, dt);
}

// With periodWait 5, LongWait goes on between 5 and 5.2 seconds, and past 6 it goes off and the
// count restarts. An idle fighter's beam is put out too, unless a struggle is on.
void FighterController::idleTimer(float dt) {
    waitingTime += dt;
    if (timeAbove(waitingTime, periodWait) && timeBelow(waitingTime, periodWait + kLongWaitWindow)) {
        setB("LongWait", true);
        GameObject* beam = beamBall.get();
        if (!engine().shared<GameWideState>().beamStruggle && beam && beam->activeSelf()) disableBeam();
    } else if (timeAbove(waitingTime, periodWait + kLongWaitEnd)) {
        waitingTime = 0.f;
        setB("LongWait", false);
    }
}

void FighterController::stageClamp() {
    Vec3& p = gameObject()->localPosition;
    if (p.z < kStageNear)
        p.z = kStageNear;
    else if (p.z > kStageFar)
        p.z = kStageFar;
}

// The first raised flag in table order wins, so a power hit outranks a punch and a punch outranks
// kicks. Punch and both kicks share one timer and one length.
void FighterController::strikeReaction(float dt) {
    struct Reaction {
        bool FighterController::*flag;
        float d, k;
        float FighterController::*timer;
        float FighterController::*length;
    };
    // d is the push target's distance and k the rate towards it. As the target is taken anew each
    // frame, the speed stays near d * k: about 5 units a second for power, 1.04 for a punch.
    static constexpr Reaction kReactions[] = {
        {&FighterController::powerImpacted, 0.5f, 10.f, &FighterController::powerImpactedCounter,
         &FighterController::powerImpactedPeriod},
        {&FighterController::punchImpacted, 0.08f, 13.f, &FighterController::punchImpactedCounter,
         &FighterController::punchImpactedPeriod},
        {&FighterController::kickImpacted, 0.18f, 15.f, &FighterController::punchImpactedCounter,
         &FighterController::punchImpactedPeriod},
        {&FighterController::kickHardImpacted, 0.21f, 15.f, &FighterController::punchImpactedCounter,
         &FighterController::punchImpactedPeriod},
    };
    for (const Reaction& r : kReactions) {
        if (!(this->*r.flag)) continue;
        disableAll();
        GameObject* self = gameObject();
        Vec3 pos = self->localPosition;
        // Pushed backwards, away from the way the fighter faces.
        Vec3 target = pos + Vec3(0.f, 0.f, lookingInverse ? r.d : -r.d);
        self->localPosition = slerpVec(pos, target, std::min(1.f, r.k * dt));
        float& c = this->*r.timer;
        c += dt;
        if (timeAbove(c, this->*r.length)) {
            this->*r.flag = false;
            c = 0.f;
        }
        return;  // one reaction per frame
    }
}

// isInRage makes the aura and sound fire once on crossing the threshold. Below it the animator
// follows GameSpeed every frame; in rage it keeps the speed set on entry, 1.2 for a GameSpeed of
// 1.
void FighterController::lateUpdate() {
    Animator* a = animator.get();
    if (!a) return;
    const float rage = a->floatAt(frameParams(*a).rage);
    const float speed = engine().shared<GameWideState>().GameSpeed;
    if (rage >= kRageThreshold && !isInRage) {
        isInRage = true;
        showAgain(aura);
        playClip(rageSound);
        a->speed = speed + kRageSpeedBonus;
    } else if (rage < kRageThreshold) {
        isInRage = false;
        a->speed = speed;
    }
}

}  // namespace vk
