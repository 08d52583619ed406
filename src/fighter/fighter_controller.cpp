// FighterController: start-up, the single actions and combos, trigger
// clean-up, sounds, references. The frame step is in fighter_loop.cpp, the
// input stage and key buffer in fighter_input.cpp, strike volumes, powers
// and the beam in fighter_powers.cpp.
#include "fighter/fighter_controller.h"

#include "common/game_wide_state.h"
#include "common/saved_keys.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace vk {

// Sets a fighter up and turns requested actions into animator triggers, sounds and rage. The table
// built here ties operation names to methods, and start() then fills the references and timers the
// rest relies on. Single actions share the gate canHitAgain: an action goes through only while it
// is up and lowers it again, whereas combos skip that test and add rage. Both schedule
// resetTrigger() through cleanUp(), so triggers are cleared a few frames later. Animator access
// goes through small helpers that put up with a fighter that has no animator.
const OpTable& FighterController::opTable() {
    using F = FighterController;
    // Built once, on the first call, and shared by all fighters. "resetTrigger" and
    // "disableGroundWave" are also passed to invoke() as text, so a rename here has to be made
    // there too.
    static const OpTable t = OpTable()
                                 .add("highPunch", &F::highPunch)
                                 .add("lowPunch", &F::lowPunch)
                                 .add("highKick", &F::highKick)
                                 .add("lowKick", &F::lowKick)
                                 .add("superCharge", &F::superCharge)
                                 .add("blockAttack", &F::blockAttack)
                                 .add("taunt", &F::taunt)
                                 .add("deflectPower", &F::deflectPower)
                                 .add("normalPower", &F::normalPower)
                                 .add("crouch", &F::crouch)
                                 .add("jump", &F::jump)
                                 .add("moveAhead", &F::moveAhead)
                                 .add("moveBack", &F::moveBack)
                                 .add("runAhead", &F::runAhead)
                                 .add("cancelAttacks", &F::cancelAttacks)
                                 .add("comboKick1", &F::comboKick1)
                                 .add("comboKick2", &F::comboKick2)
                                 .add("comboKick3", &F::comboKick3)
                                 .add("comboKick4", &F::comboKick4)
                                 .add("comboPunch1", &F::comboPunch1)
                                 .add("comboPunch2", &F::comboPunch2)
                                 .add("comboPunch3", &F::comboPunch3)
                                 .add("comboPunch4", &F::comboPunch4)
                                 .add("jumpKick", &F::jumpKick)
                                 .add("resetTrigger", &F::resetTrigger)
                                 .add("resetAllImpact", &F::resetAllImpact)
                                 .add("disableAll", &F::disableAll)
                                 .add("playKick", &F::playKick)
                                 .add("playPunch", &F::playPunch)
                                 .add("playGrunt", &F::playGrunt)
                                 .add("enableLFoot", &F::enableLFoot)
                                 .add("enableRFoot", &F::enableRFoot)
                                 .add("enableLHand", &F::enableLHand)
                                 .add("enableRHand", &F::enableRHand)
                                 .add("mainPower", &F::mainPower)
                                 .add("startMainPower", &F::startMainPower)
                                 .add("throwMainPower", &F::throwMainPower)
                                 .add("destroyMainPower", &F::destroyMainPower)
                                 .add("enableBeam", &F::enableBeam)
                                 .add("disableBeam", &F::disableBeam)
                                 .add("enableGroundImpact", &F::enableGroundImpact)
                                 .add("showGroundEffect", &F::showGroundEffect)
                                 .add("disableGroundWave", &F::disableGroundWave)
                                 .add("initAllCompStatus", &F::initAllCompStatus)
                                 .add("resetCompStatus", &F::resetCompStatus)
                                 .add("computerEasyBrain", &F::computerEasyBrain)
                                 .add("computerNormalBrain", &F::computerNormalBrain)
                                 .add("computerHardBrain", &F::computerHardBrain)
                                 .add("computerVeryHardBrain", &F::computerVeryHardBrain)
                                 .add("computerInsaneBrain", &F::computerInsaneBrain);
    return t;
}

// Hands each listed reference to the visitor. A new reference member must be added here as well,
// or the visitor will not see it.
void FighterController::visitRefs(RefVisitor& v) {
    v(animator);
    v(mainPowerStart);
    v(mainPowerBall);
    v(aura);
    // The list grows and shrinks with the balls, so its entries are visited one by one.
    for (auto& b : mainPowerBallTemp) v(b);
    v(rightHand);
    v(leftHand);
    v(leftFoot);
    v(rightFoot);
    v(beamBall);
    v(groundWave);
    v(cinematic);
    v(primaryMat);
    v(secondaryMat);
    v(mySoundSource);
    v(gc);
}

