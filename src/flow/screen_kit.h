#pragma once
// The menus' widget kit: one look for every menu (colours, button sizes,
// titles) over the engine's UiBuilder, which makes the widgets themselves.
// Rectangles are in the 1280x720 reference frame, y downwards.
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/ui.h"
#include "platform/ui_builder.h"

namespace vk {

class Scene;
class GameObject;

namespace kit {

// The engine's rectangles under the short names the screen builders use.
inline UiRect at(Vec2 anchor, Vec2 size, Vec2 offset = {0.f, 0.f}) { return rectAt(anchor, size, offset); }
inline UiRect fill(float margin = 0.f) { return fillRect(margin); }

// The menus' look.
inline constexpr Color kScrim{0.02f, 0.03f, 0.06f, 0.55f};   // over the 3D backdrop
inline constexpr Color kPanel{0.06f, 0.08f, 0.13f, 0.92f};   // boxes and windows
inline constexpr Color kTitle{1.f, 0.82f, 0.3f, 1.f};
inline constexpr Color kText{0.92f, 0.94f, 1.f, 1.f};
inline constexpr Color kMuted{0.65f, 0.7f, 0.8f, 1.f};
inline constexpr Color kWarn{1.f, 0.45f, 0.35f, 1.f};
inline constexpr Vec2 kButton{320.f, 56.f};

class Kit {
public:
    explicit Kit(Scene& scene) : ui_(scene) {}
    Scene& scene() const { return ui_.scene(); }

    // A screen: a root panel over the whole window, tagged "Canvas" so the
    // pad navigation finds its controls, hidden until the flow shows it.
    // `order` puts it above screens made earlier (modal windows).
    GameObject* screen(const std::string& name, Color backdrop = {0.f, 0.f, 0.f, 0.f}, int order = 0);
    // A plain panel (no pointer events).
    GameObject* panel(const std::string& name, GameObject* parent, UiRect rect, Color color = kPanel);
    Text* text(const std::string& name, GameObject* parent, UiRect rect, const std::string& words, float size,
               Color color = kText, TextAlign align = TextAlign::Center);
    // Lines of text one under the other (a label draws one line), from the
    // top of the parent's rectangle `area`.
    void lines(const std::string& name, GameObject* parent, UiRect area, const std::vector<std::string>& words,
               float size, Color color = kText, TextAlign align = TextAlign::Left);
    // The screen's heading, along its top.
    Text* title(GameObject* screen, const std::string& words);
    Image* image(const std::string& name, GameObject* parent, UiRect rect, Color color);
    // A button that calls `op` on `target` (with `arg`) when clicked.
    Button* button(const std::string& name, GameObject* parent, UiRect rect, const std::string& label,
                   GameObject* target, const std::string& op, OpArg arg = {});
    // A column of buttons from `top` down, centred on `x` of the parent's width (0..1).
    struct Entry {
        std::string name, label;
        GameObject* target;
        std::string op;
        OpArg arg;
    };
    std::vector<Button*> column(GameObject* parent, float x, float top, const std::vector<Entry>& entries,
                                Vec2 size = kButton, float gap = 14.f);
    Slider* slider(const std::string& name, GameObject* parent, UiRect rect, GameObject* target, const std::string& op);
    Dropdown* dropdown(const std::string& name, GameObject* parent, UiRect rect, std::vector<std::string> options,
                       GameObject* target, const std::string& op);
    InputField* field(const std::string& name, GameObject* parent, UiRect rect, const std::string& placeholder,
                      int limit);
    // A labelled row of the settings: the label on the left, the control's
    // rectangle (returned) on the right.
    UiRect row(GameObject* parent, const std::string& name, const std::string& label, float y);

private:
    UiBuilder ui_;
};

}  // namespace kit
}  // namespace vk
