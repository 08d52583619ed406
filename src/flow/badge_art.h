#pragma once
// The five badge pictures of the online result panel ("badge_0" to
// "badge_4", one per badge index), drawn by code: a medal whose metal and
// number of stars rise with the index (bronze with one star up to a ruby
// medal with five), on a transparent ground.
#include <cstdint>
#include <vector>

namespace vk {

inline constexpr int kBadgeCount = 5;

// RGBA rows, top first, `size` x `size` pixels; an index outside 0..4 is
// drawn as the nearest one.
std::vector<uint8_t> drawBadge(int index, int size);

}  // namespace vk
