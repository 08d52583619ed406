// The windowed fight gives fighter 1 to the player: a held key, arriving as
// an SDL event, moves fighter 1 (and only because of the key: the same fight
// without it goes otherwise).
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>

#include "app/options.h"
#include "app/windowed.h"
#include "engine/sdl/input_bridge.h"
#include "fighter/fighter_controller.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "support/temp_dir.h"

namespace vk {
namespace {

// Fighter 1's depth after a fight with `key` held from frame 180 to 300.
float fighter1DepthAfter(SDL_Keycode key) {
    Engine engine(EngineConfig{5, VK_SOURCE_DIR "/data", false});
    app::Options o;
    o.fight = true;
    o.p1 = 0;
    o.p2 = 1;
    if (!app::buildWindowedFight(engine, o)) return 0.f;
    sdl::InputBridge bridge(engine);
    for (int i = 0; i < 300; ++i) {
        if (i == 180 && key != SDLK_UNKNOWN) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = key;
            bridge.handle(e);
        }
        engine.frame(1.f / 60.f);
    }
    GameObject* gcObj = engine.scene().findByName("GameController");
    auto* gc = gcObj ? gcObj->getComponent<GameController>() : nullptr;
    FighterController* f1 = gc ? gc->player1FighterController.get() : nullptr;
    return f1 ? f1->gameObject()->position().z : 0.f;
}

TEST(FightControls, AHeldKeyWalksFighterOne) {
    float still = fighter1DepthAfter(SDLK_UNKNOWN);
    float right = fighter1DepthAfter(SDLK_d);  // "Horizontal" +1: toward the opponent
    float left = fighter1DepthAfter(SDLK_a);
    ASSERT_NE(still, 0.f) << "no fight was built";
    EXPECT_GT(std::abs(right - still), 0.5f);
    EXPECT_GT(std::abs(left - still), 0.5f);
    // The two keys walk opposite ways.
    EXPECT_LT((right - still) * (left - still), 0.f);
}

}  // namespace
}  // namespace vk

namespace vk {
namespace {

// A finished fight offers a rematch on its result screen: Enter (Submit)
// presses the screen's first button, and a fresh fight of the same two
// fighters (new fighters at full health) follows the versus screen.
TEST(FightControls, EnterOnTheResultScreenFightsAgain) {
    Engine engine(EngineConfig{7, VK_SOURCE_DIR "/data", false});
    app::Options o;
    o.fight = true;
    o.p1 = 0;
    o.p2 = 1;
    o.rounds = 1;
    ASSERT_TRUE(app::buildWindowedFight(engine, o));
    GameObject* gcObj = engine.scene().findByName("GameController");
    auto* gc = gcObj ? gcObj->getComponent<GameController>() : nullptr;
    ASSERT_NE(gc, nullptr);
    auto resultUp = [&] {
        for (const ObjRef* r : {&gc->youWonScreen, &gc->youLooseScreen})
            if (GameObject* s = r->get(); s && s->activeInHierarchy()) return s;
        return static_cast<GameObject*>(nullptr);
    };
    // Nobody plays fighter 1, so the computer wins (or the clock runs out);
    // bounded at ten minutes of game.
    int frames = 0;
    for (; frames < 36000 && !resultUp(); ++frames) engine.frame(1.f / 60.f);
    GameObject* result = resultUp();
    ASSERT_NE(result, nullptr) << "the fight did not end in " << frames << " frames";
    const bool lost = result == gc->youLooseScreen.get();
    ObjectId oldFighter = gc->player1.get() ? gc->player1->id() : 0;
    const int opponent = gc->currentStage;

    // A second to read the screen, then Enter, as the pad's A would.
    engine.runFrames(60, 1.f / 60.f);
    engine.input().setKey("return", true);
    engine.frame(1.f / 60.f);
    engine.input().setKey("return", false);
    engine.runFrames(2, 1.f / 60.f);
    EXPECT_FALSE(result->activeInHierarchy());
    ASSERT_TRUE(gc->versusScreen->activeInHierarchy()) << "Enter did not take the first button of the result screen";
    engine.runFrames(6 * 60, 1.f / 60.f);  // the versus screen's five seconds

    FighterController* fresh = gc->player1FighterController.get();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->gameObject()->id(), oldFighter);
    EXPECT_FLOAT_EQ(fresh->health, 100.f);
    EXPECT_EQ(gc->selectedPlayer, 0);
    // A rematch brings the same opponent back; after a win the ladder's next one comes.
    if (lost) {
        EXPECT_EQ(gc->currentStage, opponent);
    }
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.f);
}

// Content that does not make the fight: the window shows the demo scene and
// says the real cause, not that there were no fighters.
TEST(FightControls, WithoutAFightTheDemoSceneSaysTheRealCause) {
    namespace fs = std::filesystem;
    const struct {
        const char* file;
        const char* text;
        int p1;
        const char* cause;
    } cases[] = {
        {"stages/stages.json", R"({"stages": []})", 0, "no fight: no stages to fight on"},
        {"stages/stages.json", R"({"stages": [7]})", 0, "no fight: no stages to fight on"},
        {"fighters/Corvin.json", R"({"displayName": 5})", 2, "no fight: fighter 2 (\"Corvin\") cannot be built"},
        {"fighters/roster.json", R"({"fighters": []})", 0, "no fight: no fighters to load"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        const test::TempDir dir("vk-windowed-content");
        fs::copy(VK_SOURCE_DIR "/data", dir / "data", fs::copy_options::recursive);
        std::ofstream(dir / "data" / c.file) << c.text;
        Engine engine(EngineConfig{5, (dir / "data").string(), false});
        app::Options o;
        o.fight = true;
        o.p1 = c.p1;
        o.p2 = 1;
        app::buildWindowedScene(engine, o);
        EXPECT_TRUE(engine.log().contains(std::string(c.cause))) << c.cause;
        EXPECT_TRUE(engine.log().contains("; showing the demo scene"));
        EXPECT_EQ(engine.scene().findByName("GameController"), nullptr) << "no fight in an empty ring";
    }
}

}  // namespace
}  // namespace vk
