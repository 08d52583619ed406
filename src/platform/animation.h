#pragma once
// Skeletal animation state machines.
//
// A controller (content: a data file under data/animation/) defines the
// parameters (trigger, bool, int, float, each with a default), the layers
// (each with states, a default state and any-state transitions) and the
// clips. An Animator component on an object runs one controller for it:
// game code only sets and reads parameters and asks for state names.
//
// Evaluated in the animation update of the frame (after the delayed calls,
// before the late steps): transitions are taken, clips advance by
// dt * speed * state speed, clip events fire (an operation by name on the
// behaviours of the animator's object, exactly once per pass of the clip,
// also when a long step jumps over their time), bone objects get their
// rotations, and root motion moves the object along the way it faces.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace vk {

class Engine;
struct OpArg;

enum class ParamKind { Trigger, Bool, Int, Float };

struct AnimParameter {
    std::string name;
    ParamKind kind = ParamKind::Trigger;
    float defaultValue = 0.f;  // bool/trigger: 0 or 1; int: whole number
};

enum class CondOp { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimCondition {
    std::string parameter;
    CondOp op = CondOp::If;  // If: trigger set or bool true; IfNot: bool false
    float threshold = 0.f;
};

struct AnimTransition {
    std::string to;
    std::vector<AnimCondition> conditions;  // all must hold
    std::optional<float> exitTime;           // normalised time of the source state
    float duration = 0.1f;                   // blend, seconds
    bool canTransitionToSelf = false;        // any-state transitions only
};

struct ClipEvent {
    float time = 0.f;  // seconds into the clip
    std::string op;
    std::string arg;  // empty: no argument
};

struct BoneKey {
    float time = 0.f;
    Vec3 eulerDeg{0.f};
};

struct AnimClip {
    std::string name;
    float length = 1.f;
    bool loop = false;
    // Bone name -> keys sorted by time (rotation only).
    std::map<std::string, std::vector<BoneKey>> bones;
    std::vector<ClipEvent> events;  // sorted by time
    // Root motion: distance per second along the object's forward.
    float rootSpeed = 0.f;
};

struct AnimState {
    std::string name;
    std::string clip;
    float speed = 1.f;
    std::vector<AnimTransition> transitions;
};

struct AnimLayer {
    std::string name;
    std::string defaultState;
    float weight = 1.f;
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyState;
};

struct AnimatorController {
    std::string name;
    std::vector<AnimParameter> parameters;
    std::vector<AnimLayer> layers;  // layer 0 is the base layer
    std::map<std::string, AnimClip> clips;
};

class Animator : public ComponentOf<Animator> {
public:
    static constexpr const char* kTypeName = "Animator";

    void setController(std::shared_ptr<const AnimatorController> c);
    const AnimatorController* controller() const { return controller_.get(); }

    // Parameters. An unknown name logs a line once and does nothing.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool getTrigger(std::string_view name) const;
    void setBool(std::string_view name, bool v);
    bool getBool(std::string_view name) const;
    void setInteger(std::string_view name, int v);
    int getInteger(std::string_view name) const;
    void setFloat(std::string_view name, float v);
    float getFloat(std::string_view name) const;
    bool hasParameter(std::string_view name) const;

    // Playback speed for every layer.
    float speed = 1.f;
    bool applyRootMotion = true;

    int layerCount() const;
    std::string currentStateName(int layer) const;
    bool isInState(int layer, std::string_view state) const;
    // Normalised time of the current state (1 = one pass of its clip).
    float normalizedTime(int layer) const;
    bool isInTransition(int layer) const;
    // The transition under way started from the any-state entry.
    bool isInAnyStateTransition(int layer) const;
    std::string nextStateName(int layer) const;

    // Bone pose for the renderer: local rotation of each named bone.
    std::map<std::string, Quat> samplePose() const;

    // Engine side.
    void tick(float dt);
    void attached() override;
    void detached() override;

private:
    struct Playing {
        int state = -1;
        float time = 0.f;  // seconds into the clip, unwrapped
    };
    struct LayerRt {
        Playing current;
        Playing next;  // during a transition
        bool inTransition = false;
        bool fromAny = false;
        float transitionTime = 0.f;
        float transitionDuration = 0.f;
    };
    std::shared_ptr<const AnimatorController> controller_;
    std::vector<float> values_;  // by parameter index
    std::vector<LayerRt> layers_;
    mutable std::vector<std::string> warned_;
    friend class AnimationSystem;
};

class AnimationSystem {
public:
    explicit AnimationSystem(Engine& engine);
    Engine& engine() const { return engine_; }

    void update(float dt);

    // Loads data/animation/<name>.json once and keeps it; null (and a log
    // line naming the file and the fault) when missing or malformed.
    std::shared_ptr<const AnimatorController> loadController(std::string_view name);

    void add(Animator* a);
    void remove(Animator* a);

private:
    Engine& engine_;
    std::vector<Animator*> animators_;
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache_;
};

}  // namespace vk
