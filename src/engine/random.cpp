/*
 * Seeded pseudo-random numbers: one 64-bit seed is spread over two state words, and integer and
 * float draws share that state, so the same seed and order of calls repeat the same results.
 */
#include "platform/random.h"

namespace vk {

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::reseed(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    state_[0] = splitmix(x);
    state_[1] = splitmix(x);
}

// xoroshiro128+
uint32_t Random::nextU32() {
    uint64_t s0 = state_[0], s1 = state_[1];
    uint64_t r = s0 + s1;
    s1 ^= s0;
    state_[0] = ((s0 << 24) | (s0 >> 40)) ^ s1 ^ (s1 << 16);
    state_[1] = (s1 << 37) | (s1 >> 27);
    return static_cast<uint32_t>(r >> 32);
}

int Random::range(int minInclusive, int maxExclusive) {
    // An empty or reversed range returns the minimum without advancing the state.
    if (maxExclusive <= minInclusive) return minInclusive;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Scales the draw instead of taking a remainder: with a span of 6, 0x80000000 gives 3.
    return minInclusive + static_cast<int>((static_cast<uint64_t>(nextU32()) * span) >> 32);
}

// Both 0 and 1 can come out.
float Random::value() { return static_cast<float>(nextU32() >> 8) / static_cast<float>((1u << 24) - 1); }

float Random::range(float min, float max) { return min + (max - min) * value(); }

}  // namespace vk
