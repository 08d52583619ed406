#pragma once
// FNV-1a over bytes: a quick digest to tell contents apart (the replay
// checkpoints' state words, a content folder, a sky's layers). Not for
// anything an attacker chooses. A digest that is stored or compared
// across machines must feed its numbers byte by byte in a fixed order
// (fnv1a32Word): the bytes of a value in memory depend on the machine.
#include <cstddef>
#include <cstdint>

namespace vk {

inline constexpr uint32_t kFnv1a32Basis = 2166136261u;
inline constexpr uint32_t kFnv1a32Prime = 16777619u;
inline constexpr uint64_t kFnv1a64Basis = 14695981039346656037ull;
inline constexpr uint64_t kFnv1a64Prime = 1099511628211ull;

// `h` goes on from an earlier call: a digest of several pieces is their
// digest one after another.
inline uint32_t fnv1a32(const void* data, size_t size, uint32_t h = kFnv1a32Basis) {
    const auto* b = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ b[i]) * kFnv1a32Prime;
    return h;
}

inline uint64_t fnv1a64(const void* data, size_t size, uint64_t h = kFnv1a64Basis) {
    const auto* b = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ b[i]) * kFnv1a64Prime;
    return h;
}

// A 32-bit word, its lowest byte first, whatever the machine's byte order.
constexpr uint32_t fnv1a32Word(uint32_t word, uint32_t h = kFnv1a32Basis) {
    for (int i = 0; i < 4; ++i) h = (h ^ ((word >> (8 * i)) & 0xFFu)) * kFnv1a32Prime;
    return h;
}

}  // namespace vk
