#pragma once
// The network facility: settings of the local link, the sockets' worker
// thread and the per-frame delivery of what arrived.
//
// Game code sees three kinds of endpoints, each in its own header:
//   platform/discovery.h    the LAN broadcast discovery component (UDP)
//   platform/tcp.h          TCP listener, connections and their streams
//   platform/message_net.h  the message layer (typed messages, reliable and
//                           ordered, with client and server ends)
//
// Threads: socket operations that wait (accepts, connects, datagrams) run on
// one worker thread of the facility, started when the first endpoint needs
// it. Except for the TCP accept completion (see TcpListener) results reach
// game code only on the main thread, from pump(): the engine calls it once a
// frame (step 0 of Engine::frame, right after input), and nothing it does
// waits on the network.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vk {

class Engine;

// Where the link sends and listens. Each default is the number the link's
// peers expect; the broadcast address is a setting because the limited
// broadcast reaches every machine of the local network, which a test must
// never do (tests and scripts use 127.255.255.255 on loopback).
struct NetworkSettings {
    std::string broadcastAddress = "255.255.255.255";  // discovery announcements go here
    std::string listenAddress = "0.0.0.0";             // the host's TCP listener and message server bind here
    uint16_t discoveryPort = 47777;                    // UDP
    uint16_t sessionPort = 6321;                       // TCP, the link session
    uint16_t messagePort = 6321;                       // UDP, the message layer (remote controls)
};

// Says the first of a run of similar problems at once and then at most one
// line per period, with the count of the ones it kept quiet about: a flood
// of garbage packets must not become a flood of log lines.
class LogLimiter {
public:
    explicit LogLimiter(double periodSeconds = 5.0) : period_(periodSeconds) {}
    // Whether to say this one now; `suppressed` is how many went unsaid
    // since the last line (reset by a true answer).
    bool allow(double now, int& suppressed);

private:
    double period_;
    double last_ = -1e300;
    int quiet_ = 0;
};

class Network {
public:
    explicit Network(Engine& engine);
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    Engine& engine() const { return engine_; }
    NetworkSettings& settings() { return settings_; }
    const NetworkSettings& settings() const { return settings_; }

    // Main thread, once a frame: runs the completions the worker handed over
    // (in the order they came), then services the message-layer hosts.
    void pump();

    // Implementation side (engine/net): the asio context and its worker,
    // the queue to the main thread, the message hosts to service.
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    Engine& engine_;
    NetworkSettings settings_;
    std::unique_ptr<Impl> impl_;
};

// A socket or connection held by a behaviour. Behaviours are copied when a
// template is instantiated; the copy starts without the original's socket.
template <class T>
class LiveHandle {
public:
    LiveHandle() = default;
    LiveHandle(std::shared_ptr<T> p) : p_(std::move(p)) {}  // NOLINT: handles are made from pointers
    LiveHandle(const LiveHandle&) {}
    LiveHandle& operator=(const LiveHandle&) { return *this; }
    LiveHandle(LiveHandle&&) noexcept = default;
    LiveHandle& operator=(LiveHandle&&) noexcept = default;
    LiveHandle& operator=(std::shared_ptr<T> p) {
        p_ = std::move(p);
        return *this;
    }
    T* get() const { return p_.get(); }
    T* operator->() const { return p_.get(); }
    explicit operator bool() const { return p_ != nullptr; }
    const std::shared_ptr<T>& shared() const { return p_; }
    void reset() { p_.reset(); }

private:
    std::shared_ptr<T> p_;
};

}  // namespace vk
