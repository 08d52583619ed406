// Widgets: bindings by operation name, pointer delivery, the selection
// service, layout and hit testing, rich text, and the builder the screens
// make them with.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/ui_builder.h"

namespace {

// Records what the controls call on it and the pointer events it gets.
class Receiver : public vk::ComponentOf<Receiver, vk::Behaviour> {
public:
    static constexpr const char* kTypeName = "Receiver";
    // Has to declare opTable(), which is defined outside the class below.
    VK_DECLARE_OPS
    std::vector<std::string> calls;
    // Kept apart from `calls`, so a test can tell a pointer event delivered to this object from an
    // operation bound to it.
    std::vector<std::string> events;
    void plain() { calls.push_back("plain"); }
    void takeInt(int v) { calls.push_back("int " + std::to_string(v)); }
    // std::to_string writes six decimals, so 0.25 is recorded as "float 0.250000"; the expected
    // strings depend on that.
    void takeFloat(float v) { calls.push_back("float " + std::to_string(v)); }
    void takeText(const std::string& s) { calls.push_back("text " + s); }
    void takeObject(vk::GameObject* o) { objects.push_back(o); }
    std::vector<vk::GameObject*> objects;
    void onPointerDown() override { events.push_back("down"); }
    void onPointerUp() override { events.push_back("up"); }
    void onPointerEnter() override { events.push_back("enter"); }
    void onPointerExit() override { events.push_back("exit"); }
};

// Maps the names used in bind() to member functions. An operation left out of this table cannot be
// reached by a binding, even though the method exists. The table is built on the first call and
// shared by all receivers.
const vk::OpTable& Receiver::opTable() {
    static const vk::OpTable t = vk::OpTable()
                                     .add("plain", &Receiver::plain)
                                     .add("takeInt", &Receiver::takeInt)
                                     .add("takeFloat", &Receiver::takeFloat)
                                     .add("takeText", &Receiver::takeText)
                                     .add("takeObject", &Receiver::takeObject);
    return t;
}

using Calls = std::vector<std::string>;

vk::UiRect at(float x0, float y0, float x1, float y1) {
    // Absolute reference pixels inside the parent: both anchors at its top left.
    vk::UiRect r;
    // With both anchors on one point the rectangle does not stretch with its parent, and its size
    // is simply offsetMax minus offsetMin.
    r.anchorMin = r.anchorMax = {0.f, 0.f};
    r.offsetMin = {x0, y0};
    r.offsetMax = {x1, y1};
    return r;
}

// Gives each test a fresh engine with a panel called "Menu" that carries a Receiver. Controls are
// made under it and bound to it, so `menu->calls` shows what they did.
class UiTest : public ::testing::Test {
protected:
    // Must stay above `scene` and `ui`: members are initialised in the order they are declared,
    // and both references are taken from this engine.
    vk::Engine engine{[] {
        vk::EngineConfig c;
        c.logToStderr = false;
        return c;
    }()};
    vk::Scene& scene = engine.scene();
    vk::Ui& ui = engine.ui();
    vk::GameObject* canvas = nullptr;
    Receiver* menu = nullptr;

