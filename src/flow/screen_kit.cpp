/*
 * Builds the widgets of the game's screens in code. Images, panels, texts and buttons are passed
 * on to the shared Ui builder, while sliders, dropdowns and input fields are made here as a new
 * scene object with one component. The layout helpers work out rectangles and then call those same
 * methods, so a change to text or button reaches titles, line blocks, columns and rows too.
 */
#include "flow/screen_kit.h"

#include "platform/scene.h"

namespace vk::kit {

// The root image has no parent and fills its whole area; order is set on that image.
GameObject* Kit::screen(const std::string& name, Color backdrop, int order) {
    Image* img = ui_.image(name, nullptr, fill(), backdrop);
    img->order = order;
    GameObject* o = img->gameObject();
    o->setTag(Ui::kPanelTag);
    return hidden(o);
}

GameObject* Kit::panel(const std::string& name, GameObject* parent, UiRect rect, Color color) {
    return ui_.panel(name, parent, rect, color);
}

Text* Kit::text(const std::string& name, GameObject* parent, UiRect rect, const std::string& words, float size,
                Color color, TextAlign align) {
    return ui_.text(name, parent, rect, words, size, color, align);
}

void Kit::lines(const std::string& name, GameObject* parent, UiRect area, const std::vector<std::string>& words,
                float size, Color color, TextAlign align) {
    GameObject* box = panel(name, parent, area, {0.f, 0.f, 0.f, 0.f});
    const float h = size * 1.45f;
    for (size_t i = 0; i < words.size(); ++i) {
        UiRect r;
        r.anchorMin = {0.f, 0.f};
        r.anchorMax = {1.f, 0.f};
        r.offsetMin = {0.f, h * static_cast<float>(i)};
        r.offsetMax = {0.f, h * static_cast<float>(i + 1)};
        text(name + std::to_string(i), box, r, words[i], size, color, align);
    }
}

Text* Kit::title(GameObject* screen, const std::string& words) {
    // The object's name comes from the screen's, so a screen called "Menu" gets "MenuTitle";
    // renaming the screen renames its title object.
    return text(screen->name() + "Title", screen, at({0.5f, 0.f}, {1000.f, 70.f}, {0.f, 60.f}), words, 48.f, kTitle);
}

Image* Kit::image(const std::string& name, GameObject* parent, UiRect rect, Color color) {
    return ui_.image(name, parent, rect, color);
}

Button* Kit::button(const std::string& name, GameObject* parent, UiRect rect, const std::string& label,
                    GameObject* target, const std::string& op, OpArg arg) {
    return ui_.button(name, parent, rect, label, target, op, std::move(arg));
}

std::vector<Button*> Kit::column(GameObject* parent, float x, float top, const std::vector<Entry>& entries, Vec2 size,
                                 float gap) {
    std::vector<Button*> out;
    // y is the centre of a button, hence the half height added to top. With top 100, height 60 and
    // gap 10, the centres fall at 130, 200 and 270. The result keeps the order of the entries, so
    // callers can match buttons by index.
    float y = top + size.y * 0.5f;
    for (const Entry& e : entries) {
        out.push_back(button(e.name, parent, at({x, 0.f}, size, {0.f, y}), e.label, e.target, e.op, e.arg));
        y += size.y + gap;
    }
    return out;
}

// Sets only the place and the operation; the caller sets the starting value through the returned
// pointer.
Slider* Kit::slider(const std::string& name, GameObject* parent, UiRect rect, GameObject* target, const std::string& op) {
    GameObject* o = scene().createObject(name, parent);
    auto* s = o->addComponent<Slider>();
    s->rect = rect;
    s->bind(target, op);
    return s;
}

Dropdown* Kit::dropdown(const std::string& name, GameObject* parent, UiRect rect, std::vector<std::string> options,
                        GameObject* target, const std::string& op) {
    GameObject* o = scene().createObject(name, parent);
    auto* d = o->addComponent<Dropdown>();
    d->rect = rect;
    d->options = std::move(options);
    d->bind(target, op);
    return d;
}

// Unlike the slider and dropdown, no operation is bound: the typed text is read from the returned
// component when it is needed.
InputField* Kit::field(const std::string& name, GameObject* parent, UiRect rect, const std::string& placeholder,
                       int limit) {
    GameObject* o = scene().createObject(name, parent);
    auto* f = o->addComponent<InputField>();
    f->rect = rect;
    f->placeholder = placeholder;
    f->characterLimit = limit;
    return f;
}

// Creates only the label and returns the rectangle for the control, which the caller then builds
// there. Around the middle of the parent the label spans -320 to -20 and the control 20 to 320,
// leaving a gap of 40.
UiRect Kit::row(GameObject* parent, const std::string& name, const std::string& label, float y) {
    text(name + "Label", parent, at({0.5f, 0.f}, {300.f, 44.f}, {-170.f, y}), label, 26.f, kText, TextAlign::Left);
    return at({0.5f, 0.f}, {300.f, 44.f}, {170.f, y});
}

}  // namespace vk::kit
