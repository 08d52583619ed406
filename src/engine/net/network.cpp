// The network facility: the worker thread, the main-thread queue and the
// per-frame pump.
#include "engine/net/network_impl.h"

#include "platform/engine.h"
#include "platform/log.h"

namespace vk {

bool LogLimiter::allow(double now, int& suppressed) {
    if (now - last_ >= period_) {
        suppressed = quiet_;
        quiet_ = 0;
        last_ = now;
        return true;
    }
    ++quiet_;
    suppressed = 0;
    return false;
}

Network::Network(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(*this)) {}
Network::~Network() = default;

void Network::pump() { impl_->pump(); }

Network::Impl::~Impl() {
    work_.reset();
    io.stop();
    if (worker_.joinable()) worker_.join();
    // Completions still queued hold endpoints; they go before the context.
    std::lock_guard lock(mutex_);
    toMain_.clear();
}

void Network::Impl::ensureWorker() {
    if (worker_.joinable()) return;
    work_.emplace(asio::make_work_guard(io));
    worker_ = std::thread([this] {
        // A handler that throws must not take the game down: say it and go on.
        for (;;) {
            try {
                io.run();
                return;
            } catch (const std::exception& e) {
                network.engine().log().line(std::string("Network worker error: ") + e.what());
            }
        }
    });
}

void Network::Impl::postToMain(std::function<void()> f) {
    std::lock_guard lock(mutex_);
    toMain_.push_back(std::move(f));
}

void Network::Impl::addHost(std::weak_ptr<ServicedHost> host) { hosts_.push_back(std::move(host)); }

void Network::Impl::pump() {
    std::deque<std::function<void()>> now;
    {
        std::lock_guard lock(mutex_);
        now.swap(toMain_);
    }
    for (auto& f : now) f();
    // Handlers may open or close hosts: walk a copy, drop the expired ones.
    std::vector<std::shared_ptr<ServicedHost>> live;
    live.reserve(hosts_.size());
    for (auto& w : hosts_)
        if (auto h = w.lock()) live.push_back(std::move(h));
    hosts_.clear();
    for (auto& h : live) hosts_.push_back(h);
    for (auto& h : live) h->service();
}

}  // namespace vk