    void SetUp() override {
        canvas = scene.createObject("Menu");
        // The panel gets a tag and a receiver but no widget, so rectangles of its direct children
        // are measured against the whole screen.
        canvas->setTag(vk::Ui::kPanelTag);
        menu = canvas->addComponent<Receiver>();
    }
    // Makes an object with one widget of type W under `parent`, or under the canvas when none is
    // given. Later calls make later siblings, which matters for what covers what.
    template <class W>
    W* widget(const char* name, vk::UiRect r, vk::GameObject* parent = nullptr) {
        auto* w = scene.createObject(name, parent ? parent : canvas)->addComponent<W>();
        w->rect = r;
        return w;
    }
};

TEST_F(UiTest, ControlsCallTheirBoundOperationWithTheRightArgument) {
    auto* level = widget<vk::Button>("Level3", at(0, 0, 10, 10));
    // A binding may carry a fixed argument, and a control may hold several bindings. One click
    // runs them in the order they were added.
    level->bind(canvas, "takeInt", 3);
    level->bind(canvas, "takeText", "Fighter");
    level->click();
    EXPECT_EQ(menu->calls, (Calls{"int 3", "text Fighter"}));

    menu->calls.clear();
    auto* music = widget<vk::Slider>("Music", at(0, 0, 10, 10));
    // Bound without an argument, so the control passes its own current value instead.
    music->bind(canvas, "takeFloat");
    music->setValue(0.25f);
    music->setValue(0.25f);  // unchanged: no call
    // 7 becomes 1 before it is stored and passed on, so the receiver sees the clamped value and
    // not the one asked for.
    music->setValue(7.f);    // clamped to the maximum
    // Changes the value silently, for code that shows a stored setting without triggering the
    // action bound to it.
    music->setValueWithoutNotify(0.5f);
    EXPECT_EQ(music->value(), 0.5f);
    EXPECT_EQ(menu->calls, (Calls{"float 0.250000", "float 1.000000"}));

    menu->calls.clear();
    auto* fps = widget<vk::Dropdown>("Fps", at(0, 0, 10, 10));
    fps->options = {"30", "60"};
    fps->bind(canvas, "takeInt");
    fps->setValue(1);
    // With two options the last index is 1, which is already chosen. The comparison comes after
    // clamping, so no second call is made.
    fps->setValue(5);  // clamped to the last choice: unchanged
    EXPECT_EQ(fps->value(), 1);
    fps->setValue(0);
    EXPECT_EQ(menu->calls, (Calls{"int 1", "int 0"}));

    menu->calls.clear();
    auto* alias = widget<vk::InputField>("Alias", at(0, 0, 10, 10));
    alias->characterLimit = 4;
    alias->bind(canvas, "takeText");
    // Of the input, Z, o, the two-byte character and k fill the limit of 4, though they take five
    // bytes. The exclamation marks no longer fit.
    alias->typeText("Zo\x01\xC3\xABk!!");  // a control character dropped, the limit counts characters
    EXPECT_EQ(alias->text, "Zo\xC3\xABk");
    // Removes the k and leaves both bytes of the character before it in place.
    alias->backspace();
    EXPECT_EQ(alias->text, "Zo\xC3\xAB") << "the whole last character goes";
    // Typing and deleting made no calls; the bound operation runs here, with the text as it stands
    // now.
    alias->submit();
    EXPECT_EQ(menu->calls, (Calls{"text Zo\xC3\xAB"}));
}

TEST_F(UiTest, MissingReceiverOrTargetIsLoggedAndNothingElseHappens) {
    auto* b = widget<vk::Button>("Quit", at(0, 0, 10, 10));
    b->bind(canvas, "noSuchOperation");
    auto* gone = scene.createObject("Gone");
    // The three bindings fail in two ways and then succeed: an unknown name, an object that will
    // be gone, and a valid one last, so the valid call proves the loop went on.
    b->bind(gone, "plain");
    b->bind(canvas, "plain");
    // The binding to this object stays on the button. It has to notice at click time that the
    // target is gone rather than follow an old pointer.
    scene.destroy(gone);
    engine.frame(1.f / 60.f);
    b->click();
    EXPECT_TRUE(engine.log().contains("noSuchOperation"));
    EXPECT_TRUE(engine.log().contains("\"Quit\" calls \"plain\" on an object that does not exist"));
    EXPECT_EQ(menu->calls, (Calls{"plain"})) << "the other bindings still run";
}

TEST_F(UiTest, NonInteractableControlsDoNothing) {
    auto* b = widget<vk::Button>("Locked", at(0, 0, 100, 50));
    b->bind(canvas, "plain");
    b->interactable = false;
    auto* s = widget<vk::Slider>("Speed", at(0, 100, 200, 120));
    s->bind(canvas, "takeFloat");
    s->interactable = false;
    auto* d = widget<vk::Dropdown>("Rounds", at(300, 0, 400, 30));
    d->options = {"2", "3", "5"};
    d->bind(canvas, "takeInt");
    d->interactable = false;
    auto* f = widget<vk::InputField>("Alias", at(500, 0, 600, 30));
    f->bind(canvas, "takeText");
    f->interactable = false;

    // The flag is tried through both routes, direct calls from code and the pointer, because each
    // could change state by itself.
    b->click();
    ui.pointerDown(0, {50, 25});
    EXPECT_FALSE(b->pressed);
    ui.pointerUp(0, {50, 25});
    ui.pointerDown(0, {150, 110});
    // A drag after a refused press must not move the slider either.
    ui.pointerMove(0, {190, 110});
    ui.pointerUp(0, {190, 110});
    EXPECT_EQ(s->value(), 0.f);
    ui.pointerDown(0, {350, 15});
    ui.pointerUp(0, {350, 15});
    EXPECT_FALSE(d->expanded);
    ui.pointerDown(0, {550, 15});
    ui.pointerUp(0, {550, 15});
    // No field took the focus, so typed text has nowhere to go through the Ui; the direct calls
    // that follow are refused by the field itself.
    EXPECT_EQ(ui.focusedField(), nullptr);
    f->typeText("abc");
    f->submit();
    EXPECT_EQ(f->text, "");
    EXPECT_TRUE(menu->calls.empty());
    EXPECT_EQ(ui.currentSelected(), nullptr) << "a locked control is not selected by a press";
    EXPECT_EQ(b->currentColor(), b->disabledColor);

    // A hidden button cannot be clicked either, even by code.
    b->interactable = true;
    // The control is interactable again at this point, so only its hidden object can be what stops
    // the click.
    b->gameObject()->setActive(false);
    b->click();
    EXPECT_TRUE(menu->calls.empty());
}

TEST_F(UiTest, PointerEventsReachTheBehavioursAndAClickNeedsTheReleaseOverTheSameButton) {
    auto* b = widget<vk::Button>("Punch", at(100, 100, 200, 150));
    // This receiver sits on the button itself and hears pointer events, while the operation bound
    // to the button goes to the canvas's receiver. The two lists are checked separately.
    auto* pad = b->gameObject()->addComponent<Receiver>();
    b->bind(canvas, "plain");
    // The label on top of the button is hit, but the events belong to the
    // button, even when the label has a behaviour of its own.
    auto* label = widget<vk::Text>("Label", at(0, 0, 100, 50), b->gameObject());
    label->text = "PUNCH";
    auto* blink = label->gameObject()->addComponent<Receiver>();

    // The point lies on the label, which covers the whole button, yet the button's receiver gets
    // the enter.
    ui.pointerMove(0, {150, 120});
    EXPECT_EQ(pad->events, (Calls{"enter"}));
    ui.pointerDown(0, {150, 120});
    EXPECT_TRUE(b->pressed);
    EXPECT_EQ(b->currentColor(), b->pressedColor);
    ui.pointerUp(0, {150, 120});
    EXPECT_FALSE(b->pressed);
    EXPECT_EQ(pad->events, (Calls{"enter", "down", "up"}));
    EXPECT_EQ(menu->calls, (Calls{"plain"}));
    EXPECT_TRUE(menu->events.empty()) << "the panel behind got nothing";
    EXPECT_TRUE(blink->events.empty());

    // Sliding off while held: exit, no pressed look, and no click on release elsewhere.
    pad->events.clear();
    menu->calls.clear();
    // Pointer 0 is still over the button from before, so this press brings no new enter, only a
    // down.
    ui.pointerDown(0, {150, 120});
    ui.pointerMove(0, {600, 600});
    EXPECT_FALSE(b->pressed);
    // The release is delivered to the button that took the press even though the pointer is
    // elsewhere. A behaviour can therefore count on an up for each down, here after the exit.
    ui.pointerUp(0, {600, 600});
    EXPECT_EQ(pad->events, (Calls{"down", "exit", "up"}));
    EXPECT_TRUE(menu->calls.empty());

    // Coming back over it before the release still clicks.
    pad->events.clear();
    ui.pointerDown(0, {150, 120});
    ui.pointerMove(0, {600, 600});
    // The button stays tied to the pointer that pressed it, so returning restores the pressed look
    // and makes the release count as a click.
    ui.pointerMove(0, {110, 110});
    EXPECT_TRUE(b->pressed);
    ui.pointerUp(0, {110, 110});
    EXPECT_EQ(menu->calls, (Calls{"plain"}));

    // A lifted finger leaves: exit where it was over. A second finger is its own pointer.
    pad->events.clear();
    // This pointer has not moved before, so the press itself has to deliver the enter first.
    // Pointer 0 is still resting on the button and does not suppress it.
    ui.pointerDown(3, {120, 140});
    ui.pointerUp(3, {120, 140});
    // The release alone does not end hovering. Without this call a finger that is gone would still
    // count as being over the button.
    ui.pointerLeave(3);
    EXPECT_EQ(pad->events, (Calls{"enter", "down", "up", "exit"}));
    EXPECT_EQ(menu->calls, (Calls{"plain", "plain"}));

    // A disabled behaviour hears nothing; the button still works.
    pad->events.clear();
    // Turning off the component silences only its pointer events. The binding belongs to the
    // button and still calls the canvas.
    pad->setEnabled(false);
    ui.pointerDown(0, {150, 120});
    ui.pointerUp(0, {150, 120});
    EXPECT_TRUE(pad->events.empty());
    EXPECT_EQ(menu->calls, (Calls{"plain", "plain", "plain"}));
}

TEST_F(UiTest, SelectionServiceFollowsSelectAndPresses) {
    auto* first = widget<vk::Button>("Arcade", at(0, 0, 100, 40));
    auto* second = widget<vk::Slider>("Music", at(0, 50, 100, 90));
    EXPECT_EQ(ui.currentSelected(), nullptr);
    ui.setSelected(first->gameObject());
    EXPECT_EQ(ui.currentSelected(), first->gameObject());
    EXPECT_TRUE(first->isSelected());
    EXPECT_EQ(first->currentColor(), first->selectedColor);
    EXPECT_FALSE(second->isSelected());

    // The slider runs from x = 0 to 100, so a press at 50 sets it to 0.5. The same press also
    // moves the selection away from the first button.
    ui.pointerDown(0, {50, 70});
    EXPECT_EQ(ui.currentSelected(), second->gameObject());
    EXPECT_NEAR(second->value(), 0.5f, 1e-5f) << "a press on a slider moves it to the pointer";
    // The pointer is far outside the slider, but a drag stays with the control that was pressed:
    // 500 maps past the end and is held to 1.
    ui.pointerMove(0, {500, 70});
    EXPECT_EQ(second->value(), 1.f) << "dragging past the end clamps";
    ui.pointerUp(0, {500, 70});

    scene.destroy(second->gameObject());
    engine.frame(1.f / 60.f);
    // Nobody cleared the selection, so it is the reading that must cope with an object that has
    // died.
    EXPECT_EQ(ui.currentSelected(), nullptr) << "a destroyed selection reads as none";
    ui.setSelected(nullptr);
    EXPECT_FALSE(first->isSelected());
}

TEST_F(UiTest, DropdownOpensOnPressAndChoosesTheRowReleasedOn) {
    auto* d = widget<vk::Dropdown>("Quality", at(100, 100, 300, 130));
    d->options = {"0", "1", "2", "3"};
    d->bind(canvas, "takeInt");
    auto* behind = widget<vk::Button>("Behind", at(100, 130, 300, 300));
    behind->bind(canvas, "plain");

    // The list opens after a full press and release on the closed control.
    ui.pointerDown(0, {200, 115});
    ui.pointerUp(0, {200, 115});
    ASSERT_TRUE(d->expanded);
    // Row 2 lies below the drop-down, over the button behind.
    vk::Vec4 row2 = ui.optionRect(*d, 2);
    // Rows are as tall as the closed control, 30, and start at its lower edge: row 2 begins at 130
    // + 2 * 30 = 190 and ends at 220.
    EXPECT_EQ(row2, vk::Vec4(100, 190, 300, 220));
    // y = 200 falls inside row 2 and also inside the button behind, which spans 130 to 300. The
    // open list has to be asked before the ordinary hit test.
    ui.pointerDown(0, {200, 200});
    ui.pointerUp(0, {200, 200});
    EXPECT_FALSE(d->expanded);
    EXPECT_EQ(d->value(), 2);
    EXPECT_EQ(menu->calls, (Calls{"int 2"})) << "the open list takes the press, not the button behind";

    // Pressing outside an open list only closes it.
    menu->calls.clear();
    ui.pointerDown(0, {200, 115});
    ui.pointerUp(0, {200, 115});
    // This point is outside both the control and its rows. The list closes, the value stays at 2,
    // and no call is made.
    ui.pointerDown(0, {700, 500});
    ui.pointerUp(0, {700, 500});
    EXPECT_FALSE(d->expanded);
    EXPECT_EQ(d->value(), 2);
    EXPECT_TRUE(menu->calls.empty());
}

TEST_F(UiTest, NestedAnchorsLayOutAndTheTopmostActiveWidgetIsHit) {
    // A panel on the right half of the screen, inset by 10 pixels.
    auto* panel = widget<vk::Image>("RightHalf", {});
    panel->rect.anchorMin = {0.5f, 0.f};
    panel->rect.anchorMax = {1.f, 1.f};
    panel->rect.offsetMin = {10.f, 10.f};
    panel->rect.offsetMax = {-10.f, -10.f};
    // On the 1280 by 720 reference screen the right half starts at 640, so the edges are 640 + 10,
    // 0 + 10, 1280 - 10 and 720 - 10.
    EXPECT_EQ(ui.screenRect(*panel), vk::Vec4(650, 10, 1270, 710));

    // Stretched over the panel's top quarter, then a centred 100x40 box in it.
    auto* bar = widget<vk::Image>("Bar", {}, panel->gameObject());
    bar->rect.anchorMin = {0.f, 0.f};
    bar->rect.anchorMax = {1.f, 0.25f};
    bar->rect.offsetMin = bar->rect.offsetMax = {0.f, 0.f};
    // The panel is 700 high; a quarter of that is 175, so the bar ends at 10 + 175 = 185.
    EXPECT_EQ(ui.screenRect(*bar), vk::Vec4(650, 10, 1270, 185));
    auto* box = widget<vk::Button>("Box", {}, bar->gameObject());
    box->rect.offsetMin = {-50.f, -20.f};
    box->rect.offsetMax = {50.f, 20.f};
    // The anchors were left at their default, the parent's centre. That is (960, 97.5) for the
    // bar, and the offsets add 50 and 20 on each side.
    EXPECT_EQ(ui.screenRect(*box), vk::Vec4(910, 77.5f, 1010, 117.5f));

    // An object without a widget passes the parent rectangle through to the screen.
    auto* loose = scene.createObject("Loose", panel->gameObject());
    auto* full = widget<vk::Image>("Full", {}, loose);
    full->rect.anchorMin = {0.f, 0.f};
    full->rect.anchorMax = {1.f, 1.f};
    full->rect.offsetMin = full->rect.offsetMax = {0.f, 0.f};
    EXPECT_EQ(ui.screenRect(*full), vk::Vec4(650, 10, 1270, 710)) << "relative to the nearest widget up the tree";
    // Without this the later, stretched image would take every hit meant for the panel and the
    // widgets on it.
    full->raycastTarget = false;

    // The point lies in the box, the bar and the panel at once; the innermost child wins because
    // children lie above their parents.
    EXPECT_EQ(ui.hitTest({960, 100}), box);
    EXPECT_EQ(ui.hitTest({700, 100}), bar);
    EXPECT_EQ(ui.hitTest({700, 400}), panel) << "the overlay without raycastTarget is passed through";
    EXPECT_EQ(ui.hitTest({100, 100}), nullptr);

    // A later sibling covers an earlier one; `order` puts one back beneath.
    auto* cover = widget<vk::Image>("Cover", at(0, 0, 2000, 2000), bar->gameObject());
    EXPECT_EQ(ui.hitTest({960, 100}), cover);
    // A negative order puts the cover below the box, its sibling with the default order, without
    // changing the tree.
    cover->order = -1;
    EXPECT_EQ(ui.hitTest({960, 100}), box);
    cover->order = 0;
    box->gameObject()->setActive(false);
    EXPECT_EQ(ui.hitTest({960, 100}), cover);
    cover->gameObject()->setActive(false);
    EXPECT_EQ(ui.hitTest({960, 100}), bar) << "hidden widgets are not hit";
    // The panel's parent is the canvas. Hiding it takes every widget below out of the hit test,
    // although their own flags are untouched.
    panel->gameObject()->parent()->setActive(false);
    EXPECT_EQ(ui.hitTest({960, 100}), nullptr);
}

TEST_F(UiTest, InstantiatedTemplateBindsToItsOwnCopies) {
    auto* t = scene.createTemplateObject("Row");
    auto* target = t->addComponent<Receiver>();
    auto* child = scene.createTemplateObject("Pick", t);
    auto* b = child->addComponent<vk::Button>();
    // Both the call target and the argument name objects inside the template. Instantiation has to
    // redirect each of them to the matching object in the copy.
    b->bind(t, "takeObject", vk::ObjRef(child));  // the argument points into the template too
    b->bind(t, "plain");
    EXPECT_TRUE(ui.widgets().empty()) << "template widgets are not live";

    // The copy goes under the canvas, which makes it live; the template stays outside the scene's
    // working widgets.
    auto* copy = scene.instantiate(*t, canvas);
    auto* copyReceiver = copy->getComponent<Receiver>();
    copy->child("Pick")->getComponent<vk::Button>()->click();
    EXPECT_EQ(copyReceiver->calls, (Calls{"plain"}));
    // The argument is the copy's own "Pick". Had only the target been redirected, the template's
    // child would show up here.
    EXPECT_EQ(copyReceiver->objects, std::vector<vk::GameObject*>{copy->child("Pick")});
    EXPECT_TRUE(target->calls.empty()) << "the template itself is never called";
    // The one live widget is the button in the copy; the template's button is still not counted.
    EXPECT_EQ(ui.widgets().size(), 1u);
}

TEST_F(UiTest, BuiltInNavigationMovesTheSelectionAndPressesWhenEnabled) {
    // A column: two buttons, a slider, a drop-down; a locked button off to the side.
    auto* arcade = widget<vk::Button>("Arcade", at(100, 100, 300, 140));
    arcade->bind(canvas, "takeText", "Arcade");
    auto* versus = widget<vk::Button>("Versus", at(100, 160, 300, 200));
    versus->bind(canvas, "takeText", "Versus");
    auto* locked = widget<vk::Button>("Online", at(400, 100, 600, 140));
    locked->interactable = false;
    auto* music = widget<vk::Slider>("Music", at(100, 220, 300, 260));
    music->bind(canvas, "takeFloat");
    auto* rounds = widget<vk::Dropdown>("Rounds", at(100, 280, 300, 320));
    rounds->options = {"2", "3", "5"};
    rounds->bind(canvas, "takeInt");
    vk::Input& in = engine.input();
    // Holds the key for one frame and releases it for one. The released frame is needed so that
    // the next press of the same key is seen as a new one.
    auto press = [&](const char* key) {
        in.setKey(key, true);
        engine.frame(1.f / 60.f);
        in.setKey(key, false);
        engine.frame(1.f / 60.f);
    };

    ui.setSelected(arcade->gameObject());
    press("s");
    EXPECT_EQ(ui.currentSelected(), arcade->gameObject()) << "off by default";

    ui.navigationEnabled = true;
    press("return");
    EXPECT_EQ(menu->calls, (Calls{"text Arcade"}));
    // The only control to the right is locked, so the search finds no stop and the selection stays
    // where it is.
    press("d");
    EXPECT_EQ(ui.currentSelected(), arcade->gameObject()) << "the locked button is not a stop";
    press("s");
    EXPECT_EQ(ui.currentSelected(), versus->gameObject());
    press("s");
    EXPECT_EQ(ui.currentSelected(), music->gameObject());
    // On a slider, sideways keys change the value by a step of 0.1 instead of moving the
    // selection, and the bound operation is called as for a drag.
    press("d");
    EXPECT_NEAR(music->value(), 0.1f, 1e-6f);
    press("s");
    ASSERT_EQ(ui.currentSelected(), rounds->gameObject());
    press("return");
    EXPECT_TRUE(rounds->expanded);
    // While the list is open, the up and down keys walk its rows and leave the selection alone:
    // from row 0 to 1, to 2, and then no further.
    press("s");
    press("s");
    press("s");  // stops at the last row
    // Takes the highlighted row as the value and closes the list. The receiver hears the index 2,
    // not the text "5".
    press("return");
    EXPECT_FALSE(rounds->expanded);
    EXPECT_EQ(rounds->value(), 2);
    // With the list closed, the same keys move between controls again.
    press("w");
    EXPECT_EQ(ui.currentSelected(), music->gameObject());
    EXPECT_EQ(menu->calls, (Calls{"text Arcade", "float 0.100000", "int 2"}));

    // Holding a key is one press; nothing moves while nothing is selected.
    in.setKey("w", true);
    // Five frames with the key held move the selection one stop, from the slider to "Versus". A
    // second step would have reached "Arcade".
    engine.runFrames(5);
    in.setKey("w", false);
    EXPECT_EQ(ui.currentSelected(), versus->gameObject());
    // With no selection there is no starting point, so the key must not pick a control by itself.
    ui.setSelected(nullptr);
    press("s");
    EXPECT_EQ(ui.currentSelected(), nullptr);
}

TEST_F(UiTest, BuiltPanelsAndLabelsSitByTheirAnchorsAndLetPressesThroughToTheButtonBelow) {
    vk::UiBuilder build(scene);
    // A window centred 100 px right of the screen's centre, a button in its
    // bottom right corner, a caption laid over the button (the window's, not
    // the button's child), a veil over everything.
    vk::GameObject* window =
        build.panel("Window", canvas, vk::rectAt({0.5f, 0.5f}, {400.f, 200.f}, {100.f, 0.f}), {0.f, 0.f, 0.f, 1.f});
    // rectAt takes an anchor point, a size and an offset of the centre. The centre is 640 + 100 =
    // 740 and 360, so the 400 by 200 window spans 540 to 940 and 260 to 460.
    EXPECT_EQ(ui.screenRect(*window->getComponent<vk::Image>()), vk::Vec4(540, 260, 940, 460));
    vk::Button* ok =
        build.button("Ok", window, vk::rectAt({1.f, 1.f}, {100.f, 40.f}, {-60.f, -30.f}), "OK", canvas, "takeInt", 7);
    // Anchored at the window's corner (940, 460), the centre lands on (880, 430); half of 100 by
    // 40 on each side gives the edges.
    EXPECT_EQ(ui.screenRect(*ok), vk::Vec4(830, 410, 930, 450));
    // Ten pixels larger than the button each way and with the same centre, so the 5 pixel margin
    // of the caption brings it back to exactly the button's rectangle.
    vk::GameObject* corner =
        build.panel("Corner", window, vk::rectAt({1.f, 1.f}, {110.f, 50.f}, {-60.f, -30.f}), {0.f, 0.f, 0.f, 0.f});
    vk::Text* caption = build.text("OkCaption", corner, vk::fillRect(5.f), "press me", 18.f);
    EXPECT_EQ(ui.screenRect(*caption), vk::Vec4(830, 410, 930, 450)) << "the parent inset by the margin";
    EXPECT_EQ(caption->color, (vk::Color{1.f, 1.f, 1.f, 1.f}));
    EXPECT_EQ(caption->align, vk::TextAlign::Center);
    // Made last and without a margin, so it covers the whole screen above everything else. If
    // built panels took hits, no press below would arrive.
    build.panel("Veil", canvas, vk::fillRect(), {0.f, 0.f, 0.f, 0.3f});

    const auto press = [&](vk::Vec2 p) {
        ui.pointerDown(1, p);
        ui.pointerUp(1, p);
    };
    // The centre of the button, under three other widgets. Its bound 7 proves the press got
    // through to it.
    press({880, 430});
    EXPECT_EQ(menu->calls, (Calls{"int 7"})) << "the caption, its box and the veil take no presses";
    // Inside the window but clear of the button; nothing there reacts, so the list of calls does
    // not grow.
    press({600, 300});
    EXPECT_EQ(menu->calls, (Calls{"int 7"})) << "nor does the window";
}

TEST_F(UiTest, ABuiltBarDrawsOverItsBackingAndHiddenPartsAreOff) {
    vk::UiBuilder build(scene);
    vk::Image* health =
        build.bar("Health", canvas, vk::rectAt({0.f, 0.f}, {440.f, 28.f}, {260.f, 40.f}), {0.2f, 0.85f, 0.3f, 1.f});
    EXPECT_EQ(health->gameObject()->name(), "Health");
    // The backing is a second object, named after the bar with "Back" added. Code that hides or
    // removes a bar has to deal with both.
    vk::GameObject* back = scene.findByName("HealthBack");
    ASSERT_NE(back, nullptr);
    auto* backImage = back->getComponent<vk::Image>();
    EXPECT_EQ(ui.screenRect(*backImage), ui.screenRect(*health));
    const std::vector<vk::Widget*> order = ui.drawOrder();
    // Turns a widget into its index in the draw order, where a lower index is drawn earlier and so
    // lies beneath.
    const auto pos = [&](vk::Widget* w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
    EXPECT_LT(pos(backImage), pos(health)) << "the backing shows where the bar has emptied";

    // hidden() switches off the object and returns the widget, so a part can be built, hidden and
    // kept in one expression.
    vk::Text* banner =
        vk::hidden(build.text("Banner", canvas, vk::rectAt({0.5f, 0.5f}, {400.f, 80.f}), "FIGHT!", 64.f));
    EXPECT_FALSE(banner->gameObject()->activeSelf());
    // The order is fetched again because the first list was taken before the banner existed.
    const std::vector<vk::Widget*> shown = ui.drawOrder();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), banner), shown.end()) << "not drawn";
}

