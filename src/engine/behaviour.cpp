/*
 * Lets behaviours be driven by operation names. call() looks a name up in the type's table and
 * runs it with an OpArg, while invoke() and invokeRepeating() hand names to the scheduler for
 * later. An unknown name or an unfit argument is logged, not thrown. Enabling and disabling run
 * their hooks just while the object is active in the hierarchy.
 */
#include "platform/behaviour.h"

#include "engine/scheduler.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk {

// Numbers and booleans convert into each other; a text, an object or no argument gives false and
// leaves `out` untouched. A float loses its fraction towards zero: 2.9 becomes 2, -2.9 becomes -2.
bool OpArg::asInt(int& out) const {
    if (auto* i = std::get_if<int>(&value)) return out = *i, true;
    if (auto* f = std::get_if<float>(&value)) return out = static_cast<int>(*f), true;
    if (auto* b = std::get_if<bool>(&value)) return out = *b ? 1 : 0, true;
    return false;
}

bool OpArg::asFloat(float& out) const {
    if (auto* f = std::get_if<float>(&value)) return out = *f, true;
    if (auto* i = std::get_if<int>(&value)) return out = static_cast<float>(*i), true;
    if (auto* b = std::get_if<bool>(&value)) return out = *b ? 1.f : 0.f, true;
    return false;
}

bool OpArg::asBool(bool& out) const {
    if (auto* b = std::get_if<bool>(&value)) return out = *b, true;
    if (auto* i = std::get_if<int>(&value)) return out = *i != 0, true;
    if (auto* f = std::get_if<float>(&value)) return out = *f != 0.f, true;
    return false;
}

std::string OpArg::describe() const {
    struct V {
        std::string operator()(std::monostate) const { return "no argument"; }
        std::string operator()(int i) const { return "int " + std::to_string(i); }
        std::string operator()(float f) const { return "float " + std::to_string(f); }
        std::string operator()(bool b) const { return b ? "bool true" : "bool false"; }
        std::string operator()(const std::string& s) const { return "text \"" + s + "\""; }
        std::string operator()(const ObjRef& r) const {
            auto* o = r.get();
            return o ? "object \"" + o->name() + "\"" : "no object";
        }
    };
    return std::visit(V{}, value);
}

Behaviour::~Behaviour() = default;

// enabled_ is what was asked for, enabledState_ what the hooks were last told. On an inactive
// object just the first changes.
void Behaviour::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    GameObject* o = gameObject();
    if (!o || !o->activeInHierarchy()) return;
    if (e && !enabledState_) {
        // Set before the hook runs, so that an onEnable() which calls setEnabled(false) finds the
        // right state and gets its onDisable().
        enabledState_ = true;
        onEnable();
    } else if (!e && enabledState_) {
        enabledState_ = false;
        onDisable();
    }
}

bool Behaviour::call(std::string_view op, const OpArg& arg) {
    const OpTable* t = ops();
    const OpTable::Fn* fn = t ? t->find(op) : nullptr;
    // Copied before the operation runs, so a complaint gives the name the object had when called.
    std::string who = gameObject() ? gameObject()->name() : std::string("?");
    if (!fn) {
        engine().log().line("missing receiver: " + std::string(typeName()) + " on \"" + who + "\" has no operation \"" +
                            std::string(op) + "\"");
        return false;
    }
    if (!(*fn)(*this, arg)) {
        engine().log().line("bad argument: " + std::string(typeName()) + "." + std::string(op) + " on \"" + who +
                            "\" cannot take " + arg.describe());
        return false;
    }
    return true;
}

namespace {
// A delayed call needs a live object and an operation of that name: a
// template never runs, and an unknown name is said once, when asked for,
// rather than at every period of a repeating call.
bool canSchedule(Behaviour& b, std::string_view op) {
    GameObject* o = b.gameObject();
    if (!o || o->isTemplate()) return false;
    if (!b.hasOp(op)) {
        b.engine().log().line("missing receiver: " + std::string(b.typeName()) + " on \"" + o->name() +
                              "\" has no operation \"" + std::string(op) + "\" to call later");
        return false;
    }
    return true;
}

// Gives an absolute time: at 12.5 a delay of 0.5 is due at 13, and a negative delay is due at
// 12.5, never in the past.
double dueAfter(const Engine& e, float delay) { return e.time().time() + (delay > 0.f ? delay : 0.f); }
}  // namespace

void Behaviour::invoke(std::string_view op, float delay, const OpArg& arg) {
    if (!canSchedule(*this, op)) return;
    // The period of -1 sets a single call apart from invokeRepeating(), which raises a negative
    // period to 0 for that reason.
    engine().scheduler().invoke(*this, op, dueAfter(engine(), delay), -1.f, arg);
}

void Behaviour::invokeRepeating(std::string_view op, float delay, float period) {
    if (!canSchedule(*this, op)) return;
    engine().scheduler().invoke(*this, op, dueAfter(engine(), delay), period > 0.f ? period : 0.f, {});
}

void Behaviour::cancelInvoke(std::string_view op) { engine().scheduler().cancel(*this, op); }

void Behaviour::cancelInvoke() {
    // Only the delayed and repeating calls: background tasks go on.
    engine().scheduler().cancelAllCalls(*this);
}

bool Behaviour::isInvoking(std::string_view op) const { return engine().scheduler().isInvoking(*this, op); }

TaskId Behaviour::startTask(Task task) {
    // Like the stop rule: what counts is the object being active (a disabled
    // behaviour's tasks go on, and it may start one).
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        engine().log().line("cannot start a task on inactive object \"" + (gameObject() ? gameObject()->name() : std::string()) + "\"");
        // 0 tells the caller that no task was started.
        return 0;
    }
    return engine().scheduler().startTask(*this, std::move(task));
}

void Behaviour::stopTask(TaskId id) { engine().scheduler().stopTask(id); }

void Behaviour::stopAllTasks() {
    // Without an object there is nothing to stop, and the scheduler is not asked for.
    if (gameObject()) engine().scheduler().stopTasks(*this);
}

OpArg::OpArg(GameObject* v) : value(ObjRef(v)) {}

}  // namespace vk
