#pragma once
// The named axes a fighter's input stage reads, by base name: fighter 1
// reads them as they stand, fighter 2 with its playerNumber "2" after them
// ("Horizontal2"). The two directions come first, then the buttons. The
// training dummy's tape, the remote pads and whatever else must cover every
// control of a fighter take this list, so none of them misses one.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vk {

inline constexpr std::array<std::string_view, 10> kFighterAxes = {
    "Horizontal", "Vertical", "HighPunch", "LowPunch", "LowKick", "HighKick", "SuperCharge", "Block", "Taunt", "Power"};
// kFighterAxes[k] is a direction below this index and a button from it on.
inline constexpr std::size_t kFighterDirections = 2;

// One fighter's names: each base name with its playerNumber ("" or "2") after it.
inline std::array<std::string, kFighterAxes.size()> fighterAxisNames(std::string_view playerNumber) {
    std::array<std::string, kFighterAxes.size()> out;
    for (std::size_t k = 0; k < kFighterAxes.size(); ++k) out[k] = std::string(kFighterAxes[k]) + std::string(playerNumber);
    return out;
}

}  // namespace vk