TEST_F(UiTest, ABuiltButtonIsBoundOnlyWithBothATargetAndAnOperation) {
    vk::UiBuilder build(scene);
    // With no target given the button is still made with its label, but gets no binding, so a
    // click cannot log a failed call.
    EXPECT_TRUE(build.button("Look", canvas, vk::rectAt({0.f, 0.f}, {10.f, 10.f}), "Look")->bindings().empty());
    EXPECT_TRUE(
        build.button("NoOp", canvas, vk::rectAt({0.f, 0.f}, {10.f, 10.f}), "x", canvas, "")->bindings().empty());
    vk::Button* plain = build.button("Plain", canvas, vk::rectAt({0.f, 0.f}, {10.f, 10.f}), "Go", canvas, "plain");
    // The assertion guards the click below: exactly one binding, hence exactly one call.
    ASSERT_EQ(plain->bindings().size(), 1u);
    EXPECT_EQ(plain->label, "Go");
    plain->click();
    EXPECT_EQ(menu->calls, (Calls{"plain"}));
}

TEST(RichTextTest, MarkupSplitsIntoRunsAndUnknownTagsStayAsWritten) {
    // A bare Text with no engine or object behind it; splitting the markup depends only on its own
    // fields.
    vk::Text t;
    t.fontSize = 20.f;
    t.text = "<b>K.O</b> <color=#ff0000>Kick</color><size=40>!</size> <wave>x</b>";
    auto plain = t.runs();
    ASSERT_EQ(plain.size(), 1u) << "markup is only read when rich";
    EXPECT_EQ(plain[0].text, t.text);

    t.rich = true;
    auto runs = t.runs();
    // The five runs are the bold "K.O", a plain space, the red "Kick", the large "!" and the rest.
    // Text between tags makes a run of its own, even a single space.
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "K.O");
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[1].text, " ");
    EXPECT_FALSE(runs[1].bold);
    EXPECT_EQ(runs[2].text, "Kick");
    EXPECT_EQ(runs[2].color, (vk::Color{1, 0, 0, 1}));
    EXPECT_EQ(runs[3].text, "!");
    EXPECT_EQ(runs[3].size, 40.f);
    // The unknown tag and the closing tag with no partner join the plain text around them, so they
    // neither split the run nor change its style.
    EXPECT_EQ(runs[4].text, " <wave>x</b>");
    EXPECT_EQ(runs[4].size, 20.f);
    // Only the tags that were understood are dropped. What stayed as text in the runs stays here
    // too.
    EXPECT_EQ(t.plainText(), "K.O Kick! <wave>x</b>");
}

