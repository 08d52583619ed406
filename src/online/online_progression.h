#pragma once
// How an online match changes the values of the player's fighter and of the
// opponent's record, and which badge a level earns. Pure functions: the
// result screen reads and stores the values around them.
namespace vk {

class OnlinePlayerData;

// The range of an online fighter's speed (the computer's decision period,
// in seconds): a win takes kOnlineSpeedStep off, a loss adds it. Speeds
// are sums of 0.05 steps in float (1 - 19 x 0.05 lands a hair off 0.05):
// range checks allow kOnlineSpeedSlack either way, or a fighter could never
// reach its fastest or slowest speed.
inline constexpr float kOnlineSpeedStep = 0.05f, kOnlineSpeedMin = 0.05f, kOnlineSpeedMax = 1.f;
inline constexpr float kOnlineSpeedSlack = 1e-4f;

struct FighterProgress {
    int power = 4;       // 0 to 80 in steps of 4
    int strength = 1;    // 0 to 20
    float speed = 1.f;   // 0.05 to 1 in steps of 0.05, lower is faster
    int level = 1;
};

// The badge picture (0 to 4) of a level: up to 5, 6-15, 16-20, 21-25, 26 up.
int badgeIndex(int level);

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
void applyOpponentResult(OnlinePlayerData& record, bool playerWon, int mainPowers);

}  // namespace vk
