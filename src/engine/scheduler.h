#pragma once
// Delayed and repeating calls of named operations, and background tasks.
// Due calls run in the order they fall due (ties: the order they were asked
// for); the times are scaled seconds, so nothing advances at time scale 0.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/task.h"

namespace vk {

class Engine;

class Scheduler {
public:
    explicit Scheduler(Engine& engine) : engine_(engine) {}
    ~Scheduler();

    void invoke(Behaviour& b, std::string_view op, double due, float period, OpArg arg);
    void cancel(const Behaviour& b, std::string_view op);
    void cancelAllCalls(const Behaviour& b);
    // Calls and tasks: for a behaviour that goes away.
    void cancelAll(const Behaviour& b);
    bool isInvoking(const Behaviour& b, std::string_view op) const;
    size_t pendingCalls() const;

    TaskId startTask(Behaviour& b, Task task);
    void stopTask(TaskId id);
    void stopTasks(const Behaviour& b);
    size_t runningTasks() const;

    // Runs every call due at `now`; calls made due by these calls wait for
    // the next frame.
    void runDue(double now);
    void resumeTasks();
    void clear();

private:
    struct Call {
        Behaviour* owner;
        std::string op;
        OpArg arg;
        double due;
        float period;  // < 0: once
        uint64_t seq;
        bool cancelled = false;
    };
    struct TaskEntry {
        Behaviour* owner;
        TaskId id;
        Task::Handle handle;
        uint64_t startFrame;  // its first step ran in this frame
        bool stopped = false;
    };
    void reapStopped();
    void step(size_t index);
    bool busy() const;

    Engine& engine_;
    std::vector<Call> calls_;
    std::vector<TaskEntry> tasks_;
    uint64_t seq_ = 0;
    TaskId nextTask_ = 1;
    int resuming_ = 0;    // coroutines being resumed (one task may start another)
    bool inPass_ = false;  // resumeTasks is walking the list
};

}  // namespace vk
