#include "registry/rate_limiter.h"

#include <algorithm>
#include <functional>

#include "registry/registry_store.h"

namespace vk::registry {

void RateLimiter::Window::expire(std::int64_t before) {
    while (size > 0 && at[head] <= before) {
        head = (head + 1) % at.size();
        --size;
    }
}

void RateLimiter::Window::push(std::int64_t t, std::size_t cap) {
    if (size == at.size()) {
        // Grow, keeping the order: oldest first from index 0.
        std::vector<std::int64_t> grown;
        grown.reserve(std::min(cap, std::max<std::size_t>(4, at.size() * 2)));
        for (std::size_t i = 0; i < size; ++i) grown.push_back(at[(head + i) % at.size()]);
        grown.resize(grown.capacity());
        at = std::move(grown);
        head = 0;
    }
    at[(head + size) % at.size()] = t;
    ++size;
}

RateLimiter::RateLimiter(RateLimit limit, std::string scope, RegistryStore* shared, std::size_t maxKeys)
    : limit_(limit), scope_(std::move(scope)), shared_(shared), maxKeys_(maxKeys) {}

bool RateLimiter::allow(const std::string& key, std::int64_t nowMs) {
    if (limit_.count <= 0) return true;
    const auto cap = static_cast<std::size_t>(limit_.count);
    Shard& s = shards_[std::hash<std::string>{}(key) % shards_.size()];
    {
        std::lock_guard lock(s.mutex);
        auto it = s.windows.find(key);
        if (it == s.windows.end()) {
            // Many keys at once is what a flood looks like: forget the
            // empty windows first, and while the table is still full,
            // refuse new keys rather than grow without bound.
            if (s.windows.size() >= maxKeys_ / shards_.size()) {
                sweep(s, nowMs);
                if (s.windows.size() >= maxKeys_ / shards_.size()) return false;
            }
            it = s.windows.emplace(key, Window{}).first;
        }
        Window& w = it->second;
        w.expire(nowMs - limit_.windowMs);
        if (w.size >= cap) return false;
        if (!shared_) {
            w.push(nowMs, cap);
            return true;
        }
    }
    // The shared window decides; a failed database leaves it to this
    // process's count (the request itself will need the database anyway).
    auto sharedSays = shared_->takeRateSlot(scope_ + ":" + key, nowMs, limit_.windowMs, limit_.count);
    if (sharedSays && !*sharedSays) return false;
    std::lock_guard lock(s.mutex);
    auto it = s.windows.find(key);
    if (it == s.windows.end()) it = s.windows.emplace(key, Window{}).first;
    it->second.push(nowMs, cap);
    return true;
}

void RateLimiter::sweep(Shard& s, std::int64_t nowMs) {
    for (auto it = s.windows.begin(); it != s.windows.end();) {
        it->second.expire(nowMs - limit_.windowMs);
        if (it->second.size == 0)
            it = s.windows.erase(it);
        else
            ++it;
    }
}

}  // namespace vk::registry
