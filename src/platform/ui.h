#pragma once
// User-interface widgets: text and rich text labels, images with a picture
// and fill amount, buttons, sliders, drop-downs, a text input field, and the
// selection service. A panel is an object tagged "Canvas" with widgets below
// it. Widgets are laid out in a 1280x720 reference frame that the front end
// scales to the window.
//
// Controls call operations by name: each binding names a target object and
// an operation, called on that object's behaviours (missing receiver: a log
// line). A button passes its bound argument; a slider its value (float); a
// drop-down its chosen index (int); an input field its text.
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/object.h"

namespace vk {

class Engine;

struct UiRect {
    // Anchors in the parent rectangle (0..1) and offsets in reference pixels.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 offsetMin{-50.f, -15.f};
    Vec2 offsetMax{50.f, 15.f};
};

struct UiBinding {
    ObjRef target;
    std::string op;
    OpArg arg;  // buttons only; sliders, drop-downs and fields pass their value
};

enum class TextAlign { Left, Center, Right };

class Widget : public Component {
public:
    UiRect rect;
    bool raycastTarget = true;
    int order = 0;  // draw order among siblings, low first
    void visitRefs(RefVisitor& v) override;
    void attached() override;
    void detached() override;

protected:
    std::vector<UiBinding> bindings_;
    void fire(const OpArg& value) const;
    friend class Ui;

public:
    std::vector<UiBinding>& bindings() { return bindings_; }
    void bind(GameObject* target, std::string op, OpArg arg = {});
};

class Text : public ComponentOf<Text, Widget> {
public:
    static constexpr const char* kTypeName = "Text";
    std::string text;
    Color color{1.f, 1.f, 1.f, 1.f};
    float fontSize = 24.f;
    TextAlign align = TextAlign::Center;
    bool rich = false;  // <b>, <i>, <color=#rrggbb> and <size=n> markup
};

class Image : public ComponentOf<Image, Widget> {
public:
    static constexpr const char* kTypeName = "Image";
    std::string picture;  // data/pictures/<name>.png; empty: a plain panel
    Color color{1.f, 1.f, 1.f, 1.f};
    float fillAmount = 1.f;  // 0..1, filled from the left
};

class Button : public ComponentOf<Button, Widget> {
public:
    static constexpr const char* kTypeName = "Button";
    bool interactable = true;
    std::string label;
    Color normalColor{0.2f, 0.25f, 0.35f, 1.f};
    Color pressedColor{0.1f, 0.12f, 0.2f, 1.f};
    Color selectedColor{0.9f, 0.6f, 0.1f, 1.f};
    bool pressed = false;
    // A click: runs the bindings when interactable.
    void click();
};

class Slider : public ComponentOf<Slider, Widget> {
public:
    static constexpr const char* kTypeName = "Slider";
    float minValue = 0.f;
    float maxValue = 1.f;
    bool interactable = true;
    float value() const { return value_; }
    // Clamps, and runs the bindings with the new value when it changed.
    void setValue(float v);
    void setValueWithoutNotify(float v);

private:
    float value_ = 0.f;
};

class Dropdown : public ComponentOf<Dropdown, Widget> {
public:
    static constexpr const char* kTypeName = "Dropdown";
    std::vector<std::string> options;
    bool interactable = true;
    bool expanded = false;
    int value() const { return value_; }
    void setValue(int index);  // runs the bindings when it changed
    void setValueWithoutNotify(int index);

private:
    int value_ = 0;
};

class InputField : public ComponentOf<InputField, Widget> {
public:
    static constexpr const char* kTypeName = "InputField";
    std::string text;
    std::string placeholder;
    int characterLimit = 0;  // 0: none
    bool interactable = true;
    bool focused = false;
    void typeText(const std::string& utf8);  // respects the limit
    void backspace();
    void submit();  // runs the bindings with the text
};

class Ui {
public:
    explicit Ui(Engine& engine) : engine_(engine) {}
    Engine& engine() const { return engine_; }

    // Selection service.
    GameObject* currentSelected() const { return selected_.get(); }
    void setSelected(GameObject* obj);

    // Pointer (mouse or touch) in reference pixels (0,0 top left, 1280x720).
    // Delivers down/up/enter/exit to the behaviours of the widget's object
    // and clicks buttons on release over them.
    void pointerDown(int pointerId, Vec2 pos);
    void pointerMove(int pointerId, Vec2 pos);
    void pointerUp(int pointerId, Vec2 pos);

    // The topmost active widget with raycastTarget at pos, or null.
    Widget* hitTest(Vec2 pos) const;
    // Reference-pixel rectangle of a widget (x0, y0, x1, y1; y down).
    Vec4 screenRect(const Widget& w) const;

    const std::vector<Widget*>& widgets() const { return widgets_; }
    void add(Widget* w);
    void remove(Widget* w);

    static constexpr float kRefWidth = 1280.f;
    static constexpr float kRefHeight = 720.f;

private:
    Engine& engine_;
    ObjRef selected_;
    std::vector<Widget*> widgets_;
    struct Pointer {
        int id;
        ObjRef over;
        ObjRef down;
    };
    std::vector<Pointer> pointers_;
};

}  // namespace vk
