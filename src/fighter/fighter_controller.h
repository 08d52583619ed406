#pragma once
// The behaviour on the root object of every fighter: its state, the animator
// parameters that drive its moves, the frame step (body, reactions, brain
// tick, input stage, key buffer), its strike volumes, main powers and beam.
//
// Fields are public and keep their design names and declaration order: the
// fighter templates fill the scene references, the match reads and writes
// the rest by name.
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/fight_rules.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/object.h"

namespace vk {

class GameController;

// The key buffer: move names (each suffixed with the fighter's playerNumber)
// mapped to a bool that is always true. It keeps insertion order, because
// the evaluation judges the earliest entry still in it.
class KeyBuffer {
public:
    using Entry = std::pair<std::string, bool>;

    bool contains(std::string_view key) const { return find(key) != entries_.end(); }
    // Adds the key; false when it was already there (its place is kept).
    bool add(std::string key, bool value = true) {
        if (contains(key)) return false;
        entries_.emplace_back(std::move(key), value);
        return true;
    }
    bool erase(std::string_view key) {
        auto it = find(key);
        if (it == entries_.end()) return false;
        entries_.erase(it);
        return true;
    }
    void clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    // The earliest entry; only valid when not empty.
    const Entry& front() const { return entries_.front(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry>::const_iterator find(std::string_view key) const {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == key) return it;
        return entries_.end();
    }
    std::vector<Entry> entries_;
};

class FighterController : public ComponentOf<FighterController, Behaviour> {
public:
    static constexpr const char* kTypeName = "FighterController";
    VK_DECLARE_OPS

    bool isPlayer = false;
    Ref<Animator> animator;  // found at start on the fighter's own object
    float health = kFullHealth;
    int normalAttacksLeft = 1;
    float horizontal = 0.f;  // -1..1
    float vertical = 0.f;    // -1..1; above 0 jump, below 0 crouch
    bool lookingInverse = false;
    std::string playerNumber;  // "" for fighter 1, "2" for fighter 2
    float delayInButton = 0.5f;
    float counterDelay = 0.f;
    bool canHitAgain = false;
    KeyBuffer keys;
    float periodForward = 0.5f;
    float counterForward = 0.f;
    bool canForward = false;
    ObjRef mainPowerStart;
    ObjRef mainPowerBall;  // inactive ball template under the fighter
    ObjRef aura;
    std::deque<ObjRef> mainPowerBallTemp;  // balls in flight, oldest first
    ObjRef rightHand, leftHand, leftFoot, rightFoot;
    float kickAttack = 6.f;
    float punchAttack = 4.f;
    float mainAttack = 25.f;
    bool blocked = false;
    bool powerImpacted = false;
    float powerImpactedCounter = 0.f;
    float powerImpactedPeriod = 1.f;
    float waitingTime = 0.f;
    float periodWait = 4.f;
    ObjRef beamBall;  // the beam: a volumetric line with its ball (a physics body) under it
    bool punchImpacted = false;
    bool kickImpacted = false;
    float punchImpactedCounter = 0.f;  // shared by the punch, kick and hard-kick reactions
    float punchImpactedPeriod = 0.3f;
    bool kickHardImpacted = false;
    bool jumpUp = false;
    bool jumpDown = false;
    float counterJump = 0.f;
    float counterJumpPeriod = 0.9f;
    bool jumping = false;
    float originalY = 0.f;
    ObjRef groundWave;  // child "WaveBelow", found at start
    ObjRef cinematic;
    ObjRef primaryMat, secondaryMat;
    Ref<AudioSource> mySoundSource;
    ClipRef kick1Sound, kick2Sound, punch2Sound, punch1Sound, jumpSound, mainPowerSound;
    // Ours besides: the feet back on the ground after a jump, a beam fired,
    // a ball thrown, rage mode coming on.
    ClipRef landSound, beamSound, powerBallSound, rageSound;
    std::vector<ClipRef> grunts;
    Ref<GameController> gc;  // set by the match; not read here
    bool isInRage = false;
    float forwardMovement = 0.f;
    // Computer decision flags: raised by the brain, consumed by the input stage.
    bool compKickLow = false, compKickHigh = false, compPunchLow = false, compPunchHigh = false,
         compForward = false, compBackward = false, compJump = false, compCrouch = false, compPower = false,
         compBlock = false, compSuperCharge = false;
    float counter = 0.f;
    float periodBrain = 1.f;
    float counterBrain = 0.f;
    float periodBrainSlowness = 1.f;
    float periodPowerDuration = 10.f;  // in brain ticks
    float counterRun = 0.f;
    float periodRun = 1.3f;
    float jumpForwardZ = 0.f;
    int gruntCounter = 0;

