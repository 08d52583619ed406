// The attract demo's store: reads go through to the player's store until
// the demo writes a key, and the player's store never sees those writes.
#include <gtest/gtest.h>

#include <memory>

#include "flow/demo_preferences.h"

namespace vk {
namespace {

TEST(DemoPreferences, ReadsThroughKeepsItsWritesAndHoldsBoth) {
    auto player = std::make_unique<MemoryPreferenceStore>();
    player->setInt("Quality", 2);
    player->setString("Alias", "Rin");
    DemoPreferenceStore demo(std::move(player));

    EXPECT_EQ(demo.getInt("Quality", 0), 2);
    EXPECT_EQ(demo.getString("Alias", "x"), "Rin");
    EXPECT_TRUE(demo.has("Quality"));
    EXPECT_FALSE(demo.has("CurrentLevel"));

    demo.setInt("CurrentLevel", 0);
    demo.setFloat("Quality", 0.5f);  // another type over the player's key
    EXPECT_TRUE(demo.has("CurrentLevel"));
    EXPECT_EQ(demo.getInt("CurrentLevel", 9), 0);
    EXPECT_EQ(demo.getInt("Quality", 7), 7) << "the demo's float hides the player's int";
    EXPECT_FLOAT_EQ(demo.getFloat("Quality", 0.f), 0.5f);
    EXPECT_EQ(demo.writes(), 2);

    std::unique_ptr<PreferenceStore> back = demo.release();
    EXPECT_FALSE(back->has("CurrentLevel"));
    EXPECT_EQ(back->getInt("Quality", 0), 2);
    EXPECT_FALSE(demo.has("Alias")) << "released: only its own writes are left";
    EXPECT_TRUE(demo.has("CurrentLevel"));
}

}  // namespace
}  // namespace vk
