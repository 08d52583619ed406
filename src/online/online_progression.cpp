/*
 * Works out how one online match moves a fighter's power, strength, speed and level, and writes
 * the opponent's share into its record. Both sides use the same gain and lose steps with the roles
 * swapped; only the level floor differs.
 */
#include "online/online_progression.h"

#include <limits>


namespace vk {

namespace {

constexpr int kPowerStep = 4, kPowerMax = 80;
constexpr int kStrengthMax = 20;

// The player's side gains (won) or the player's side loses.
// The comparisons are written so that no value from a registry record,
// however large, can overflow.
FighterProgress gain(FighterProgress v) {
    // A step that would overshoot is skipped, not clamped: 76 becomes 80, but 77 stays 77.
    if (v.power <= kPowerMax - kPowerStep) v.power += kPowerStep;
    if (v.strength <= kStrengthMax - 1) v.strength += 1;
    // Repeated float steps drift off exact multiples, so the slack still lets the last step reach
    // the bound.
    if (v.speed - kOnlineSpeedStep >= kOnlineSpeedMin - kOnlineSpeedSlack) v.speed -= kOnlineSpeedStep;
    if (v.level < std::numeric_limits<int>::max()) v.level += 1;
    return v;
}

FighterProgress lose(FighterProgress v, bool levelFloorAtOne) {
    if (v.power >= kPowerStep) v.power -= kPowerStep;
    if (v.strength >= 1) v.strength -= 1;
    if (v.speed + kOnlineSpeedStep <= kOnlineSpeedMax + kOnlineSpeedSlack) v.speed += kOnlineSpeedStep;
    // With the floor, level 1 stays 1; without it, 1 drops to 0 and on below.
    if (levelFloorAtOne ? v.level >= 2 : v.level > std::numeric_limits<int>::min()) v.level -= 1;
    return v;
}

void countOne(int& n) {
    if (n < std::numeric_limits<int>::max()) ++n;
}

}  // namespace

FighterProgress ownFighterAfterMatch(const FighterProgress& before, bool playerWon) {
    return playerWon ? gain(before) : lose(before, true);
}

FighterProgress opponentAfterMatch(const FighterProgress& before, bool playerWon) {
    return playerWon ? lose(before, false) : gain(before);
}

void applyOpponentResult(OnlinePlayerRecord& record, bool playerWon, int mainPowers) {
    const FighterProgress after =
        opponentAfterMatch({record.power, record.strength, record.speed, record.level}, playerWon);
    record.power = after.power;
    record.strength = after.strength;
    record.speed = after.speed;
    record.level = after.level;
    countOne(playerWon ? record.loss : record.win);
    // Replaces the stored count, does not add to it.
    record.mainPowerCount = mainPowers;
}

}  // namespace vk
