#pragma once
// Behaviours: the components that carry game code, with their callbacks,
// their operations callable by name, delayed and repeating calls and
// background tasks.
//
// Callbacks, in the order the engine gives them to one behaviour:
//   awake         once, when its object is first active in the hierarchy
//   onEnable      each time it becomes enabled and active
//   start         once, at the top of the first frame after its first activation
//   fixedUpdate   every physics step (0.02 s of scaled time)
//   update        every frame step
//   lateUpdate    every frame, after animation
//   onDisable     each time it stops being enabled and active
//   onDestroy     when its object is destroyed (end of frame) or the scene is cleared
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/object.h"
#include "platform/task.h"

namespace vk {

class Collider;
struct Collision;

// The one argument an operation called by name may take.
struct OpArg {
    std::variant<std::monostate, int, float, bool, std::string, ObjRef> value;
    OpArg() = default;
    OpArg(int v) : value(v) {}
    OpArg(float v) : value(v) {}
    OpArg(double v) : value(static_cast<float>(v)) {}
    OpArg(bool v) : value(v) {}
    OpArg(const char* v) : value(std::string(v ? v : "")) {}
    OpArg(std::string v) : value(std::move(v)) {}
    OpArg(ObjRef v) : value(v) {}
    // An object pointer is an object argument (not, as it would otherwise
    // silently become, a bool).
    OpArg(GameObject* v);
    bool empty() const { return std::holds_alternative<std::monostate>(value); }
    // Numbers convert between int, float and bool; anything else is a mismatch.
    bool asInt(int& out) const;
    bool asFloat(float& out) const;
    bool asBool(bool& out) const;
    std::string describe() const;
};

class Behaviour;

// The operations a behaviour class lets others call by name.
class OpTable {
public:
    using Fn = std::function<bool(Behaviour&, const OpArg&)>;

    template <class C>
    OpTable& add(std::string name, void (C::*f)()) {
        return put(std::move(name), [f](Behaviour& b, const OpArg&) {
            (static_cast<C&>(b).*f)();
            return true;
        });
    }
    template <class C>
    OpTable& add(std::string name, void (C::*f)(int)) {
        return put(std::move(name), [f](Behaviour& b, const OpArg& a) {
            int v = 0;
            if (!a.asInt(v)) return false;
            (static_cast<C&>(b).*f)(v);
            return true;
        });
    }
    template <class C>
    OpTable& add(std::string name, void (C::*f)(float)) {
        return put(std::move(name), [f](Behaviour& b, const OpArg& a) {
            float v = 0;
            if (!a.asFloat(v)) return false;
            (static_cast<C&>(b).*f)(v);
            return true;
        });
    }
    template <class C>
    OpTable& add(std::string name, void (C::*f)(bool)) {
        return put(std::move(name), [f](Behaviour& b, const OpArg& a) {
            bool v = false;
            if (!a.asBool(v)) return false;
            (static_cast<C&>(b).*f)(v);
            return true;
        });
    }
    template <class C>
    OpTable& add(std::string name, void (C::*f)(const std::string&)) {
        return put(std::move(name), [f](Behaviour& b, const OpArg& a) {
            auto* s = std::get_if<std::string>(&a.value);
            if (!s) return false;
            (static_cast<C&>(b).*f)(*s);
            return true;
        });
    }
    template <class C>
    OpTable& add(std::string name, void (C::*f)(GameObject*)) {
        return put(std::move(name), [f](Behaviour& b, const OpArg& a) {
            auto* r = std::get_if<ObjRef>(&a.value);
            if (!r && !a.empty()) return false;
            (static_cast<C&>(b).*f)(r ? r->get() : nullptr);
            return true;
        });
    }

    const Fn* find(std::string_view name) const {
        auto it = ops_.find(name);
        return it == ops_.end() ? nullptr : &it->second;
    }
    bool has(std::string_view name) const { return find(name) != nullptr; }

private:
    OpTable& put(std::string name, Fn fn) {
        ops_.insert_or_assign(std::move(name), std::move(fn));
        return *this;
    }
    std::map<std::string, Fn, std::less<>> ops_;
};

// Declares the op table of a behaviour class; define `opTable()` in the .cpp:
//   const vk::OpTable& Foo::opTable() {
//       static const vk::OpTable t = vk::OpTable().add("bar", &Foo::bar);
//       return t;
//   }
#define VK_DECLARE_OPS                        \
    static const ::vk::OpTable& opTable();    \
    const ::vk::OpTable* ops() const override { return &opTable(); }

class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& o) : Component(o), enabled_(o.enabled_) {}
    ~Behaviour() override;

    bool isBehaviour() const override { return true; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const { return enabled_ && gameObject() && gameObject()->activeInHierarchy(); }

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // Contacts found by the physics step; `other` is the collider of the
    // other object.
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    // Pointer events on a widget of this behaviour's object.
    virtual void onPointerDown() {}
    virtual void onPointerUp() {}
    virtual void onPointerEnter() {}
    virtual void onPointerExit() {}

    // Operations callable by name.
    virtual const OpTable* ops() const { return nullptr; }
    bool hasOp(std::string_view op) const { return ops() && ops()->has(op); }
    // Calls the named operation; an unknown name logs "missing receiver" and
    // a wrong argument kind logs a line too. Returns whether it ran.
    bool call(std::string_view op, const OpArg& arg = {});

    // Delayed (once) and repeating calls of an operation of this behaviour,
    // counted in scaled time: they do not advance while the time scale is 0.
    void invoke(std::string_view op, float delay, const OpArg& arg = {});
    void invokeRepeating(std::string_view op, float delay, float period);
    void cancelInvoke(std::string_view op);
    void cancelInvoke();
    bool isInvoking(std::string_view op) const;

    // Background task owned by this behaviour: its first step runs before
    // startTask returns, the rest once per frame. Stopped when its object is
    // deactivated or destroyed; 0 (and a log line) on an inactive object.
    TaskId startTask(Task task);
    void stopTask(TaskId id);
    void stopAllTasks();

    bool started() const { return started_; }

private:
    friend class Scene;
    friend class Engine;
    friend class GameObject;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledState_ = false;  // last onEnable/onDisable given
};

}  // namespace vk