void FighterController::start() {
    GameObject* self = gameObject();
    // A source set beforehand is kept when the object has no AudioSource of its own.
    if (auto* src = self->getComponent<AudioSource>()) mySoundSource = src;
    isInRage = false;
    originalY = self->localPosition.y;
    mainPowerBallTemp.clear();
    keys.clear();
    // The gate starts closed, so the single actions return at once until it is raised.
    canHitAgain = false;
    lookingInverse = yawDeg(self->localRotation) >= 90.f;
    // Must come before the speed is set below, which reads this reference.
    animator = self->getComponent<Animator>();
    if (!animator) engine().log().line("fighter \"" + self->name() + "\" has no Animator: it will stand still");
    disableAll();
    if (Animator* a = animator.get()) a->speed = engine().shared<GameWideState>().GameSpeed;
    // The brains' first throw is held back by this many decisions, not seconds, and the harder
    // modes wait less. An unknown mode gets the longest wait, as mode 0 does.
    switch (engine().prefs().getInt(keys::GameMode, defaults::GameMode)) {
        case 0: periodPowerDuration = 10.f; break;
        case 1: periodPowerDuration = 8.f; break;
        case 2: periodPowerDuration = 6.f; break;
        case 3: periodPowerDuration = 5.f; break;
        case 4: periodPowerDuration = 4.f; break;
        default: periodPowerDuration = 10.f; break;
    }
    // A direct child is preferred; the deeper search runs only if there is none. groundWave ends
    // up null when both fail.
    GameObject* wave = self->child("WaveBelow");
    if (!wave) wave = self->findDescendant("WaveBelow");
    groundWave = wave;
    invoke("disableGroundWave", 2.f);
}

void FighterController::onDestroy() {
    // Balls in flight sit under the arena, not under the fighter, and their
    // scheduled destruction dies with the fighter: take them down now so
    // that no ball of a removed fighter lingers into the next round.
    for (auto& ball : mainPowerBallTemp)
        if (GameObject* b = ball.get()) b->scene().destroy(b);
    // The entries now point at balls handed over for destruction, so none is kept.
    mainPowerBallTemp.clear();
}

// --- animator helpers ------------------------------------------------------

void FighterController::setTrig(std::string_view name) {
    // The helpers below share this rule: without an animator the setters do nothing and the
    // getters give false or 0, so callers need no check of their own.
    if (Animator* a = animator.get()) a->setTrigger(name);
}
void FighterController::resetTrig(std::string_view name) {
    if (Animator* a = animator.get()) a->resetTrigger(name);
}
void FighterController::setB(std::string_view name, bool v) {
    if (Animator* a = animator.get()) a->setBool(name, v);
}
bool FighterController::getB(std::string_view name) const {
    Animator* a = animator.get();
    return a && a->getBool(name);
}
void FighterController::setF(std::string_view name, float v) {
    if (Animator* a = animator.get()) a->setFloat(name, v);
}
float FighterController::getF(std::string_view name) const {
    Animator* a = animator.get();
    return a ? a->getFloat(name) : 0.f;
}
// Looks up the parameter indices by name once and keeps them for later calls. It fills
// frameParams_ although the method is const, since the indices are only a cache.
const FighterController::FrameParams& FighterController::frameParams(const Animator& a) const {
    FrameParams& p = frameParams_;
    // Indices belong to one controller, so a change of controller forces a new lookup; old indices
    // could point at other parameters.
    if (!p.found || p.controller != a.controller()) {
        p.found = true;
        p.controller = a.controller();
        p.health = a.parameterIndex("Health", ParamKind::Float);
        p.forward = a.parameterIndex("Forward", ParamKind::Float);
        p.running = a.parameterIndex("Running", ParamKind::Bool);
        p.rage = a.parameterIndex("Rage", ParamKind::Float);
    }
    return p;
}
// Uses the cached index instead of a search by name. setRunning() and getForward() work the same
// way.
void FighterController::setForward(float v) {
    if (Animator* a = animator.get()) a->setFloatAt(frameParams(*a).forward, v);
}
float FighterController::getForward() const {
    Animator* a = animator.get();
    return a ? a->floatAt(frameParams(*a).forward) : 0.f;
}
void FighterController::setRunning(bool v) {
    if (Animator* a = animator.get()) a->setBoolAt(frameParams(*a).running, v);
}
void FighterController::setI(std::string_view name, int v) {
    if (Animator* a = animator.get()) a->setInteger(name, v);
}
int FighterController::getI(std::string_view name) const {
    Animator* a = animator.get();
    return a ? a->getInteger(name) : 0;
}
bool FighterController::inState(int layer, std::string_view state) const {
    Animator* a = animator.get();
    return a && a->isInState(layer, state);
}
// Looks at layer 0 only; a transition on another layer does not count.
bool FighterController::inAnyStateTransition() const {
    Animator* a = animator.get();
    return a && a->isInAnyStateTransition(0);
}

