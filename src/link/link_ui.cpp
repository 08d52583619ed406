/*
 * Builds the small widgets of the link screens: each builder makes a new child object under the
 * given parent, adds one component and fills in its fields, with its rectangle usually coming from
 * at or fill.
 */
#include "link/link_ui.h"

#include "platform/scene.h"

namespace vk::linkui {

// Anchoring both corners to one point keeps the size fixed however the parent is sized. A 200 by
// 100 size at offset (0, 50) gives offsetMin (-100, 0) and offsetMax (100, 100).
UiRect at(Vec2 anchor, Vec2 size, Vec2 offset) {
    UiRect r;
    r.anchorMin = r.anchorMax = anchor;
    r.offsetMin = offset - size * 0.5f;
    r.offsetMax = offset + size * 0.5f;
    return r;
}

UiRect fill() {
    UiRect r;
    r.anchorMin = {0.f, 0.f};
    r.anchorMax = {1.f, 1.f};
    r.offsetMin = r.offsetMax = {0.f, 0.f};
    return r;
}

GameObject* panel(Scene& s, const std::string& name, GameObject* parent, UiRect rect, Color color) {
    GameObject* o = s.createObject(name, parent);
    auto* img = o->addComponent<Image>();
    img->rect = rect;
    img->color = color;
    img->raycastTarget = false;
    return o;
}

Text* text(Scene& s, const std::string& name, GameObject* parent, UiRect rect, const std::string& words, float size,
           Color color) {
    GameObject* o = s.createObject(name, parent);
    auto* t = o->addComponent<Text>();
    t->rect = rect;
    t->text = words;
    t->fontSize = size;
    t->color = color;
    t->raycastTarget = false;
    return t;
}

Button* button(Scene& s, const std::string& name, GameObject* parent, UiRect rect, const std::string& label,
               GameObject* target, const std::string& op, OpArg arg) {
    GameObject* o = s.createObject(name, parent);
    auto* b = o->addComponent<Button>();
    b->rect = rect;
    b->label = label;
    // With no target the button is left unbound, for the caller to bind through the returned
    // pointer.
    if (target) b->bind(target, op, std::move(arg));
    return b;
}

}  // namespace vk::linkui