// The markup as the window draws it (the engine's runs; the renderer has no
// parser of its own): a line break stays in its run, and the renderer's
// layout breaks the line there.
TEST(RichTextTest, TagsStyleTheirRunsAndBadTagsStayText) {
    const vk::Color white{1, 1, 1, 1};
    struct Case {
        const char* text;
        // The letters must be written in the order the loop below adds them, c, b, i, s. A
        // coloured italic run is therefore "ci", never "ic".
        std::vector<std::pair<std::string, std::string>> runs;  // text, style: b, i, c (coloured), s (sized)
    };
    const Case cases[] = {
        {"plain", {{"plain", ""}}},
        {"a <b>bold</b> word", {{"a ", ""}, {"bold", "b"}, {" word", ""}}},
        {"<color=#ff0000>red <i>and</i></color> back", {{"red ", "c"}, {"and", "ci"}, {" back", ""}}},
        {"<size=40>big</size>", {{"big", "s"}}},
        {"<color=red>named</color>", {{"named", "c"}}},
        {"x < y and <nonsense> stays", {{"x < y and <nonsense> stays", ""}}},
        {"</b>unbalanced<color=#zzzzzz>", {{"</b>unbalanced<color=#zzzzzz>", ""}}},
        {"two\nlines", {{"two\nlines", ""}}},
        {"<b>two\n</b>lines", {{"two\n", "b"}, {"lines", ""}}},
        {"<size=150%>big</size>", {{"big", "s"}}},
        {"<color=\"purple\">quoted</color>", {{"quoted", "c"}}},
    };
    for (const Case& c : cases) {
        // White and 24 are the base style. A run is marked as coloured or sized only by differing
        // from them, so a case that used either value would look plain.
        auto runs = vk::richTextRuns(c.text, white, 24.f);
        // Stops the test on a wrong count, since the loop indexes the expected runs with the same
        // i.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (size_t i = 0; i < runs.size(); ++i) {
            const auto& r = runs[i];
            std::string style;
            // Shows only that some colour was applied. Exact values are checked separately, after
            // the loop.
            if (r.color != white) style += "c";
            if (r.bold) style += "b";
            if (r.italic) style += "i";
            if (r.size != 24.f) style += "s";
            EXPECT_EQ(r.text, c.runs[i].first) << c.text;
            EXPECT_EQ(style, c.runs[i].second) << c.text << " run " << i;
        }
    }
    auto red = vk::richTextRuns("<color=#ff000080>x</color>", white, 24.f);
    ASSERT_EQ(red.size(), 1u);
    // The fourth pair of digits is the opacity: 80 in hexadecimal is 128, giving 128 / 255. With
    // six digits, as in the test above, the colour is fully opaque.
    EXPECT_EQ(red[0].color, (vk::Color{1.f, 0.f, 0.f, 128.f / 255.f}));
    // A percentage is taken of the base size: 150% of 24 is 36. A plain number such as 40 is used
    // as it stands.
    EXPECT_FLOAT_EQ(vk::richTextRuns("<size=150%>x</size>", white, 24.f)[0].size, 36.f);
}

}  // namespace