// The delay is four times the current frame's length, about 0.067 seconds at 60 frames a second.
// That leaves the animator a few frames to take up a trigger before it is cleared, which is why
// actions may call this before they set theirs.
void FighterController::cleanUp() { invoke("resetTrigger", 4.f * engine().time().deltaTime()); }

void FighterController::playClip(const ClipRef& clip) {
    // An empty clip or a missing source means silence, not an error, so callers pass clips
    // unchecked.
    if (!clip) return;
    if (AudioSource* s = mySoundSource.get()) s->playOneShot(clip);
}

// Fills the rage meter and turns a full one into one more ball in MainAttacks, the count the
// computer brains read.
void FighterController::rageGain(float g) {
    float rage = getF("Rage");
    // A value above 1 is left alone. Exactly 1 passes and is turned into a ball below.
    if (rage > 1.f) return;
    rage += g;
    // What goes over 1 is lost: 0.8 plus a gain of 0.3 gives one ball and a rage of 0, not 0.1.
    if (rage >= 1.f) {
        setI("MainAttacks", getI("MainAttacks") + 1);
        rage = 0.f;
    }
    setF("Rage", rage);
}

// --- single actions ----------------------------------------------------------

void FighterController::highPunch() {
    // This is the shared gate of the single actions. Lowering it at once means a second request is
    // refused until the gate is raised again.
    if (!canHitAgain) return;
    canHitAgain = false;
    cleanUp();
    setTrig("HighPunch");
}
void FighterController::lowPunch() {
    if (!canHitAgain) return;
    canHitAgain = false;
    cleanUp();
    setTrig("LowPunch");
}
void FighterController::highKick() {
    if (!canHitAgain) return;
    canHitAgain = false;
    cleanUp();
    setTrig("HighKick");
}
void FighterController::lowKick() {
    if (!canHitAgain) return;
    canHitAgain = false;
    cleanUp();
    setTrig("LowKick");
}
// The gate is lowered last here, after the trigger is set. The result is the same as in the
// punches and kicks, as cleanUp() only schedules work.
void FighterController::superCharge() {
    if (!canHitAgain) return;
    cleanUp();
    setTrig("SuperCharge");
    canHitAgain = false;
}
void FighterController::blockAttack() {
    if (!canHitAgain) return;
    cleanUp();
    setTrig("BlockAttack");
    canHitAgain = false;
}
void FighterController::taunt() {
    if (!canHitAgain) return;
    cleanUp();
    setTrig("Taunt");
    canHitAgain = false;
}
void FighterController::deflectPower() {
    if (!canHitAgain) return;
    cleanUp();
    setTrig("DeflectPower");
    canHitAgain = false;
}
void FighterController::normalPower() {
    // Both tests come before the count is lowered, so a refused request costs no normal attack and
    // the count does not fall below 0.
    if (!canHitAgain || normalAttacksLeft <= 0) return;
    --normalAttacksLeft;
    cleanUp();
    setTrig("NormalPower");
    canHitAgain = false;
}
void FighterController::crouch() {
    if (!canHitAgain) return;
    canHitAgain = false;
    cleanUp();
    // IsCrouched is a bool, not a trigger, and resetTrigger() does not touch it. The fighter stays
    // down until something lowers it, as jump() does.
    setB("IsCrouched", true);
}
void FighterController::jump() {
    if (!canHitAgain) return;
    // Spent even when no jump follows: standing up from a crouch and asking again in mid-air both
    // use the gate.
    canHitAgain = false;
    cleanUp();
    // Up while crouching only stands the fighter up.
    if (getB("IsCrouched")) {
        setB("IsCrouched", false);
        return;
    }
    // Keeps a fighter already in the air from starting a second jump or replaying the sound.
    if (jumping) return;
    setF("InAir", 1.f);
    setTrig("Jump");
    jumpUp = true;
    jumping = true;
    playClip(jumpSound);
}
// Only closes the gate, as the next three methods do; no position or animator value changes here.
void FighterController::moveAhead() {
    canHitAgain = false;
}
void FighterController::moveBack() {
    canHitAgain = false;
}
void FighterController::runAhead() {
    canHitAgain = false;
}
void FighterController::cancelAttacks() {
    canHitAgain = false;
}

