#pragma once
// Background tasks: stepwise routines written as C++20 coroutines. A task's
// first step runs at once, inside startTask (up to its first co_await); from
// the next frame on the engine resumes it once per frame (after the due
// delayed calls) when what it awaits is ready; always on the main thread.
//
//   vk::Task fetch() {
//       auto reply = http.post(...);        // an Async<Reply>
//       co_await reply;                     // resumed once the reply is in
//       co_await vk::nextFrame();
//       co_await vk::waitUntil([&] { return ready; });
//   }
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vk {

using TaskId = uint64_t;

class Task {
public:
    struct promise_type {
        std::function<bool()> ready;  // null: resume next frame
        std::exception_ptr error;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    ~Task() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_{};
};

struct WaitPredicate {
    std::function<bool()> pred;
    bool await_ready() const { return pred && pred(); }
    void await_suspend(Task::Handle h) { h.promise().ready = pred; }
    void await_resume() const {}
};

inline WaitPredicate nextFrame() { return {nullptr}; }
inline WaitPredicate waitUntil(std::function<bool()> pred) { return {std::move(pred)}; }

// A result that completes later on the main thread (a web reply, say).
template <class T>
class Async {
public:
    struct State {
        bool done = false;
        std::optional<T> value;
    };
    Async() : s_(std::make_shared<State>()) {}
    void complete(T v) {
        s_->value = std::move(v);
        s_->done = true;
    }
    bool done() const { return s_->done; }
    const T& value() const { return *s_->value; }

    bool await_ready() const { return s_->done; }
    void await_suspend(Task::Handle h) {
        auto s = s_;
        h.promise().ready = [s] { return s->done; };
    }
    const T& await_resume() const { return *s_->value; }

private:
    std::shared_ptr<State> s_;
};

}  // namespace vk
