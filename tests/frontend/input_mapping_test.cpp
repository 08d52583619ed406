// SDL events reach the engine's named axes and on-screen buttons: keys and
// pad controls through the bindings, touches through the UI onto an
// AxisTouchButton's virtual axis.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/sdl/input_bridge.h"
#include "link/axis_touch_button.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace vk {
namespace {

SDL_Event keyEvent(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    return e;
}

SDL_Event padButton(SDL_JoystickID id, const char* button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = id;
    e.cbutton.button = static_cast<Uint8>(SDL_GameControllerGetButtonFromString(button));
    return e;
}

SDL_Event padAxis(SDL_JoystickID id, const char* axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = id;
    e.caxis.axis = static_cast<Uint8>(SDL_GameControllerGetAxisFromString(axis));
    e.caxis.value = value;
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

class InputMapping : public ::testing::Test {
protected:
    Engine engine{EngineConfig{1, VK_SOURCE_DIR "/data", false}};
    sdl::InputBridge bridge{engine};
};

TEST_F(InputMapping, KeyNamesAreSdlNamesInLowerCase) {
    EXPECT_EQ(sdl::keyName(SDLK_a), "a");
    EXPECT_EQ(sdl::keyName(SDLK_LEFT), "left");
    EXPECT_EQ(sdl::keyName(SDLK_RETURN), "return");
    EXPECT_EQ(sdl::keyName(SDLK_KP_1), "keypad 1");
    EXPECT_EQ(sdl::keyName(SDLK_LSHIFT), "left shift");
}

// The bindings file refuses names Input does not know: every name the front
// end can hand over must be among them, or a player could not bind that key.
TEST(ControlNamesOfSdl, EveryKeyButtonAndAxisSdlNamesIsKnown) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");  // key names come from the keyboard map, set up with video
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    int keys = 0;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        const std::string name = sdl::keyName(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc)));
        if (name.empty()) continue;
        EXPECT_TRUE(Input::isKeyName(name)) << "scancode " << sc << ": \"" << name << "\"";
        ++keys;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_GT(keys, 100);
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        const char* n = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b));
        ASSERT_NE(n, nullptr);
        EXPECT_TRUE(Input::isPadButtonName(n)) << n;
    }
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
        const char* n = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a));
        ASSERT_NE(n, nullptr);
        EXPECT_TRUE(Input::isPadAxisName(n)) << n;
    }
}

TEST_F(InputMapping, EveryBoundKeyReachesItsAxisAndLetsGo) {
    int checked = 0;
    for (const InputBinding& b : engine.input().bindings()) {
        if (b.positiveKey.empty()) continue;
        SDL_Keycode k = SDL_GetKeyFromName(b.positiveKey.c_str());
        ASSERT_NE(k, SDLK_UNKNOWN) << "binding " << b.name << " names a key SDL does not know: " << b.positiveKey;
        bridge.handle(keyEvent(k, true));
        engine.frame(1.f / 60.f);
        EXPECT_FLOAT_EQ(engine.input().getAxis(b.name), 1.f) << b.name << " by " << b.positiveKey;
        EXPECT_TRUE(engine.input().getButtonDown(b.name)) << b.name;
        bridge.handle(keyEvent(k, false));
        engine.frame(1.f / 60.f);
        EXPECT_FLOAT_EQ(engine.input().getAxis(b.name), 0.f) << b.name;
        ++checked;
    }
    EXPECT_GT(checked, 10);
    // The negative key of an axis gives -1.
    bridge.handle(keyEvent(SDLK_a, true));
    EXPECT_FLOAT_EQ(engine.input().getAxis("Horizontal"), -1.f);
}

SDL_Event textEvent(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    return e;
}

