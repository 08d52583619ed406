#pragma once
// Which fighters wait for which arcade ladder: completing the ladder of a
// difficulty unlocks its fighters. One table for the lock itself
// (GameController::fighterUnlocked), the lock boxes of the fighter choices
// and the words the difficulty and fighter screens show.
#include <array>
#include <string>

namespace vk {

class GameController;

struct FighterUnlock {
    int difficulty;               // the ladder: 2 Hard, 3 Hardest, 4 Insane
    std::array<int, 2> fighters;  // by roster index; -1: no second one
};

inline constexpr std::array<FighterUnlock, 3> kFighterUnlocks = {{{2, {7, -1}}, {3, {10, 11}}, {4, {12, 13}}}};

// The ladder whose completion unlocks fighter i; -1 for a fighter free from the start.
constexpr int unlockLadderOf(int fighter) {
    for (const FighterUnlock& u : kFighterUnlocks)
        for (int f : u.fighters)
            if (f >= 0 && f == fighter) return u.difficulty;
    return -1;
}

// What completing the ladder of `difficulty` unlocks; null: nobody.
constexpr const FighterUnlock* unlockOfLadder(int difficulty) {
    for (const FighterUnlock& u : kFighterUnlocks)
        if (u.difficulty == difficulty) return &u;
    return nullptr;
}

// The fighters' names as the screens say them: "Aya", "Aya and Bren".
std::string unlockedNames(const GameController& gc, const FighterUnlock& unlock);

}  // namespace vk
