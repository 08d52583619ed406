#include "engine/scheduler.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/object.h"

namespace vk {

Scheduler::~Scheduler() { clear(); }

void Scheduler::invoke(Behaviour& b, std::string_view op, double due, float period, OpArg arg) {
    calls_.push_back(Call{&b, std::string(op), std::move(arg), due, period, seq_++});
}

void Scheduler::cancel(const Behaviour& b, std::string_view op) {
    for (auto& c : calls_)
        if (c.owner == &b && c.op == op) c.cancelled = true;
}

void Scheduler::cancelAllCalls(const Behaviour& b) {
    for (auto& c : calls_)
        if (c.owner == &b) c.cancelled = true;
}

void Scheduler::cancelAll(const Behaviour& b) {
    cancelAllCalls(b);
    stopTasks(b);
}

bool Scheduler::isInvoking(const Behaviour& b, std::string_view op) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return !c.cancelled && c.owner == &b && c.op == op; });
}

size_t Scheduler::pendingCalls() const {
    return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return !c.cancelled; }));
}

void Scheduler::runDue(double now) {
    // Pick the due calls first: what they schedule (even with delay 0) runs
    // next frame, and a repeating call fires at most once per frame.
    std::vector<size_t> due;
    for (size_t i = 0; i < calls_.size(); ++i)
        if (!calls_[i].cancelled && calls_[i].due <= now + 1e-9) due.push_back(i);
    std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        if (calls_[a].due != calls_[b].due) return calls_[a].due < calls_[b].due;
        return calls_[a].seq < calls_[b].seq;
    });
    std::vector<uint64_t> seqs;
    seqs.reserve(due.size());
    for (size_t i : due) seqs.push_back(calls_[i].seq);

    for (uint64_t s : seqs) {
        // Look the call up again: earlier calls may have grown the vector or cancelled it.
        auto it = std::find_if(calls_.begin(), calls_.end(), [s](const Call& c) { return c.seq == s; });
        if (it == calls_.end() || it->cancelled) continue;
        Behaviour* owner = it->owner;
        std::string op = it->op;
        OpArg arg = it->arg;
        if (it->period >= 0.f) {
            // Keep the overshoot so a repeating call does not drift.
            it->due += std::max(it->period, 1e-4f);
        } else {
            it->cancelled = true;
        }
        owner->call(op, arg);
    }
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.cancelled; }), calls_.end());
}

TaskId Scheduler::startTask(Behaviour& b, Task task) {
    Task::Handle h = task.release();
    if (!h) return 0;  // an empty task: nothing to run
    TaskId id = nextTask_++;
    tasks_.push_back(TaskEntry{&b, id, h, engine_.time().frameCount()});
    // The first step runs at once, so that what a task sends or reads first
    // is what holds at the moment it was started.
    step(tasks_.size() - 1);
    reapStopped();
    return id;
}

void Scheduler::stopTask(TaskId id) {
    for (auto& t : tasks_)
        if (t.id == id) t.stopped = true;
    reapStopped();
}

void Scheduler::stopTasks(const Behaviour& b) {
    for (auto& t : tasks_)
        if (t.owner == &b) t.stopped = true;
    reapStopped();
}

bool Scheduler::busy() const { return resuming_ > 0 || inPass_; }

void Scheduler::reapStopped() {
    // A suspended coroutine frame goes at once, so that it never outlives
    // the behaviour it belongs to. While a task runs (it may be the one
    // stopped) or a pass walks the list, the reaping waits for them.
    if (busy()) return;
    bool any = false;
    for (auto& t : tasks_)
        if (t.stopped && t.handle) {
            t.handle.destroy();
            t.handle = {};
            any = true;
        }
    if (any)
        tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](const TaskEntry& t) { return !t.handle; }),
                     tasks_.end());
}

size_t Scheduler::runningTasks() const {
    return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](const TaskEntry& t) { return !t.stopped; }));
}

void Scheduler::step(size_t i) {
    // By index throughout: the task may start others, which grows the list.
    Task::Handle h = tasks_[i].handle;
    auto& promise = h.promise();
    promise.ready = nullptr;
    ++resuming_;
    h.resume();
    --resuming_;
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            engine_.log().line(std::string("background task failed: ") + e.what());
        } catch (...) {
            engine_.log().line("background task failed");
        }
        tasks_[i].stopped = true;
    } else if (h.done()) {
        tasks_[i].stopped = true;
    }
}

void Scheduler::resumeTasks() {
    if (busy()) return;
    inPass_ = true;
    const uint64_t frame = engine_.time().frameCount();
    size_t n = tasks_.size();  // tasks started now wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        if (tasks_[i].stopped || tasks_[i].startFrame == frame) continue;  // once per frame
        auto& promise = tasks_[i].handle.promise();
        if (promise.ready && !promise.ready()) continue;
        step(i);
    }
    inPass_ = false;
    reapStopped();
}

void Scheduler::clear() {
    calls_.clear();
    for (auto& t : tasks_) t.stopped = true;
    reapStopped();  // at once, or by the task or pass under way once it is back
}

}  // namespace vk