// A field that has the keyboard (a name box opens with it) takes what is
// typed, and the keys that type go to it alone: "s" would walk the menu,
// Backspace go back a screen and Enter press a button. The arrows and Esc
// still reach the menus; with no field focused every key does as before.
TEST_F(InputMapping, AFocusedFieldKeepsItsTypingKeysFromTheMenus) {
    GameObject* o = engine.scene().createObject("AliasField");
    auto* field = o->addComponent<InputField>();
    engine.ui().focus(field);
    ASSERT_EQ(engine.ui().focusedField(), field);

    for (SDL_Keycode k : {SDLK_s, SDLK_w, SDLK_SPACE, SDLK_RETURN, SDLK_KP_2}) {
        bridge.handle(keyEvent(k, true));
        engine.frame(1.f / 60.f);
        EXPECT_FLOAT_EQ(engine.input().getAxis("Vertical"), 0.f) << sdl::keyName(k);
        EXPECT_FLOAT_EQ(engine.input().getAxis("Submit"), 0.f) << sdl::keyName(k);
        bridge.handle(keyEvent(k, false));
    }
    bridge.handle(textEvent("Rin"));
    bridge.handle(textEvent("a"));
    EXPECT_EQ(field->text, "Rina");
    bridge.handle(keyEvent(SDLK_BACKSPACE, true));
    engine.frame(1.f / 60.f);
    EXPECT_EQ(field->text, "Rin");
    EXPECT_FALSE(engine.input().getButtonDown("Cancel")) << "Backspace went back a screen while typing";
    bridge.handle(keyEvent(SDLK_BACKSPACE, false));

    // Not typing keys: still the menus'.
    bridge.handle(keyEvent(SDLK_DOWN, true));
    engine.frame(1.f / 60.f);
    EXPECT_FLOAT_EQ(engine.input().getAxis("Vertical2"), -1.f);
    bridge.handle(keyEvent(SDLK_DOWN, false));
    bridge.handle(keyEvent(SDLK_ESCAPE, true));
    engine.frame(1.f / 60.f);
    EXPECT_TRUE(engine.input().getButtonDown("Cancel"));
    bridge.handle(keyEvent(SDLK_ESCAPE, false));

    // A key held before the field took the keyboard lets go when released.
    engine.ui().focus(nullptr);
    bridge.handle(keyEvent(SDLK_s, true));
    engine.frame(1.f / 60.f);
    EXPECT_FLOAT_EQ(engine.input().getAxis("Vertical"), -1.f);
    engine.ui().focus(field);
    bridge.handle(keyEvent(SDLK_s, false));
    engine.frame(1.f / 60.f);
    EXPECT_FLOAT_EQ(engine.input().getAxis("Vertical"), 0.f);

    // Once the field's box is hidden the keys are the menus' again.
    o->setActive(false);
    bridge.handle(keyEvent(SDLK_s, true));
    engine.frame(1.f / 60.f);
    EXPECT_FLOAT_EQ(engine.input().getAxis("Vertical"), -1.f);
    bridge.handle(textEvent("x"));
    EXPECT_EQ(field->text, "Rin");
}

TEST_F(InputMapping, PadButtonsAndSticksReachTheAxesOfTheirPad) {
    EXPECT_EQ(bridge.addPad(7, "First pad", nullptr), 0);
    EXPECT_EQ(bridge.addPad(9, "Second pad", nullptr), 1);
    ASSERT_EQ(engine.input().controllerNames(), (std::vector<std::string>{"First pad", "Second pad"}));

    bridge.handle(padButton(7, "y", true));
    engine.frame(1.f / 60.f);
    EXPECT_TRUE(engine.input().getButton("HighPunch"));
    EXPECT_FALSE(engine.input().getButton("HighPunch2"));
    bridge.handle(padButton(9, "a", true));
    EXPECT_TRUE(engine.input().getButton("LowKick2"));

    // A stick pushed right, a centred stick inside the dead zone, a trigger.
    bridge.handle(padAxis(7, "leftx", 32767));
    EXPECT_FLOAT_EQ(engine.input().getAxis("Horizontal"), 1.f);
    bridge.handle(padAxis(7, "leftx", 2000));
    EXPECT_FLOAT_EQ(engine.input().getAxis("Horizontal"), 0.f);
    bridge.handle(padAxis(9, "righttrigger", 32767));
    EXPECT_TRUE(engine.input().getButton("SuperCharge2"));

    // Unplugging releases what the pad held; events of unknown pads are ignored.
    bridge.removePad(9);
    EXPECT_FALSE(engine.input().getButton("LowKick2"));
    EXPECT_FALSE(engine.input().getButton("SuperCharge2"));
    EXPECT_EQ(engine.input().controllerNames(), (std::vector<std::string>{"First pad"}));
    bridge.handle(padButton(9, "b", true));
    EXPECT_FALSE(engine.input().getButton("HighKick2"));
    // The freed slot is taken again by the next pad.
    EXPECT_EQ(bridge.addPad(11, "Third pad", nullptr), 1);
}

