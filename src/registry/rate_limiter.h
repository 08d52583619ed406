#pragma once
// Sliding-window rate limits by key (an address, or a device's reporter
// tag): at most `count` requests of a key are admitted in any `windowMs`
// milliseconds, and a request is refused only when `count` were admitted in
// the window before it. "60 a minute" means just that: never a 61st within
// 60 s, and the next one as soon as the oldest of the 60 is a minute old.
//
// Each process keeps the times it admitted, per key, in memory. Where the
// store keeps limits for several processes (PostgreSQL: one window per key
// in the database, see RegistryStore::takeRateSlot), a request this process
// would admit is also put to the shared window, so N processes together
// still admit `count` in any window. What this process already refuses on
// its own count (its admissions are a part of the shared ones) never
// reaches the database, so a flood costs the database nothing.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vk::registry {

class RegistryStore;

struct RateLimit {
    int count = 0;  // requests admitted in any window; 0 switches the limit off
    std::int64_t windowMs = 60'000;
};

class RateLimiter {
public:
    // `scope` keeps limits of different kinds apart in a shared store;
    // `shared` may be null (this process's count only).
    RateLimiter(RateLimit limit, std::string scope, RegistryStore* shared, std::size_t maxKeys = 200000);

    // Admits one request of `key` at `nowMs`, or says no.
    bool allow(const std::string& key, std::int64_t nowMs);

    const RateLimit& limit() const { return limit_; }

private:
    // The admission times still in the window, oldest first, in a ring
    // that grows up to `count`.
    struct Window {
        std::vector<std::int64_t> at;
        std::size_t head = 0, size = 0;
        void expire(std::int64_t before);
        void push(std::int64_t t, std::size_t cap);
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Window> windows;
    };
    void sweep(Shard& s, std::int64_t nowMs);

    RateLimit limit_;
    std::string scope_;
    RegistryStore* shared_;
    std::size_t maxKeys_;
    std::array<Shard, 16> shards_;
};

}  // namespace vk::registry
