// Strike volumes, main-power balls, the beam and the ground wave.
#include "common/game_wide_state.h"
#include "fighter/fighter_controller.h"
#include "platform/effects.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace vk {

namespace {

constexpr float kStrikeRageGain = 0.05f;
constexpr int kGruntAfter = 2;  // a grunt when the counter was above this
constexpr float kChargeTime = 1.5f;
constexpr float kBallBaseSpeed = 40.f;
constexpr float kBallRageSpeed = 5.f;
constexpr float kBallLife = 6.f;
constexpr float kBeamWidth = 1.22f;
constexpr Vec3 kBeamPush{0.f, 0.f, 70.f};
constexpr float kStrugglePushFactor = 1.1f;
constexpr float kStruggleWidthStep = 0.1f;
constexpr float kGroundWaveDelay = 0.2f;
constexpr float kGroundWaveTime = 1.5f;

struct BeamParts {
    GameObject* ball = nullptr;
    VolumetricLine* line = nullptr;
    Rigidbody* body = nullptr;
    ConstantForce* force = nullptr;
    SphereCollider* collider = nullptr;
};

// The beam object carries the line; the ball at its head is the physics
// body under it (the match's IncreaseBeam keeps the line's end on that ball).
BeamParts beamParts(const ObjRef& beamBall) {
    BeamParts p;
    GameObject* beam = beamBall.get();
    if (!beam) return p;
    p.line = beam->getComponent<VolumetricLine>();
    p.body = beam->getComponentInChildren<Rigidbody>(true);
    if (p.body) {
        p.ball = p.body->gameObject();
        p.force = p.ball->getComponent<ConstantForce>();
        p.collider = p.ball->getComponent<SphereCollider>();
    }
    return p;
}

}  // namespace

// --- strike volumes --------------------------------------------------------------

void FighterController::strikeVolume(const ObjRef& volume, const ClipRef& sound) {
    disableAll();  // at most one strike volume is on
    show(volume, true);
    rageGain(kStrikeRageGain);
    playClip(sound);
    if (gruntCounter++ > kGruntAfter) {
        playGrunt();
        gruntCounter = 0;
    }
}

void FighterController::enableLFoot() { strikeVolume(leftFoot, kick1Sound); }
void FighterController::enableRFoot() { strikeVolume(rightFoot, kick2Sound); }
void FighterController::enableLHand() { strikeVolume(leftHand, punch1Sound); }
void FighterController::enableRHand() { strikeVolume(rightHand, punch2Sound); }

// --- main power --------------------------------------------------------------------

void FighterController::mainPower() {
    if (!canHitAgain || powerImpacted) return;
    if (engine().shared<GameWideState>().beamStruggle) {
        // In a struggle every press strengthens this fighter's beam.
        if (!getB("BeamStruggle")) setTrig("BeamStruggleActive");
        setB("BeamStruggle", true);
        cleanUp();
        BeamParts b = beamParts(beamBall);
        if (b.force) b.force->relativeForce *= kStrugglePushFactor;
        if (b.line) b.line->lineWidth += kStruggleWidthStep;
    } else {
        setB("BeamStruggle", false);
        int left = getI("MainAttacks");
        if (left <= 0) return;  // no ball: stay ready
        startMainPower();
        setI("MainAttacks", left - 1);
        cleanUp();
        setTrig("MainPower");
    }
    canHitAgain = false;
}

void FighterController::startMainPower() {
    showAgain(aura);
    show(mainPowerStart, true);
    invoke("throwMainPower", kChargeTime);
    playClip(mainPowerSound);
}

void FighterController::throwMainPower() {
    show(mainPowerStart, false);
    // Interrupted (a hit, say): no ball, and the spent count stays spent.
    if (!inState(0, "MainPower")) return;
    GameObject* tmpl = mainPowerBall.get();
    if (!tmpl) return;
    GameObject* self = gameObject();
    GameObject* ball = scene().instantiate(*tmpl, self);
    ball->setPosition(tmpl->position());
    ball->setRotation(tmpl->rotation());
    ball->setActive(true);
    // Off the fighter, so that the ball flies on its own.
    GameObject* anchor = self->parent();
    ball->setParent(anchor ? anchor->parent() : nullptr, true);
    const float rage = getF("Rage");
    Rigidbody* body = ball->getComponent<Rigidbody>();
    if (!body) body = ball->getComponentInChildren<Rigidbody>(true);
    if (body) body->addVelocityChange({0.f, 0.f, directionSign() * (kBallBaseSpeed + kBallRageSpeed * rage)});
    mainPowerBallTemp.push_back(ball);
    invoke("destroyMainPower", kBallLife);
    playClip(powerBallSound);
}

void FighterController::destroyMainPower() {
    if (mainPowerBallTemp.empty()) return;
    ObjRef oldest = mainPowerBallTemp.front();
    mainPowerBallTemp.pop_front();
    if (GameObject* b = oldest.get()) scene().destroy(b);
}

// --- beam ------------------------------------------------------------------------------

namespace {

// Discrete detection while the ball jumps back to the origin, and kinematic
// and back so that it forgets the speed (and any force) it had gathered.
void stopBeamBall(const BeamParts& b) {
    if (b.body) {
        b.body->collisionDetectionMode = CollisionDetection::Discrete;
        b.body->setKinematic(true);
        b.body->setKinematic(false);
    }
    if (b.collider) b.collider->enabled = true;
}

// A fresh beam: its width, the ball and the line's end at the origin, the push.
void resetBeamShape(const BeamParts& b) {
    if (b.line) b.line->lineWidth = kBeamWidth;
    if (b.ball) b.ball->localPosition = Vec3(0.f);
    if (b.line) b.line->endPos = Vec3(0.f);
    if (b.force) b.force->relativeForce = kBeamPush;
}

void continuousBeamBall(const BeamParts& b) {
    if (b.body) b.body->collisionDetectionMode = CollisionDetection::ContinuousDynamic;
}

}  // namespace

void FighterController::enableBeam() {
    const BeamParts b = beamParts(beamBall);
    stopBeamBall(b);
    resetBeamShape(b);
    setB("BeamStruggle", true);
    showAgain(beamBall);
    showAgain(aura);
    continuousBeamBall(b);
    playClip(beamSound);
}

void FighterController::disableBeam() {
    const BeamParts b = beamParts(beamBall);
    stopBeamBall(b);
    setB("BeamStruggle", false);
    resetBeamShape(b);
    show(beamBall, false);
    show(aura, false);
    continuousBeamBall(b);
}

// --- ground wave ---------------------------------------------------------------------

void FighterController::enableGroundImpact() { invoke("showGroundEffect", kGroundWaveDelay); }

void FighterController::showGroundEffect() {
    showAgain(groundWave);
    invoke("disableGroundWave", kGroundWaveTime);
}

void FighterController::disableGroundWave() { show(groundWave, false); }

}  // namespace vk
