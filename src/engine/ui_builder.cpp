/*
 * Creates UI objects under a given parent: two helpers work out rectangles, and each builder
 * method fills in a widget component on a new scene object. Panels and bars go through the image
 * method, so they share its setup. Images and texts are made with raycastTarget off, while the
 * button method leaves that flag alone.
 */
#include "platform/ui_builder.h"

#include "platform/object.h"
#include "platform/scene.h"

namespace vk {

// Both anchors meet in one point, so offset places the centre: size {100, 40} with offset {0, 10}
// gives corners {-50, -10} and {50, 30} from the anchor.
UiRect rectAt(Vec2 anchor, Vec2 size, Vec2 offset) {
    UiRect r;
    r.anchorMin = r.anchorMax = anchor;
    r.offsetMin = offset - size * 0.5f;
    r.offsetMax = offset + size * 0.5f;
    return r;
}

UiRect fillRect(float margin) {
    UiRect r;
    r.anchorMin = {0.f, 0.f};
    r.anchorMax = {1.f, 1.f};
    r.offsetMin = {margin, margin};
    // Negative, because this corner is measured from the parent's far corner and must move inward.
    r.offsetMax = {-margin, -margin};
    return r;
}

GameObject* hidden(GameObject* o) {
    o->setActive(false);
    return o;
}

Image* UiBuilder::image(const std::string& name, GameObject* parent, UiRect rect, Color color) {
    GameObject* o = s_.createObject(name, parent);
    auto* img = o->addComponent<Image>();
    img->rect = rect;
    img->color = color;
    img->raycastTarget = false;
    return img;
}

GameObject* UiBuilder::panel(const std::string& name, GameObject* parent, UiRect rect, Color color) {
    return image(name, parent, rect, color)->gameObject();
}

Text* UiBuilder::text(const std::string& name, GameObject* parent, UiRect rect, const std::string& words, float size,
                      Color color, TextAlign align) {
    GameObject* o = s_.createObject(name, parent);
    auto* t = o->addComponent<Text>();
    t->rect = rect;
    t->text = words;
    t->fontSize = size;
    t->color = color;
    t->align = align;
    t->raycastTarget = false;
    return t;
}

Image* UiBuilder::bar(const std::string& name, GameObject* parent, UiRect rect, Color color, Color back) {
    // Made before the front piece and not returned, so the caller gets only the coloured bar.
    image(name + "Back", parent, rect, back);
    return image(name, parent, rect, color);
}

Button* UiBuilder::button(const std::string& name, GameObject* parent, UiRect rect, const std::string& label,
                          GameObject* target, const std::string& op, OpArg arg) {
    GameObject* o = s_.createObject(name, parent);
    auto* b = o->addComponent<Button>();
    b->rect = rect;
    b->label = label;
    // Without a target or an op name the button stays unbound.
    if (target && !op.empty()) b->bind(target, op, std::move(arg));
    return b;
}

}  // namespace vk
