// SDL's raw key and pad button events feed a listen for the next press, and
// Escape during a listen cancels it instead of closing the window.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/sdl/frontend.h"
#include "platform/engine.h"
#include "platform/input.h"

namespace vk {
namespace {

class RebindEvents : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_Quit(); }
    static void push(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    Engine engine{EngineConfig{1, VK_SOURCE_DIR "/data", false}};
    sdl::Frontend fe{engine};  // never opened: only its event pump runs
    Input& in = engine.input();
};

TEST_F(RebindEvents, KeysAndPadButtonsReachTheListenAndEscapeCancelsIt) {
    in.beginCapture({"HighPunch", 0}, ControlKind::Key);
    push(SDL_KEYDOWN, SDLK_k);
    EXPECT_TRUE(fe.pumpEvents());
    EXPECT_FALSE(in.capturing());
    EXPECT_EQ(in.keysOf({"HighPunch", 0}), std::vector<std::string>{"k"});

    in.beginCapture({"LowKick", 0}, ControlKind::Key);
    push(SDL_KEYDOWN, SDLK_ESCAPE);
    EXPECT_TRUE(fe.pumpEvents()) << "Escape ended the listen, not the game";
    EXPECT_FALSE(in.capturing());
    EXPECT_EQ(in.keysOf({"LowKick", 0}), std::vector<std::string>{"j"});
    push(SDL_KEYUP, SDLK_ESCAPE);
    push(SDL_KEYDOWN, SDLK_ESCAPE);
    // Without a listen Escape is the game's key (back, pause): it never
    // closes the window.
    EXPECT_TRUE(fe.pumpEvents());
    EXPECT_TRUE(in.getKey("escape"));

    // A pad button from the second pad, for player 1's slot.
    fe.input().addPad(7, "First pad", nullptr);
    fe.input().addPad(9, "Second pad", nullptr);
    in.beginCapture({"LowKick", 0}, ControlKind::Pad);
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.which = 9;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    fe.input().handle(b);
    EXPECT_FALSE(in.capturing());
    EXPECT_EQ(in.padControlsOf({"LowKick", 0, 0}), std::vector<std::string>{"leftshoulder"});
}

}  // namespace
}  // namespace vk
