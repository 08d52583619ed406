#include "registry/rate_limiter.h"

#include <algorithm>
#include <functional>

namespace vk::registry {

bool RateLimiter::allow(const std::string& key, std::int64_t nowMs) {
    if (limit_.burst <= 0) return true;
    Shard& s = shards_[std::hash<std::string>{}(key) % shards_.size()];
    std::lock_guard lock(s.mutex);
    auto it = s.buckets.find(key);
    if (it == s.buckets.end()) {
        // Many keys at once is what a flood looks like: forget the idle
        // buckets first, and while the table is still full, refuse new keys
        // rather than grow without bound.
        if (s.buckets.size() >= maxKeys_ / shards_.size()) {
            sweep(s, nowMs);
            if (s.buckets.size() >= maxKeys_ / shards_.size()) return false;
        }
        it = s.buckets.emplace(key, Bucket{limit_.burst, nowMs}).first;
    }
    Bucket& b = it->second;
    double refill = std::max<std::int64_t>(0, nowMs - b.at) * limit_.perMinute / 60000.0;
    b.tokens = std::min(limit_.burst, b.tokens + refill);
    b.at = std::max(b.at, nowMs);
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

void RateLimiter::sweep(Shard& s, std::int64_t nowMs) {
    // A bucket that has refilled completely holds nothing worth keeping.
    for (auto it = s.buckets.begin(); it != s.buckets.end();) {
        double refill = std::max<std::int64_t>(0, nowMs - it->second.at) * limit_.perMinute / 60000.0;
        if (it->second.tokens + refill >= limit_.burst)
            it = s.buckets.erase(it);
        else
            ++it;
    }
}

}  // namespace vk::registry
