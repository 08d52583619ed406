/*
 * Gives widgets their behaviour: value changes and clicks go out as messages to bound objects,
 * rich labels are split into styled runs, and pointer, keyboard and pad input becomes widget
 * state. Widgets join one shared list when attached and leave it when detached. Rectangles are
 * worked out on demand from the nearest ancestor widget, and one back-to-front order serves both
 * drawing and hit tests, so the topmost widget gets the pointer. State for a pointer is kept by id
 * from press to release; since handlers run in the middle of these steps, state is updated before
 * they are called.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/text.h"

namespace vk {

// --- Widgets -------------------------------------------------------------------

void Widget::attached() { engine().ui().add(this); }
// The list holds plain pointers, so a widget has to leave it here before it goes away.
void Widget::detached() { engine().ui().remove(this); }

// Selection belongs to the object, so several widgets on one object are all selected together.
bool Widget::isSelected() const {
    GameObject* o = gameObject();
    return o && engine().ui().currentSelected() == o;
}

// Shows the visitor the object references held by the bindings: the receivers, and arguments that
// are objects themselves.
void Widget::visitRefs(RefVisitor& v) {
    for (auto& b : bindings_) {
        v(b.target);
        if (auto* r = std::get_if<ObjRef>(&b.arg.value)) v(*r);
    }
}

// Bindings add up: binding the same call twice sends it twice.
void Widget::bind(GameObject* target, std::string op, OpArg arg) {
    bindings_.push_back(UiBinding{ObjRef(target), std::move(op), std::move(arg)});
}

// Sends the bound calls in the order they were bound. A value passed in replaces the bound
// argument, so a slider moved to 0.5 sends 0.5 whatever was bound; an empty value, as from a
// button, lets the bound argument through.
void Widget::fire(const OpArg& value) const {
    // A handler may rebind or destroy this widget: run over a copy.
    const auto list = bindings_;
    // Taken before the loop, because the widget may be gone by the time a later binding has to be
    // logged.
    const std::string self = gameObject() ? gameObject()->name() : std::string("?");
    for (auto& b : list) {
        // Resolved at its turn; a binding with no object behind it is logged and skipped, and the
        // rest still run.
        GameObject* target = b.target.get();
        if (!target) {
            engine().log().line("missing receiver: the control \"" + self + "\" calls \"" + b.op +
                                "\" on an object that does not exist");
            continue;
        }
        target->sendMessage(b.op, value.empty() ? b.arg : value);
    }
}

// Shared by pointer release and the "Submit" button, so the checks for a disabled or hidden button
// sit here and cover both.
void Button::click() {
    GameObject* o = gameObject();
    if (!interactable || !o || !o->activeInHierarchy()) return;
    fire(OpArg{});
}

// The order of the tests is the priority: disabled hides pressed, and pressed hides selected.
Color Button::currentColor() const {
    if (!interactable) return disabledColor;
    if (pressed) return pressedColor;
    if (isSelected()) return selectedColor;
    return normalColor;
}

// The limits may be given in either order. The comparison comes after clamping, so on a 0 to 1
// slider already at 1, setting 5 sends nothing; a handler that sets the same value again also ends
// here instead of looping.
void Slider::setValue(float v) {
    // NaN would pass through the clamp and differ from the held value, so it would be stored and
    // sent.
    if (std::isnan(v)) return;
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (v == value_) return;
    value_ = v;
    fire(OpArg(value_));
}

// Same range rule as setValue, but the bound objects are not told.
void Slider::setValueWithoutNotify(float v) {
    if (std::isnan(v)) return;
    value_ = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

namespace {
// An empty list gives 0, as clamping to an upper bound of -1 would be undefined. With three
// options, 7 becomes 2 and -4 becomes 0.
int clampIndex(int index, size_t count) {
    if (count == 0) return 0;
    return std::clamp(index, 0, static_cast<int>(count) - 1);
}
}  // namespace

// Compares after clamping, so an index out of range that lands on the current row sends nothing.
void Dropdown::setValue(int index) {
    index = clampIndex(index, options.size());
    if (index == value_) return;
    value_ = index;
    fire(OpArg(value_));
}

void Dropdown::setValueWithoutNotify(int index) { value_ = clampIndex(index, options.size()); }

// The limit counts characters, not bytes, so a two-byte letter uses up one place. Control
// characters are dropped without counting.
void InputField::typeText(const std::string& utf8) {
    if (!interactable) return;
    size_t count = utf8Count(text);
    for (size_t i = 0; i < utf8.size();) {
        size_t n = utf8Length(utf8, i);
        // A length of 0 means no character could be read at this byte; stepping over it keeps the
        // loop moving.
        if (n == 0) {
            ++i;
            continue;
        }
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Tested on one-byte characters alone, so line breaks, tabs and delete are dropped while
        // longer sequences are left whole.
        const bool control = n == 1 && (c < 0x20 || c == 0x7F);
        if (!control) {
            // A limit of 0 or less means no limit. Text already over the limit is kept, but
            // nothing is added to it.
            if (characterLimit > 0 && static_cast<int>(count) >= characterLimit) break;
            text.append(utf8, i, n);
            ++count;
        }
        i += n;
    }
}

void InputField::backspace() {
    if (!interactable || text.empty()) return;
    // Erases from the start of the last character to the end, so a character of several bytes goes
    // in one piece.
    text.erase(utf8LastStart(text));
}

void InputField::submit() {
    if (!interactable) return;
    fire(OpArg(text));
}

// --- Rich text -------------------------------------------------------------------

namespace {
// Accepts a lower-case name, #RRGGBB or #RRGGBBAA, with or without one pair of matching quotes. On
// failure `out` is left as it was, and the caller then shows the tag as plain text.
bool parseColor(std::string v, Color& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    struct Named {
        const char* name;
        Color c;
    };
    static const Named named[] = {
        {"white", {1, 1, 1, 1}},       {"black", {0, 0, 0, 1}},         {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},    {"lime", {0, 1, 0, 1}},          {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.65f, 0, 1}}, {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},     {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}},
    };
    for (auto& n : named)
        if (v == n.name) return out = n.c, true;
    if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return false;
    float ch[4] = {0, 0, 0, 1};
    // Pair k sits at positions 1+2k and 2+2k. "#FF8000" gives 255, 128 and 0, so 1, about 0.5 and
    // 0, and alpha keeps its preset 1; the nine-character form fills alpha as a fourth pair.
    for (size_t k = 0; k * 2 + 1 < v.size(); ++k) {
        int value = 0;
        for (size_t d = 1 + k * 2; d < 3 + k * 2; ++d) {
            char c = v[d];
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return false;
            value = value * 16 + digit;
        }
        ch[k] = static_cast<float>(value) / 255.f;
    }
    out = Color{ch[0], ch[1], ch[2], ch[3]};
    return true;
}

// Reads a plain number or a percentage of `base`: with a base of 40, "50%" gives 20 and "18" gives
// 18, while "18px" is refused for what follows the number.
bool parseSize(const std::string& v, float base, float& out) {
    if (v.empty()) return false;
    size_t used = 0;
    float f = 0;
    // std::stof throws both when there is no number and when it is out of range; either way this
    // is not a size.
    try {
        f = std::stof(v, &used);
    } catch (...) {
        return false;
    }
    std::string rest = v.substr(used);
    if (rest == "%")
        f = base * f / 100.f;
    else if (!rest.empty())
        return false;
    // Written as a negation so that NaN, which std::stof accepts, is refused too; infinity fails
    // the upper bound.
    if (!(f > 0.f) || f > 1000.f) return false;
    out = f;
    return true;
}
}  // namespace

std::vector<TextRun> Text::runs() const {
    if (rich) return richTextRuns(text, color, fontSize);
    TextRun plain;
    plain.text = text;
    plain.color = color;
    plain.size = fontSize;
    return {plain};
}

// Collects text in `pending` and cuts a run wherever a known tag changes the style: "a<b>c</b>"
// gives a plain "a" and a bold "c". Bold and italic are counters, so an inner closing tag does not
// end an outer one; colours and sizes are stacks whose top applies.
std::vector<TextRun> richTextRuns(const std::string& text, Color color, float fontSize) {
    std::vector<TextRun> out;
    int bold = 0, italic = 0;
    std::vector<Color> colors;
    std::vector<float> sizes;
    std::string pending;
    auto current = [&] {
        TextRun r;
        r.bold = bold > 0;
        r.italic = italic > 0;
        r.color = colors.empty() ? color : colors.back();
        r.size = sizes.empty() ? fontSize : sizes.back();
        return r;
    };
    // Has to run before the style changes, since the run takes the style in force at this moment.
    // With no text collected it adds nothing.
    auto flush = [&] {
        if (pending.empty()) return;
        TextRun r = current();
        r.text = std::move(pending);
        // A moved-from string has no promised content, so it is emptied before more text is
        // collected.
        pending.clear();
        out.push_back(std::move(r));
    };
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            size_t close = text.find('>', i + 1);
            if (close != std::string::npos) {
                std::string tag = text.substr(i + 1, close - i - 1);
                std::string name = tag, value;
                if (auto eq = tag.find('='); eq != std::string::npos) {
                    name = tag.substr(0, eq);
                    value = tag.substr(eq + 1);
                }
                bool known = true;
                Color c;
                float sz = 0;
                // Tags must match exactly. A closing tag with nothing open falls through to the
                // unknown case and shows up as text.
                if (tag == "b" || tag == "i") {
                    flush();
                    (tag == "b" ? bold : italic)++;
                } else if ((tag == "/b" && bold > 0) || (tag == "/i" && italic > 0)) {
                    flush();
                    (tag == "/b" ? bold : italic)--;
                } else if (name == "color" && parseColor(value, c)) {
                    flush();
                    colors.push_back(c);
                } else if (tag == "/color" && !colors.empty()) {
                    flush();
                    // A percentage builds on the size now in force: at 40, "50%" gives 20, and
                    // another "50%" inside it gives 10.
                    colors.pop_back();
                } else if (name == "size" && parseSize(value, sizes.empty() ? fontSize : sizes.back(), sz)) {
                    flush();
                    sizes.push_back(sz);
                } else if (tag == "/size" && !sizes.empty()) {
                    flush();
                    sizes.pop_back();
                } else {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Takes one character, not the whole unknown tag, so in "a < b <i>c" the search resumes
        // after the first "<" and still finds the real tag.
        pending += text[i++];
    }
    flush();
    // Empty text, or tags alone, still yields one empty run, so a caller can count on having a
    // first run with a colour and size.
    if (out.empty()) out.push_back(current());
    return out;
}

// The colour has no effect on the text, but the size does: "200%" of 600 passes the limit of 1000,
// so that tag is not recognised and stays in the result.
std::string plainText(const std::string& markup, float fontSize) {
    std::string s;
    for (auto& r : richTextRuns(markup, {}, fontSize)) s += r.text;
    return s;
}

std::string Text::plainText() const { return rich ? vk::plainText(text, fontSize) : text; }

// --- Layout ----------------------------------------------------------------------

void Ui::add(Widget* w) {
    // A null or already listed widget is ignored, so adding twice does no harm.
    if (w && std::find(widgets_.begin(), widgets_.end(), w) == widgets_.end()) widgets_.push_back(w);
}

void Ui::remove(Widget* w) { widgets_.erase(std::remove(widgets_.begin(), widgets_.end(), w), widgets_.end()); }

void Ui::setSelected(GameObject* obj) { selected_ = obj; }

// Each edge is an anchor, as a share of the parent's size, plus an offset. In a parent from x =
// 100 to 500, anchors 0.5 and 1 with offsets 10 and -10 give 310 to 490. Ancestors without a
// widget are skipped, and with none above, the whole reference frame is the parent.
Vec4 Ui::screenRect(const Widget& w) const {
    Vec4 parent{0.f, 0.f, kRefWidth, kRefHeight};
    const GameObject* o = w.gameObject();
    for (GameObject* p = o ? o->parent() : nullptr; p; p = p->parent()) {
        if (auto* pw = p->getComponent<Widget>()) {
            parent = screenRect(*pw);
            break;
        }
    }
    const float pw = parent.z - parent.x, ph = parent.w - parent.y;
    return Vec4(parent.x + w.rect.anchorMin.x * pw + w.rect.offsetMin.x,
                parent.y + w.rect.anchorMin.y * ph + w.rect.offsetMin.y,
                parent.x + w.rect.anchorMax.x * pw + w.rect.offsetMax.x,
                parent.y + w.rect.anchorMax.y * ph + w.rect.offsetMax.y);
}

namespace {
// An object without a widget sorts as 0, level with widgets of order 0.
int orderOf(const GameObject* o) {
    const Widget* w = o->getComponent<Widget>();
    return w ? w->order : 0;
}

// A parent goes in before its children, so children draw over it. An inactive object drops its
// whole subtree.
void collectDrawn(const GameObject* o, std::vector<Widget*>& out) {
    if (!o->activeInHierarchy()) return;
    for (Widget* w : o->getComponents<Widget>()) out.push_back(w);
    auto kids = o->children();
    // The sort has to be stable: siblings of equal order keep the order in which the object lists
    // them.
    std::stable_sort(kids.begin(), kids.end(),
                     [](const GameObject* a, const GameObject* b) { return orderOf(a) < orderOf(b); });
    for (auto* k : kids) collectDrawn(k, out);
}

// Takes the corners in either order and counts the edges as inside, so a point on a shared edge is
// in both rectangles and the first one tested wins.
bool inside(const Vec4& r, Vec2 p) {
    return p.x >= std::min(r.x, r.z) && p.x <= std::max(r.x, r.z) && p.y >= std::min(r.y, r.w) &&
           p.y <= std::max(r.y, r.w);
}

bool isControl(const GameObject* o) {
    return o->getComponent<Button>() || o->getComponent<Slider>() || o->getComponent<Dropdown>() ||
           o->getComponent<InputField>();
}

bool hasEnabledBehaviour(const GameObject* o) {
    for (auto& c : o->components())
        if (c->isBehaviour() && static_cast<const Behaviour*>(c.get())->isActiveAndEnabled()) return true;
    return false;
}

// A null object is allowed, which lets moveOver pass "nothing" on either side. Activity is checked
// just before each call, so a handler can switch off a behaviour that comes later.
void deliver(GameObject* o, void (Behaviour::*event)()) {
    if (!o) return;
    // A handler may add components: call over a copy.
    for (Behaviour* b : o->getComponents<Behaviour>())
        if (b->isActiveAndEnabled()) (b->*event)();
}
}  // namespace

std::vector<Widget*> Ui::drawOrder() const {
    std::vector<Widget*> out;
    if (widgets_.empty()) return out;
    // Roots in creation order, as the scene lists them; sorted like siblings.
    auto roots = engine_.scene().roots();
    std::stable_sort(roots.begin(), roots.end(),
                     [](const GameObject* a, const GameObject* b) { return orderOf(a) < orderOf(b); });
    for (auto* r : roots) collectDrawn(r, out);
    return out;
}

// Walks the draw order backwards, so the first match is the topmost. Widgets that are not raycast
// targets let the pointer through to what lies below.
Widget* Ui::hitTest(Vec2 pos) const {
    auto drawn = drawOrder();
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
        if ((*it)->raycastTarget && inside(screenRect(**it), pos)) return *it;
    return nullptr;
}

// Rows hang below the control, each as tall as it is: for a control from y = 100 to 140, row 0
// spans 140 to 180 and row 2 spans 220 to 260.
Vec4 Ui::optionRect(const Dropdown& d, int index) const {
    Vec4 r = screenRect(d);
    const float h = std::fabs(r.w - r.y);
    const float top = std::max(r.y, r.w) + h * static_cast<float>(index);
    return Vec4(r.x, top, r.z, top + h);
}

// The stored reference and the field's own flag must agree, so clearing either one ends the focus.
InputField* Ui::focusedField() const {
    GameObject* o = focused_.get();
    if (!o || !o->activeInHierarchy()) return nullptr;
    InputField* f = o->getComponent<InputField>();
    return f && f->focused ? f : nullptr;
}

// Passing null just drops the focus; passing the field that already has it leaves it focused.
void Ui::focus(InputField* field) {
    if (InputField* old = focusedField(); old && old != field) old->focused = false;
    focused_.reset();
    if (!field) return;
    field->focused = true;
    focused_ = field->gameObject();
}

// --- Pointer -----------------------------------------------------------------------

Ui::Pointer& Ui::pointer(int id) {
    for (auto& p : pointers_)
        if (p.id == id) return p;
    // A pointer id seen for the first time starts idle, with -1 for no dropdown row.
    pointers_.push_back(Pointer{id, {}, {}, {}, -1});
    return pointers_.back();
}

GameObject* Ui::receiverAt(Vec2 pos) const {
    Widget* w = hitTest(pos);
    if (!w) return nullptr;
    // A control up the tree wins over a behaviour nearer the hit, so a label
    // with a behaviour of its own still lets its button be pressed.
    GameObject* hit = w->gameObject();
    for (GameObject* o = hit; o; o = o->parent())
        if (isControl(o)) return o;
    for (GameObject* o = hit; o; o = o->parent())
        if (hasEnabledBehaviour(o)) return o;
    // With no control or behaviour up the tree the hit object itself is returned, so a plain panel
    // still blocks what lies under it.
    return hit;
}

void Ui::moveOver(Pointer& p, GameObject* now) {
    GameObject* old = p.over.get();
    if (old == now) return;
    // Recorded before the deliveries, after which `p` is not touched again, as a handler may grow
    // the pointer list.
    p.over = now;
    deliver(old, &Behaviour::onPointerExit);
    deliver(now, &Behaviour::onPointerEnter);
}

// Turns the position across the rectangle into a value: on a slider from x = 200 to 400 with range
// 0 to 8, x = 250 is a quarter of the way and gives 2. Positions past the ends are held at the
// ends.
void Ui::dragSlider(GameObject* obj, Vec2 pos) {
    Slider* s = obj ? obj->getComponent<Slider>() : nullptr;
    if (!s || !s->interactable) return;
    Vec4 r = screenRect(*s);
    const float width = r.z - r.x;
    if (width <= 0.f) return;
    s->setValue(s->minValue + clamp01((pos.x - r.x) / width) * (s->maxValue - s->minValue));
}

Dropdown* Ui::openDropdown() const {
    for (Widget* w : widgets_)
        if (auto* d = dynamic_cast<Dropdown*>(w); d && d->expanded && d->gameObject()->activeInHierarchy()) return d;
    return nullptr;
}

int Ui::optionAt(const Dropdown& d, Vec2 pos) const {
    for (size_t i = 0; i < d.options.size(); ++i)
        if (inside(optionRect(d, static_cast<int>(i)), pos)) return static_cast<int>(i);
    return -1;
}

void Ui::pointerDown(int pointerId, Vec2 pos) {
    // Look the pointer up again after every delivery: a handler may press
    // another pointer and grow the list.
    if (Dropdown* d = openDropdown()) {
        // An open list takes the press: a row is chosen on release over it,
        // anywhere else only closes the list.
        int row = optionAt(*d, pos);
        Pointer& p = pointer(pointerId);
        if (row >= 0) {
            // Remembers just the row; pointerUp sets the value if the release is over the same
            // one.
            p.dropdown = d->gameObject();
            p.option = row;
        } else {
            d->expanded = false;
        }
        return;
    }
    GameObject* r = receiverAt(pos);
    // Hover moves before the press is delivered, so a receiver gets its enter event ahead of its
    // down event, even on touch input with no earlier move.
    moveOver(pointer(pointerId), r);
    pointer(pointerId).down = r;
    // Done before the null check below, so a press on empty space also takes the focus from a text
    // field.
    if (InputField* f = focusedField(); f && f->gameObject() != r) {
        f->focused = false;
        focused_.reset();
    }
    if (!r) return;
    deliver(r, &Behaviour::onPointerDown);
    if (auto* b = r->getComponent<Button>(); b && b->interactable) {
        b->pressed = true;
        setSelected(r);
    }
    if (auto* s = r->getComponent<Slider>(); s && s->interactable) {
        setSelected(r);
        dragSlider(r, pos);
    }
    if (auto* d = r->getComponent<Dropdown>(); d && d->interactable) {
        setSelected(r);
        d->expanded = !d->options.empty();
    }
    if (auto* f = r->getComponent<InputField>(); f && f->interactable) {
        setSelected(r);
        f->focused = true;
        focused_ = r;
    }
}

void Ui::pointerMove(int pointerId, Vec2 pos) {
    // A press that began on a row of an open list belongs to that list until release, so nothing
    // beneath it gets hover or drag events.
    if (pointer(pointerId).dropdown) return;
    GameObject* r = receiverAt(pos);
    moveOver(pointer(pointerId), r);
    // The pressed object goes on receiving the drag after the pointer leaves it, so a slider
    // follows a pointer outside its own rectangle.
    if (GameObject* down = pointer(pointerId).down.get()) {
        // The pressed look follows the pointer on and off the button it pressed.
        if (auto* b = down->getComponent<Button>()) b->pressed = b->interactable && r == down;
        dragSlider(down, pos);
    }
}

void Ui::pointerUp(int pointerId, Vec2 pos) {
    Pointer& p = pointer(pointerId);
    if (GameObject* dd = p.dropdown.get()) {
        const int pressedRow = p.option;
        // Cleared before setValue, whose message may run handlers that use the pointers
        // themselves.
        p.dropdown.reset();
        p.option = -1;
        Dropdown* d = dd->getComponent<Dropdown>();
        // Releasing over another row, or off the list, chooses nothing and leaves the list open.
        if (d && d->expanded && d->interactable && optionAt(*d, pos) == pressedRow) {
            d->expanded = false;
            d->setValue(pressedRow);
        }
        return;
    }
    p.dropdown.reset();
    GameObject* r = receiverAt(pos);
    moveOver(p, r);
    // Looked up again, because the enter and exit handlers run by moveOver may have grown the
    // list.
    Pointer& q = pointer(pointerId);
    GameObject* down = q.down.get();
    // Cleared before the handlers run, so that they find this press already over.
    q.down.reset();
    if (!down) return;
    if (auto* b = down->getComponent<Button>()) b->pressed = false;
    deliver(down, &Behaviour::onPointerUp);
    // The up event goes out wherever the release happens, but a click needs the release to be on
    // the object that was pressed; sliding off a button cancels it.
    if (r == down)
        if (auto* b = down->getComponent<Button>()) b->click();
}

// --- Keyboard and pad navigation --------------------------------------------------------

GameObject* Ui::neighbour(GameObject* from, Vec2 dir) const {
    // Scores usable controls by the distance between centres and returns the best one ahead in
    // `dir`, or null when there is none.
    const Widget* fw = from->getComponent<Widget>();
    if (!fw) return nullptr;
    const Vec4 fr = screenRect(*fw);
    const Vec2 c{(fr.x + fr.z) * 0.5f, (fr.y + fr.w) * 0.5f};
    GameObject* best = nullptr;
    float bestScore = 0.f;
    for (Widget* w : widgets_) {
        GameObject* o = w->gameObject();
        // Comparing with the object's first widget makes an object with several widgets count
        // once.
        if (o == from || !o->activeInHierarchy() || !isControl(o) || o->getComponent<Widget>() != w) continue;
        bool usable = true;
        if (auto* b = o->getComponent<Button>()) usable = b->interactable;
        if (auto* s = o->getComponent<Slider>()) usable = s->interactable;
        if (auto* d = o->getComponent<Dropdown>()) usable = d->interactable;
        if (auto* f = o->getComponent<InputField>()) usable = f->interactable;
        if (!usable) continue;
        const Vec4 r = screenRect(*w);
        const Vec2 d = Vec2{(r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f} - c;
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 0.f) continue;
        // Straight on beats off to the side.
        const float score = along + 2.f * std::fabs(d.x * dir.y - d.y * dir.x);
        // Distance to the side costs double: a control 100 straight ahead scores 100 and beats one
        // 60 ahead and 30 aside, which scores 120. On a tie the earlier one in the list stays.
        if (!best || score < bestScore) {
            best = o;
            bestScore = score;
        }
    }
    return best;
}

void Ui::navigate() {
    if (!navigationEnabled) return;
    Input& in = engine_.input();
    GameObject* sel = currentSelected();
    if (!sel || !sel->activeInHierarchy()) return;
    const bool vertical = in.getButtonDown("Vertical"), horizontal = in.getButtonDown("Horizontal");
    const bool submit = in.getButtonDown("Submit"), cancel = in.getButtonDown("Cancel");
    const float v = in.getAxis("Vertical"), h = in.getAxis("Horizontal");

    // An open list takes all the input, so the selection cannot move away while it is open.
    if (Dropdown* d = sel->getComponent<Dropdown>(); d && d->expanded) {
        if (cancel) {
            d->expanded = false;
        } else if (submit) {
            d->expanded = false;
            if (d->highlighted >= 0) d->setValue(d->highlighted);
        } else if (vertical && v != 0.f && !d->options.empty()) {
            const int n = static_cast<int>(d->options.size());
            // Down moves to a higher row. The ends hold and do not wrap, and from -1 a step down
            // lands on row 0.
            d->highlighted = std::clamp(d->highlighted + (v < 0.f ? 1 : -1), 0, n - 1);
        }
        return;
    }
    if (submit) {
        if (auto* b = sel->getComponent<Button>()) {
            b->click();
        } else if (auto* d = sel->getComponent<Dropdown>(); d && d->interactable && !d->options.empty()) {
            d->expanded = true;
            // The highlight starts on the current row, so submitting again at once changes nothing
            // and sends nothing.
            d->highlighted = d->value();
        }
        return;
    }
    if (horizontal && h != 0.f) {
        if (auto* s = sel->getComponent<Slider>(); s && s->interactable) {
            // A press moves a tenth of the range, so 0.5 on a 0 to 5 slider. The return keeps
            // sideways input on the slider, and the selection leaves it by up and down.
            s->setValue(s->value() + (h > 0.f ? 0.1f : -0.1f) * (s->maxValue - s->minValue));
            return;
        }
        if (GameObject* n = neighbour(sel, {h > 0.f ? 1.f : -1.f, 0.f})) setSelected(n);
        return;
    }
    // Screen y grows downwards; "Vertical" above 0 is up.
    if (vertical && v != 0.f)
        if (GameObject* n = neighbour(sel, {0.f, v > 0.f ? -1.f : 1.f})) setSelected(n);
}

// Forgets a pointer without an up event or a click: the pressed look is cleared and the object
// under it gets its exit event.
void Ui::pointerLeave(int pointerId) {
    auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& p) { return p.id == pointerId; });
    if (it == pointers_.end()) return;
    // Copied out because erasing ends the iterator; erasing first also means the exit handler
    // finds the pointer already gone.
    ObjRef over = it->over, down = it->down;
    pointers_.erase(it);
    if (GameObject* d = down.get())
        if (auto* b = d->getComponent<Button>()) b->pressed = false;
    deliver(over.get(), &Behaviour::onPointerExit);
}

void Ui::releasePointers() {
    // The ids are gathered first, since pointerLeave erases from the list that would otherwise be
    // walked.
    std::vector<int> ids;
    for (const Pointer& p : pointers_) ids.push_back(p.id);
    for (int id : ids) pointerLeave(id);
}

}  // namespace vk
