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
//
// Pointer events go to the widget under the pointer, or rather to the first
// object from it up the hierarchy that carries a control (button, slider,
// drop-down, input field), else the first that carries an enabled
// behaviour, so that a press on a button's label reaches the button.
// Interactable only gates a control's own reaction (click, drag, choice);
// the behaviours of its object still get their pointer events.
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/object.h"

namespace vk {

class Engine;

struct UiRect {
    // Anchors in the parent rectangle (0..1) and offsets in reference pixels,
    // all with y growing downwards: anchor (0,0) is the parent's top left
    // corner, offsetMin moves the top left corner and offsetMax the bottom
    // right one. The parent is the nearest ancestor carrying a widget, or
    // the whole 1280x720 screen.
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
    int order = 0;  // draw order among siblings, low first (ties: hierarchy order)
    // The current selection of the selection service is this widget's object.
    bool isSelected() const;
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

// A stretch of text with one look, as rich text markup splits a label.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    Color color;
    float size = 24.f;
};

// Rich text markup split into runs: <b>, <i>, <color=#rrggbb[aa]> or
// <color=name> and <size=n> or <size=n%>, starting from `color` and
// `fontSize`. Tags nest; a tag that is not understood, or a stray closing
// tag, stays as written. Line breaks stay in the runs' text. The one parser
// of the markup: the front end draws these runs.
std::vector<TextRun> richTextRuns(const std::string& text, Color color, float fontSize);
// The words of rich text markup without its tags, as a player reads them
// (`fontSize`: the size a relative <size=N%> tag scales).
std::string plainText(const std::string& markup, float fontSize = 24.f);

class Text : public ComponentOf<Text, Widget> {
public:
    static constexpr const char* kTypeName = "Text";
    std::string text;
    Color color{1.f, 1.f, 1.f, 1.f};
    float fontSize = 24.f;
    TextAlign align = TextAlign::Center;
    bool rich = false;  // <b>, <i>, <color=#rrggbb[aa]> or <color=name> and <size=n> markup
    // The label split into runs (one run when not rich). Tags nest; a tag
    // that is not understood, or a stray closing tag, stays as written.
    std::vector<TextRun> runs() const;
    // The label as shown, without markup.
    std::string plainText() const;
};

class Image : public ComponentOf<Image, Widget> {
public:
    static constexpr const char* kTypeName = "Image";
    std::string picture;  // data/pictures/<name>.png; empty: a plain panel
    Color color{1.f, 1.f, 1.f, 1.f};
    float fillAmount = 1.f;  // 0..1, filled from the left
    bool mirrored = false;   // the picture drawn left for right
};

class Button : public ComponentOf<Button, Widget> {
public:
    static constexpr const char* kTypeName = "Button";
    bool interactable = true;
    std::string label;
    Color normalColor{0.2f, 0.25f, 0.35f, 1.f};
    Color pressedColor{0.1f, 0.12f, 0.2f, 1.f};
    Color selectedColor{0.9f, 0.6f, 0.1f, 1.f};
    Color disabledColor{0.2f, 0.2f, 0.22f, 0.6f};
    bool pressed = false;  // held down with the pointer over it
    // A click: runs the bindings when interactable and active in the hierarchy.
    void click();
    // The look now: disabled, pressed, selected or normal, in that order.
    Color currentColor() const;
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
    int highlighted = -1;  // the row the keyboard or pad points at while expanded
    int value() const { return value_; }
    // Clamped to the options (0 when there are none); runs the bindings
    // when it changed.
    void setValue(int index);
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
    // Typing, when interactable: the limit counts characters (not bytes);
    // control characters and broken UTF-8 are dropped.
    void typeText(const std::string& utf8);
    void backspace();  // removes the last character
    void submit();     // runs the bindings with the text, when interactable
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
    // and clicks buttons on release over them. Up goes to the object that
    // got the down; a click needs the release over that same object.
    // pointerLeave ends a pointer (a lifted finger, the mouse leaving the
    // window): exit is delivered where it was over.
    void pointerDown(int pointerId, Vec2 pos);
    void pointerMove(int pointerId, Vec2 pos);
    void pointerUp(int pointerId, Vec2 pos);
    void pointerLeave(int pointerId);
    // Ends every pointer as pointerLeave does (no click): the window's
    // pointer now goes to another engine.
    void releasePointers();

    // The topmost active widget with raycastTarget at pos, or null.
    Widget* hitTest(Vec2 pos) const;
    // The object a press at pos goes to (see the top of this file), or null.
    GameObject* receiverAt(Vec2 pos) const;
    // Reference-pixel rectangle of a widget (x0, y0, x1, y1; y down).
    Vec4 screenRect(const Widget& w) const;
    // Active widgets in draw order: depth first through the hierarchy,
    // siblings by `order`; the last drawn is on top.
    std::vector<Widget*> drawOrder() const;
    // An expanded drop-down's list opens below it, one row per option of
    // the drop-down's own height, above everything else.
    Vec4 optionRect(const Dropdown& d, int index) const;
    // The input field that takes typed text (the last one pressed, or the
    // one given to focus), or null.
    InputField* focusedField() const;
    // Gives typed text to this field without a press on it (a box that asks
    // for a name takes the keyboard as it opens); null takes it away.
    void focus(InputField* field);

    // The engine's own keyboard and pad navigation of the selection, off
    // unless enabled (a menu behaviour that walks the controls itself must
    // not be doubled). Runs at the start of each frame, right after input is
    // latched, and acts on presses of the named buttons: "Vertical" and
    // "Horizontal" move the selection to the nearest interactable control
    // that way (or step a selected slider by a tenth of its range),
    // "Submit" clicks the selected button or opens a selected drop-down,
    // whose rows "Vertical" then walks and "Submit" chooses, and "Cancel"
    // closes an open list. Nothing happens while nothing is selected.
    bool navigationEnabled = false;
    void navigate();

    const std::vector<Widget*>& widgets() const { return widgets_; }
    void add(Widget* w);
    void remove(Widget* w);

    static constexpr float kRefWidth = 1280.f;
    static constexpr float kRefHeight = 720.f;
    static constexpr const char* kPanelTag = "Canvas";

private:
    struct Pointer {
        int id;
        ObjRef over;
        ObjRef down;
        ObjRef dropdown;  // an open list this pointer pressed into
        int option = -1;  // the row pressed, -1 outside the list
    };
    Pointer& pointer(int id);
    void moveOver(Pointer& p, GameObject* now);
    void dragSlider(GameObject* obj, Vec2 pos);
    Dropdown* openDropdown() const;
    GameObject* neighbour(GameObject* from, Vec2 dir) const;
    int optionAt(const Dropdown& d, Vec2 pos) const;

    Engine& engine_;
    ObjRef selected_;
    ObjRef focused_;
    std::vector<Widget*> widgets_;
    std::vector<Pointer> pointers_;
};

}  // namespace vk
