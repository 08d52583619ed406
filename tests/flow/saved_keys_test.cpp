/*
 * Pins the exact spelling of the store keys built from a number, because a changed spelling would
 * leave values saved by earlier runs unread.
 */
#include "common/saved_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(SavedKeys, ComposedKeysUseBareDecimalNumbers) {
    struct Case {
        std::string got;
        const char* want;
    };
    // Index 0 and two-digit numbers show that nothing is padded; the ladder key alone has a dash.
    const Case cases[] = {
        {vk::keys::fighterPowerKey(0), "Fighter0Power"},
        {vk::keys::fighterPowerKey(12), "Fighter12Power"},
        {vk::keys::fighterStrengthKey(12), "Fighter12Strength"},
        {vk::keys::fighterSpeedKey(12), "Fighter12Speed"},
        {vk::keys::fighterMainPowerKey(12), "Fighter12MainPower"},
        {vk::keys::fighterLevelKey(12), "Fighter12Level"},
        {vk::keys::survivalWinsKey(10), "Survival10Wins"},
        {vk::keys::survivalTimeKey(10), "Survival10Time"},
        {vk::keys::difficultyKey(3), "Difficulty-3"},
        {vk::keys::gameplayKey(3), "Gameplay3"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