// An on-screen button at a known place of the reference frame.
class TouchButton : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* canvas = engine.scene().createObject("Controls");
        canvas->setTag(Ui::kPanelTag);
        GameObject* b = engine.scene().createObject("PunchButton", canvas);
        auto* img = b->addComponent<Image>();
        img->rect = {{0.f, 0.f}, {0.f, 0.f}, {100.f, 500.f}, {200.f, 600.f}};  // x 100..200, y 500..600
        button = b->addComponent<AxisTouchButton>();
        button->axisName = "HighPunch2";
        button->axisValue = 0.75f;
        engine.frame(1.f / 60.f);
        bridge.setWindowSize(640, 360);  // half the reference size: touches scale down
    }
    // Finger position in the window's 0..1 coordinates for a reference pixel.
    static float fx(float refX) { return refX / 1280.f; }
    static float fy(float refY) { return refY / 720.f; }

    Engine engine{EngineConfig{1, VK_SOURCE_DIR "/data", false}};
    sdl::InputBridge bridge{engine};
    AxisTouchButton* button = nullptr;
};

TEST_F(TouchButton, PressSetsTheValueAtOnceReleaseAndSlideOffSetZero) {
    Input& in = engine.input();
    ASSERT_TRUE(in.virtualAxisExists("HighPunch2"));
    EXPECT_FLOAT_EQ(in.virtualAxis("HighPunch2"), 0.f);

    bridge.handle(finger(SDL_FINGERDOWN, 5, fx(150), fy(550)));
    EXPECT_FLOAT_EQ(in.virtualAxis("HighPunch2"), 0.75f);  // no frame needed, no ramp
    bridge.handle(finger(SDL_FINGERMOTION, 5, fx(160), fy(560)));
    EXPECT_FLOAT_EQ(in.virtualAxis("HighPunch2"), 0.75f);  // moving on the button keeps it held
    bridge.handle(finger(SDL_FINGERUP, 5, fx(160), fy(560)));
    EXPECT_FLOAT_EQ(in.virtualAxis("HighPunch2"), 0.f);

    bridge.handle(finger(SDL_FINGERDOWN, 6, fx(120), fy(520)));
    EXPECT_FLOAT_EQ(in.virtualAxis("HighPunch2"), 0.75f);
    bridge.handle(finger(SDL_FINGERMOTION, 6, fx(400), fy(300)));  // slid off
    EXPECT_FLOAT_EQ(in.virtualAxis("HighPunch2"), 0.f);
    bridge.handle(finger(SDL_FINGERUP, 6, fx(400), fy(300)));
    EXPECT_FLOAT_EQ(in.virtualAxis("HighPunch2"), 0.f);

    // A touch elsewhere leaves the axis alone; the mouse drives the button too.
    bridge.handle(finger(SDL_FINGERDOWN, 7, fx(600), fy(100)));
    EXPECT_FLOAT_EQ(in.virtualAxis("HighPunch2"), 0.f);
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.x = 75;  // window pixels: reference 150, 550
    m.button.y = 275;
    bridge.handle(m);
    EXPECT_FLOAT_EQ(in.virtualAxis("HighPunch2"), 0.75f);
    m.type = SDL_MOUSEBUTTONUP;
    bridge.handle(m);
    EXPECT_FLOAT_EQ(in.virtualAxis("HighPunch2"), 0.f);
}

TEST_F(TouchButton, AHeldPressStaysAndDisablingRemovesTheAxis) {
    bridge.handle(finger(SDL_FINGERDOWN, 1, fx(150), fy(550)));
    engine.frame(1.f / 60.f);
    EXPECT_FLOAT_EQ(engine.input().virtualAxis("HighPunch2"), 0.75f);  // stays while held
    button->setEnabled(false);
    EXPECT_FALSE(engine.input().virtualAxisExists("HighPunch2"));
    button->setEnabled(true);
    EXPECT_TRUE(engine.input().virtualAxisExists("HighPunch2"));
    EXPECT_EQ(button->m_Axis, "HighPunch2");
}

TEST_F(TouchButton, ARemoteButtonHandsItsPressToTheLinkObject) {
    button->isClient = true;
    button->clientNetworkComponent = nullptr;
    bridge.handle(finger(SDL_FINGERDOWN, 1, fx(150), fy(550)));
    // No link object: nothing reaches the local axis, and the log says why.
    EXPECT_FLOAT_EQ(engine.input().virtualAxis("HighPunch2"), 0.f);
    EXPECT_TRUE(engine.log().contains("no clientNetworkComponent"));
    EXPECT_EQ(AxisTouchButton::remotePressText("HighPunch2", 0.75f), "HighPunch2\t0.75");
}

}  // namespace
}  // namespace vk

