// The menus walked as a player does, by pressing buttons by name through
// the UI (the way a pointer would), and by the game pad alone.
#include "fighter/fighter_controller.h"
#include "flow/saved_keys.h"
#include "flow/game_scene.h"
#include "flow_fixture.h"

namespace vk::test {
namespace {

using MenuWalkTest = FlowTest;

TEST_F(MenuWalkTest, TitleLeadsToTheMainMenu) { toMainMenu(); }

}  // namespace
}  // namespace vk::test
namespace vk::test {
namespace {
TEST_F(FlowTest, TmpKeyOnTitle) {
    seconds(4.f);
    ASSERT_TRUE(shown(gc->startScreen));
    seconds(0.5f);
    tapKey("return", 5);
    EXPECT_TRUE(shown(gc->mainMenuScreen));
    EXPECT_FALSE(shown(gc->startScreen));
}
}  // namespace
}  // namespace vk::test
namespace vk::test {
namespace {
TEST_F(FlowTest, TmpFromStartup) {
    engine.scene().loadSceneNow(kStartupSceneIndex);
    seconds(2.5f);
    gc = nullptr;
    for (GameObject* r : engine.scene().roots())
        if (auto* c = r->getComponent<GameController>()) gc = c;
    ASSERT_NE(gc, nullptr);
    seconds(4.f);
    ASSERT_TRUE(shown(gc->startScreen));
    tapKey("return", 5);
    EXPECT_TRUE(shown(gc->mainMenuScreen));
    EXPECT_FALSE(shown(gc->startScreen));
}
}  // namespace
}  // namespace vk::test
