#pragma once
// How an online match changes the values of the player's fighter and of the
// opponent's record, and which badge a level earns. Pure functions: the
// result screen reads and stores the values around them.
// The speed range and the badge index are common/online_player_record.h.
#include "common/online_player_record.h"

namespace vk {

struct FighterProgress {
    int power = 4;       // 0 to 80 in steps of 4
    int strength = 1;    // 0 to 20
    float speed = 1.f;   // 0.05 to 1 in steps of 0.05, lower is faster
    int level = 1;
};

// The player's own fighter after an online match. Each step is taken only
// when its result stays in range (power 0-80, strength 0-20, speed 0.05-1,
// level 1 and up on a loss, unbounded on a win); otherwise that value stays.
FighterProgress ownFighterAfterMatch(const FighterProgress& before, bool playerWon);

// The opponent's values, the mirror: they win what the player loses. The
// level drops without a lower bound (a record may reach 0 or below).
FighterProgress opponentAfterMatch(const FighterProgress& before, bool playerWon);

// The opponent record after the match: its values as above, one more win
// (the player lost) or loss (the player won), and the main powers fighter 2
// ended the match with.
void applyOpponentResult(OnlinePlayerRecord& record, bool playerWon, int mainPowers);

}  // namespace vk
