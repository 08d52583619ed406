// The start-up player check's two boxes: the alias box, which asks for the
// name other players will see (typed on the keyboard, or on its own keys
// with a pad or the mouse), and the box that says the registration failed
// (try again, or play offline). Each is a window over the menus; the
// check shows and hides the boxes, PlayerCheckBox keeps their windows off
// the title and the fights.
#include "camera/camera_control.h"
#include "flow/enter_text_field.h"
#include "online/online_screens.h"
#include "match/game_controller.h"
#include "online/player_check_box.h"
#include "platform/scene.h"

namespace vk::screens {

namespace {

// Above every menu screen and the pause menu, below nothing: the windows
// only come up over menus.
constexpr int kBoxOrder = 70;
// Aliases longer than this do not fit the list's column.
constexpr int kAliasLimit = 16;

// The box's object (shown and hidden by the check) and its window under a
// scrim that keeps presses from the screen behind.
GameObject* box(GameScene& g, const std::string& name, Vec2 size, GameObject*& window) {
    kit::Kit& k = g.kit;
    GameObject* root = k.screen(name, {0.f, 0.f, 0.f, 0.f}, kBoxOrder);
    GameObject* scrim = k.panel(name + "Scrim", root, kit::fill(), {0.f, 0.f, 0.f, 0.6f});
    scrim->getComponent<Image>()->raycastTarget = true;
    window = k.panel(name + "Window", scrim, kit::at({0.5f, 0.5f}, size), kit::kPanel);
    window->getComponent<Image>()->raycastTarget = true;
    auto* hold = root->addComponent<PlayerCheckBox>();
    hold->gc = g.gc;
    hold->window = scrim;
    return root;
}

void keyboard(GameScene& g, GameObject* window, InputField* field, float top) {
    kit::Kit& k = g.kit;
    const char* rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const float w = 56.f, h = 46.f, gap = 8.f;
    float y = top;
    for (const char* keys : rows) {
        const std::string line = keys;
        const bool last = line == rows[3];
        // The last row carries the delete key, twice as wide.
        const float rowW = static_cast<float>(line.size()) * (w + gap) - gap + (last ? 2.f * w + gap : 0.f);
        float x = -rowW * 0.5f + w * 0.5f;
        auto key = [&](const std::string& text, const std::string& label, float width) {
            Button* b = k.button("AliasKey" + label, window, kit::at({0.5f, 0.f}, {width, h}, {x + (width - w) * 0.5f, y}),
                                 label, nullptr, {});
            auto* typer = b->gameObject()->addComponent<EnterTextField>();
            typer->inputBox = field;
            b->bind(b->gameObject(), "appendCharacter", text);
            x += width + gap;
        };
        for (char c : line) key(std::string(1, c), std::string(1, c), w);
        if (last) key("Del", "Del", 2.f * w);
        y += h + gap;
    }
}

}  // namespace

void buildAliasBox(GameScene& g) {
    kit::Kit& k = g.kit;
    CameraControl* cc = g.camera;
    GameObject* cam = cc->gameObject();

    GameObject* window = nullptr;
    GameObject* aliasBox = box(g, "AliasBox", {760.f, 474.f}, window);
    k.text("AliasTitle", window, kit::at({0.5f, 0.f}, {720.f, 44.f}, {0.f, 36.f}), "YOUR ONLINE NAME", 32.f,
           kit::kTitle);
    k.text("AliasNote", window, kit::at({0.5f, 0.f}, {720.f, 28.f}, {0.f, 76.f}),
           "Other players see it beside your fighter. Online play also works without one.", 18.f, kit::kMuted);
    InputField* field = k.field("AliasField", window, kit::at({0.5f, 0.f}, {440.f, 52.f}, {0.f, 128.f}),
                                "Type your name", kAliasLimit);
    // Enter in the field sends it, like the OK button.
    field->bind(cam, "checkOnlinePlayerStatus");
    cc->alias = field;
    aliasBox->getComponent<PlayerCheckBox>()->field = field;
    // OK and Not now come before the keys: the first a pad reaches.
    k.button("AliasOk", window, kit::at({0.5f, 0.f}, {200.f, 48.f}, {-110.f, 192.f}), "OK", cam,
             "checkOnlinePlayerStatus");
    k.button("AliasNotNow", window, kit::at({0.5f, 0.f}, {200.f, 48.f}, {110.f, 192.f}), "Not now", cam,
             "playOffline");
    keyboard(g, window, field, 258.f);
    cc->aliasBox = aliasBox;

    GameObject* errWindow = nullptr;
    GameObject* errorBox = box(g, "ErrorConnectionBox", {640.f, 250.f}, errWindow);
    k.text("ErrorConnectionTitle", errWindow, kit::at({0.5f, 0.f}, {600.f, 40.f}, {0.f, 38.f}), "NOT REGISTERED",
           30.f, kit::kWarn);
    k.text("ErrorConnectionText", errWindow, kit::at({0.5f, 0.f}, {600.f, 30.f}, {0.f, 86.f}),
           "Your online name could not be registered:", 22.f);
    k.text("ErrorConnectionText2", errWindow, kit::at({0.5f, 0.f}, {600.f, 30.f}, {0.f, 116.f}),
           "the registry did not answer, or turned the name down.", 22.f, kit::kMuted);
    k.button("ErrorConnectionRetry", errWindow, kit::at({0.5f, 1.f}, {180.f, 50.f}, {-200.f, -45.f}), "Try again", cam,
             "checkOnlinePlayerStatus");
    // A name the registry turned down comes back the same on a retry.
    k.button("ErrorConnectionRename", errWindow, kit::at({0.5f, 1.f}, {180.f, 50.f}, {0.f, -45.f}), "Change name", cam,
             "offerRegistration");
    k.button("ErrorConnectionOffline", errWindow, kit::at({0.5f, 1.f}, {180.f, 50.f}, {200.f, -45.f}), "Play offline",
             cam, "playOffline");
    cc->errorConnectionBox = errorBox;
}

}  // namespace vk::screens
