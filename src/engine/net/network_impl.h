#pragma once
// Inside the network facility: the asio context with its one worker thread,
// the queue of completions for the main thread, and the message-layer hosts
// that the per-frame pump services. Only src/engine/net includes this.
#include <asio.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/net.h"

namespace vk {

// A message-layer host serviced (without waiting) once a frame.
struct ServicedHost {
    virtual ~ServicedHost() = default;
    virtual void service() = 0;
};

struct Network::Impl {
    explicit Impl(Network& n) : network(n) {}
    ~Impl();

    Network& network;
    asio::io_context io;

    // The worker starts with the first endpoint that needs it, so engines
    // that never touch the network (most tests) start no thread.
    void ensureWorker();
    // Worker (or any thread) to main thread: run `f` at the next pump.
    void postToMain(std::function<void()> f);
    // Main thread: add a host to service each pump; it leaves by expiring.
    void addHost(std::weak_ptr<ServicedHost> host);
    void pump();

private:
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
    std::thread worker_;
    std::mutex mutex_;
    std::deque<std::function<void()>> toMain_;
    std::vector<std::weak_ptr<ServicedHost>> hosts_;
};

}  // namespace vk
