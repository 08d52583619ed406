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
#include <cstdint>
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
class AnimationSystem;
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
    // A numeric argument (passed as a float) instead of the text one.
    bool hasNumber = false;
    float number = 0.f;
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

// Index form of a controller used at run time (engine side).
struct CompiledController;
struct CompiledTransition;

class Animator : public ComponentOf<Animator> {
public:
    static constexpr const char* kTypeName = "Animator";

    Animator() = default;
    // A copy (a template instantiated) shares the controller but starts
    // afresh: default parameter values, every layer in its default state,
    // and bones found again by name under the copy's own object.
    Animator(const Animator& o);
    ~Animator() override;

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

    // The same by index, for code that reads or writes one parameter every
    // frame: parameterIndex finds it once (-1, and the line above, when the
    // controller has no parameter of that name and kind), and the index
    // holds while controller() stays the same. A bad index does nothing.
    int parameterIndex(std::string_view name, ParamKind kind) const;
    void setFloatAt(int index, float v) {
        if (index >= 0 && static_cast<size_t>(index) < values_.size()) setValue(index, v);
    }
    float floatAt(int index) const {
        return index >= 0 && static_cast<size_t>(index) < values_.size() ? values_[static_cast<size_t>(index)] : 0.f;
    }
    void setBoolAt(int index, bool v) { setFloatAt(index, v ? 1.f : 0.f); }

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

    // Bone pose for the renderer: local rotation of each named bone (rest
    // rotation times the blended clip rotation), for every bone any clip of
    // the controller keys.
    std::map<std::string, Quat> samplePose() const;

    // Engine side.
    void tick(float dt);
    void attached() override;
    void detached() override;
    void activeChanged(bool active) override;

private:
    struct Playing {
        int state = -1;
        double time = 0.0;  // seconds into the clip, unwrapped
        double last = 0.0;  // time before the latest advance
    };
    struct LayerRt {
        Playing current;
        Playing next;  // during a transition
        bool inTransition = false;
        bool fromAny = false;
        float transitionTime = 0.f;
        float transitionDuration = 0.f;
        // The last look for a transition found none, with these parameters
        // (valuesVersion_) and states.
        bool quiet = false;
        uint64_t quietVersion = 0;
        int quietCurrent = -1, quietNext = -1;
        bool quietInTransition = false;
    };
    // A parameter takes a value; the version counts the changes.
    void setValue(int i, float v) {
        if (!(values_[static_cast<size_t>(i)] == v)) ++valuesVersion_;
        values_[static_cast<size_t>(i)] = v;
    }
    void resetRuntime();
    void restartLayers();
    int paramIndex(std::string_view name, ParamKind kind) const;
    [[gnu::noinline]] int paramFault(std::string_view name, ParamKind kind) const;  // logs, -1
    void warnOnce(std::string_view name, std::string_view what) const;
    void bindBones();
    void evaluateTransitions(int layer);
    void startTransition(int layer, const CompiledTransition& t, bool fromAny);
    float advanceLayer(int layer, float dt);  // returns the root-motion distance
    bool exitTimeReached(const CompiledTransition& t, const Playing& p, int layer) const;
    bool conditionsHold(const CompiledTransition& t) const;
    float stateLength(int layer, int state) const;
    void computePose(std::vector<Quat>& out) const;

    std::shared_ptr<const AnimatorController> controller_;
    std::shared_ptr<const CompiledController> compiled_;
    std::vector<float> values_;  // by parameter index
    uint64_t valuesVersion_ = 0;
    std::vector<LayerRt> layers_;
    mutable std::vector<std::string> warned_;
    // Bone objects by compiled bone index; null where the bone is missing.
    std::vector<ObjRef> bones_;
    std::vector<Quat> rest_;         // rest rotation of each bone, by bone index
    std::vector<bool> restSet_;      // rest_ taken (from the bone, or from the original of a copy)
    bool bonesBound_ = false;
    bool played_ = false;  // ticked since its last activation
    std::vector<const ClipEvent*> pending_;  // events due this update, in order
    mutable std::vector<Quat> pose_;
    mutable std::vector<Quat> layerPose_;
    mutable std::vector<float> cover_;
    AnimationSystem* system_ = nullptr;  // registered with, while attached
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
    size_t animatorCount() const;

    // The run-time form of a controller, built (and its references checked,
    // faults logged) once per controller object.
    std::shared_ptr<const CompiledController> compiled(const std::shared_ptr<const AnimatorController>& c);
    // Same, naming `where` (the file) in the lines about faults.
    std::shared_ptr<const CompiledController> compiled(const std::shared_ptr<const AnimatorController>& c,
                                                       std::string_view where);

private:
    struct CompiledEntry {
        std::weak_ptr<const AnimatorController> source;
        std::shared_ptr<const CompiledController> compiled;
    };
    Engine& engine_;
    std::vector<Animator*> animators_;
    bool updating_ = false;
    bool holes_ = false;  // removed during an update: compact afterwards
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache_;
    std::map<const AnimatorController*, CompiledEntry> compiled_;
};

}  // namespace vk
