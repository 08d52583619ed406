// The windowed fight gives fighter 1 to the player: a held key, arriving as
// an SDL event, moves fighter 1 (and only because of the key: the same fight
// without it goes otherwise).
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/options.h"
#include "app/windowed.h"
#include "engine/sdl/input_bridge.h"
#include "fighter/fighter_controller.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/scene.h"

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
