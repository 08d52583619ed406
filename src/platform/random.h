#pragma once
// The one seeded random source of the game. Its own distributions (not the
// standard library's, which differ between implementations) keep a fight run
// with the same seed identical everywhere.
#include <cstdint>

namespace vk {

class Random {
public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint64_t seed() const { return seed_; }

    uint32_t nextU32();
    // Whole number in [minInclusive, maxExclusive); returns min when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // Float in [min, max].
    float range(float min, float max);
    // Float in [0, 1].
    float value();
    // A digest of where the sequence stands (replays compare it).
    uint64_t fingerprint() const { return state_[0] ^ (state_[1] * 0x9E3779B97F4A7C15ull); }

private:
    uint64_t seed_ = 1;
    uint64_t state_[2] = {0, 0};
};

}  // namespace vk