// --- combos ------------------------------------------------------------------

void FighterController::combo(float gain, std::string_view trigger) {
    // canHitAgain is not tested, so a combo can follow a strike that has just closed the gate. The
    // rage is gained on request, whether or not the blow lands.
    rageGain(gain);
    cleanUp();
    setTrig(trigger);
    canHitAgain = false;
}

// The gain grows with the step, from 0.1 to 0.4, for kicks and punches alike. At a rage of 0.7 the
// fourth step reaches 1.1, which rageGain() turns into a ball.
void FighterController::comboKick1() { combo(0.1f, "ComboKick1"); }
void FighterController::comboKick2() { combo(0.2f, "ComboKick2"); }
void FighterController::comboKick3() { combo(0.3f, "ComboKick3"); }
void FighterController::comboKick4() { combo(0.4f, "ComboKick4"); }
void FighterController::comboPunch1() { combo(0.1f, "ComboPunch1"); }
void FighterController::comboPunch2() { combo(0.2f, "ComboPunch2"); }
void FighterController::comboPunch3() { combo(0.3f, "ComboPunch3"); }
void FighterController::comboPunch4() { combo(0.4f, "ComboPunch4"); }

// Counts as a first-step combo for rage. It leaves jumping and jumpUp alone, so it does not lift
// the fighter by itself.
void FighterController::jumpKick() {
    combo(0.1f, "JumpKick");
    playClip(jumpSound);
}

// --- trigger resets ------------------------------------------------------------

void FighterController::resetTrigger() {
    // "ComboPunch4" is deliberately not among them.
    static constexpr const char* kBefore[] = {"HighPunch",   "LowPunch",    "HighKick",    "LowKick",    "Jump",
                                              "JumpKick",    "ComboKick1",  "ComboKick2",  "ComboKick3", "ComboKick4",
                                              "ComboPunch1", "ComboPunch2", "ComboPunch3"};
    static constexpr const char* kAfter[] = {"Taunt",        "NormalPower",  "MainPower",         "SuperCharge",
                                             "BlockAttack",  "DeflectPower", "BeamStruggleActive"};
    // Clearing these keeps a trigger that was not taken up from starting a move later. A new
    // action that sets a trigger of its own needs its name in one of the two lists to be covered.
    for (const char* t : kBefore) resetTrig(t);
    setB("Crouch", false);
    for (const char* t : kAfter) resetTrig(t);
}

// Clears the reactions to being hit, which resetTrigger() leaves alone. BlockAttack is in both
// sets.
void FighterController::resetAllImpact() {
    static constexpr const char* kTriggers[] = {"BlockAttack",      "GotKickedHard", "GotPunchedHard", "GotPunchedMedium",
                                                "GotPunched",       "GotKickedMedium", "GotKicked"};
    for (const char* t : kTriggers) resetTrig(t);
}

// start() calls this so that a fighter begins with none of its four limb objects shown.
void FighterController::disableAll() {
    show(leftFoot, false);
    show(rightFoot, false);
    show(rightHand, false);
    show(leftHand, false);
}

// --- sounds --------------------------------------------------------------------

void FighterController::playKick() {
    // The upper bound is exclusive, so the draw is 0 to 4 and the first clip plays for 0 and 1,
    // two times in five. playPunch() splits its clips the same way.
    playClip(engine().random().range(0, 5) < 2 ? kick1Sound : kick2Sound);
}

void FighterController::playPunch() {
    playClip(engine().random().range(0, 5) < 2 ? punch1Sound : punch2Sound);
}

void FighterController::playGrunt() {
    // Without this an empty list would be indexed below, where no valid index exists.
    if (grunts.empty()) return;
    // With three grunts the draw is 0, 1 or 2, so the size itself is never used as an index.
    playClip(grunts[static_cast<size_t>(engine().random().range(0, static_cast<int>(grunts.size())))]);
}

// Clears the same nine flags as resetCompStatus() but leaves movement and its timer alone, so
// calling it does not move counter on.
void FighterController::initAllCompStatus() {
    compSuperCharge = false;
    compJump = false;
    compCrouch = false;
    compPower = false;
    compBlock = false;
    compKickLow = false;
    compKickHigh = false;
    compPunchLow = false;
    compPunchHigh = false;
}

}  // namespace vk