namespace vk {
namespace {

// The fight's touch pad follows what the player last used: a finger on the
// screen is touch; the mouse (and the mouse events SDL makes up from a
// finger) is not, nor is a key or a pad.
TEST_F(InputMapping, TheLastInputSourceTellsTouchFromMouseKeysAndPads) {
    Input& in = engine.input();
    EXPECT_EQ(in.lastSource(), InputSource::None);
    bridge.handle(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    EXPECT_EQ(in.lastSource(), InputSource::Touch);
    SDL_Event fromFinger{};
    fromFinger.type = SDL_MOUSEBUTTONDOWN;
    fromFinger.button.which = SDL_TOUCH_MOUSEID;
    fromFinger.button.button = SDL_BUTTON_LEFT;
    bridge.handle(fromFinger);
    EXPECT_EQ(in.lastSource(), InputSource::Touch) << "SDL's mouse copy of a touch";
    bridge.handle(finger(SDL_FINGERUP, 3, 0.5f, 0.5f));
    bridge.handle(keyEvent(SDLK_a, true));
    EXPECT_EQ(in.lastSource(), InputSource::Keys);
    SDL_Event click = fromFinger;
    click.button.which = 0;
    bridge.handle(click);
    EXPECT_EQ(in.lastSource(), InputSource::Mouse);
    bridge.addPad(7, "Pad", nullptr);
    bridge.handle(padButton(7, "a", true));
    EXPECT_EQ(in.lastSource(), InputSource::Pad);
}

}  // namespace
}  // namespace vk

namespace vk {
namespace {

// The window moves from the menus' engine to a replay viewer's and back
// (Watch, then Leave). What was held when it moved is let go where it was
// held: the menus must not keep the Enter that opened the viewer (its
// release went to the viewer), or the held press repeats there and opens the
// replay again; nor may a pad button, a mouse press or a finger cross.
TEST_F(TouchButton, NoHeldPressCrossesWhenTheWindowMovesToAnotherEngine) {
    EXPECT_EQ(bridge.addPad(3, "Pad", nullptr), 0);
    bridge.handle(keyEvent(SDLK_RETURN, true));
    bridge.handle(padButton(3, "a", true));
    bridge.handle(finger(SDL_FINGERDOWN, 1, fx(150), fy(550)));
    engine.frame(1.f / 60.f);
    ASSERT_GT(engine.input().getAxis("Submit"), 0.f);
    ASSERT_FLOAT_EQ(engine.input().virtualAxis("HighPunch2"), 0.75f);

    Engine viewer{EngineConfig{2, VK_SOURCE_DIR "/data", false}};
    bridge.attach(viewer);
    bridge.handle(keyEvent(SDLK_RETURN, false));
    bridge.handle(padButton(3, "a", false));
    bridge.handle(finger(SDL_FINGERUP, 1, fx(150), fy(550)));
    bridge.handle(keyEvent(SDLK_ESCAPE, true));  // leave the viewer...
    viewer.frame(1.f / 60.f);
    EXPECT_TRUE(viewer.input().getKeyDown("escape"));
    EXPECT_FALSE(viewer.input().getKey("return")) << "the viewer never saw Enter go down";
    bridge.attach(engine);
    bridge.handle(keyEvent(SDLK_ESCAPE, false));  // ...whose release comes back here

    for (int frame = 0; frame < 3; ++frame) {
        engine.frame(1.f / 60.f);
        EXPECT_FALSE(engine.input().getKey("return"));
        EXPECT_FLOAT_EQ(engine.input().getAxis("Submit"), 0.f);
        EXPECT_FALSE(engine.input().anyKeyDown()) << "no press crossed back with the window";
    }
    EXPECT_FLOAT_EQ(engine.input().virtualAxis("HighPunch2"), 0.f) << "the finger was let go";
    bridge.handle(keyEvent(SDLK_RETURN, true));
    engine.frame(1.f / 60.f);
    EXPECT_TRUE(engine.input().getButtonDown("Submit")) << "a fresh press counts as ever";
}

}  // namespace
}  // namespace vk