    // Single actions: nothing unless canHitAgain; each clears it.
    void highPunch();
    void lowPunch();
    void highKick();
    void lowKick();
    void superCharge();
    void blockAttack();
    void taunt();
    void deflectPower();
    void normalPower();
    void crouch();
    void jump();
    void moveAhead();
    void moveBack();
    void runAhead();
    void cancelAttacks();

    // Combos: rage gain, clean-up, trigger, clear canHitAgain.
    void comboKick1();
    void comboKick2();
    void comboKick3();
    void comboKick4();
    void comboPunch1();
    void comboPunch2();
    void comboPunch3();
    void comboPunch4();
    void jumpKick();

    // Trigger clean-up and strike volumes.
    void resetTrigger();
    void resetAllImpact();
    void disableAll();

    // Sounds, one-shot through mySoundSource.
    void playKick();
    void playPunch();
    void playGrunt();

    // Strike volumes (animation events).
    void enableLFoot();
    void enableRFoot();
    void enableLHand();
    void enableRHand();

    // Main power and beam.
    void mainPower();
    void startMainPower();
    void throwMainPower();
    void destroyMainPower();
    void enableBeam();
    void disableBeam();

    // Ground wave.
    void enableGroundImpact();
    void showGroundEffect();
    void disableGroundWave();

    // Clears the one-frame computer decision flags (not the movement ones).
    void initAllCompStatus();

    // Computer brains (computer_brain.cpp): the per-frame flag clearing of
    // the brain tick, and one decision of each brain.
    void resetCompStatus();
    void computerEasyBrain();
    void computerNormalBrain();
    void computerHardBrain();
    void computerVeryHardBrain();
    void computerInsaneBrain();

    // Rage gain by g: a full bar turns into one more main-power ball.
    void rageGain(float g);

    // +1 fighter 1, -1 fighter 2.
    float sideSign() const { return playerNumber.empty() ? 1.f : -1.f; }
    // +1 when lookingInverse equals (fighter 2), else -1: the sign that turns
    // horizontal input into forward movement and gives a ball its direction.
    float directionSign() const { return lookingInverse == !playerNumber.empty() ? 1.f : -1.f; }

    // The human input stage's reading of one of its named axes (base name,
    // its playerNumber after it) through Input::fighterAxis: bindings, pads,
    // on-screen and remote controls, and a replay playing back. Whatever shows
    // what the fighter is pressing reads it here, so it shows what the fighter
    // acts on. A direction: the hardware value, else the virtual one.
    float axisValue(std::string_view base) const;
    // A button: pressed when either value is above 0.
    bool axisPressed(std::string_view base) const;

    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;
    void visitRefs(RefVisitor& v) override;

private:
    // Frame-step pieces (fighter_loop.cpp).
    void jumpArc(float dt);
    void groundReturn(float dt);
    void idleTimer(float dt);
    void stageClamp();
    void strikeReaction(float dt);
    void pullToward(const Vec3& target, float rate, float dt);

    // Input stage and key buffer (fighter_input.cpp).
    void humanInput(float dt);
    void computerInput(float dt);
    void runTimer(float dt);
    // The movement both input stages share, once their own gates let it
    // through: a push along the axis walks and buffers its direction; from
    // the idle stance, a push up or down buffers a jump or a crouch.
    void walk();
    bool jumpOrCrouchReady() const;
    void jumpOrCrouch();
    void evaluateBuffer(float dt);
    bool buffer(std::string_view move);  // adds move + playerNumber
    bool buffered(std::string_view move) const;
    void unbuffer(std::string_view move);
    void idleReset();
    void pressBuzz();
    void forwardLock();

    // Schedules resetTrigger after four frame durations.
    void cleanUp();
    void playClip(const ClipRef& clip);
    void strikeVolume(const ObjRef& volume, const ClipRef& sound);
    // Rage gain, clean-up, trigger, then the fighter is busy.
    void combo(float gain, std::string_view trigger);
    // Animator parameters; a fighter without an animator ignores them.
    void setTrig(std::string_view name);
    void resetTrig(std::string_view name);
    void setB(std::string_view name, bool v);
    bool getB(std::string_view name) const;
    void setF(std::string_view name, float v);
    float getF(std::string_view name) const;
    // The parameters the frame steps touch every frame, by index: found once
    // per controller instead of by name each time.
    struct FrameParams {
        bool found = false;
        const AnimatorController* controller = nullptr;
        int health = -1, forward = -1, running = -1, rage = -1;
    };
    const FrameParams& frameParams(const Animator& a) const;
    void setForward(float v);
    float getForward() const;
    void setRunning(bool v);
    mutable FrameParams frameParams_;
    void setI(std::string_view name, int v);
    int getI(std::string_view name) const;
    bool inState(int layer, std::string_view state) const;
    bool inAnyStateTransition() const;
};

}  // namespace vk
