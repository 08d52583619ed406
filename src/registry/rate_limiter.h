#pragma once
// Token buckets by key (an address, or a device's reporter tag). Kept in the
// process's memory: with several service processes behind a balancer each
// keeps its own buckets, so a client spread over N processes gets up to N
// times the limit. That is the trade-off for not writing to the database on
// every request; the limits are against floods, not an exact quota.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vk::registry {

struct RateLimit {
    double burst = 0;      // requests that may come at once; 0 switches the limit off
    double perMinute = 0;  // sustained rate
};

class RateLimiter {
public:
    explicit RateLimiter(RateLimit limit, std::size_t maxKeys = 200000) : limit_(limit), maxKeys_(maxKeys) {}

    // Takes one request from the key's bucket; false when it is empty.
    bool allow(const std::string& key, std::int64_t nowMs);

private:
    struct Bucket {
        double tokens;
        std::int64_t at;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };
    void sweep(Shard& s, std::int64_t nowMs);

    RateLimit limit_;
    std::size_t maxKeys_;
    std::array<Shard, 16> shards_;
};

}  // namespace vk::registry
