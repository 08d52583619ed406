/*
 * Builds the names under which numbered values are stored: compose joins a prefix, the number and
 * an optional suffix, and the functions below choose the constants.
 */
#include "common/saved_keys.h"

namespace vk::keys {

namespace {
// The number goes in as plain decimal, unpadded and unchecked, so 7 adds "7" and -1 adds "-1".
std::string compose(std::string_view base, int number, std::string_view suffix = {}) {
    std::string key(base);
    key += std::to_string(number);
    key += suffix;
    return key;
}
}  // namespace

std::string fighterPowerKey(int n) { return compose(FighterPrefix, n, PowerSuffix); }
std::string fighterStrengthKey(int n) { return compose(FighterPrefix, n, StrengthSuffix); }
std::string fighterSpeedKey(int n) { return compose(FighterPrefix, n, SpeedSuffix); }
std::string fighterMainPowerKey(int n) { return compose(FighterPrefix, n, MainPowerSuffix); }
std::string fighterLevelKey(int n) { return compose(FighterPrefix, n, LevelSuffix); }
std::string survivalWinsKey(int n) { return compose(SurvivalPrefix, n, WinsSuffix); }
std::string survivalTimeKey(int n) { return compose(SurvivalPrefix, n, TimeSuffix); }
// No suffix here: the number ends the key.
std::string difficultyKey(int d) { return compose(DifficultyPrefix, d); }
std::string gameplayKey(int d) { return compose(GameplayPrefix, d); }

}  // namespace vk::keys
