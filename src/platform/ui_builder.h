#pragma once
// Short ways to make the widgets of a screen: anchored rectangles, and the
// panel, label, bar and button every screen builder needs, each made the one
// way so that two screens asking for the same thing get the same widget.
// The looks are the widgets' own (white text, centred); the menus wrap this
// with their colours (flow/screen_kit.h). Rectangles are in the 1280x720
// reference frame, y downwards.
#include <string>

#include "platform/math.h"
#include "platform/ui.h"

namespace vk {

class Scene;
class GameObject;

// A box of `size` whose centre sits at `offset` from the anchor point of the parent.
UiRect rectAt(Vec2 anchor, Vec2 size, Vec2 offset = {0.f, 0.f});
// The whole parent, inset by `margin` on every side.
UiRect fillRect(float margin = 0.f);

// Switches a part off as it is made (a banner or box the game shows when its
// moment comes) and hands it back.
GameObject* hidden(GameObject* o);
template <class W>
W* hidden(W* widget) {
    hidden(widget->gameObject());
    return widget;
}

class UiBuilder {
public:
    explicit UiBuilder(Scene& scene) : s_(scene) {}
    Scene& scene() const { return s_; }

    // An object with a plain Image that lets pointer events through: a box,
    // a backing, a window.
    Image* image(const std::string& name, GameObject* parent, UiRect rect, Color color);
    GameObject* panel(const std::string& name, GameObject* parent, UiRect rect, Color color);
    // A one-line label; pointer events go through it to what lies below.
    Text* text(const std::string& name, GameObject* parent, UiRect rect, const std::string& words, float size,
               Color color = {1.f, 1.f, 1.f, 1.f}, TextAlign align = TextAlign::Center);
    // A fill bar (health, rush) over a backing "<name>Back" made just before
    // it, so that the backing shows where the bar has emptied. Returns the
    // bar's image, whose fill amount the game moves.
    Image* bar(const std::string& name, GameObject* parent, UiRect rect, Color color,
               Color back = {0.f, 0.f, 0.f, 0.6f});
    // A button that calls `op` on `target` (with `arg`) when clicked; with no
    // target or no operation it is left unbound.
    Button* button(const std::string& name, GameObject* parent, UiRect rect, const std::string& label,
                   GameObject* target = nullptr, const std::string& op = {}, OpArg arg = {});

private:
    Scene& s_;
};

}  // namespace vk
