// Pad and keyboard navigation of the menus (JoystickButtonControl) on a
// small panel of its own, and the on-screen keyboard key (EnterTextField).
#include "flow/enter_text_field.h"
#include "flow/joystick_button_control.h"
#include "flow_fixture.h"
#include "platform/audio.h"
#include "platform/effects.h"
#include "platform/log.h"

namespace vk::test {
namespace {

// Counts the presses a button sends it.
class Presses : public ComponentOf<Presses, Behaviour> {
public:
    static constexpr const char* kTypeName = "Presses";
    VK_DECLARE_OPS
    int count = 0;
    void hit() { ++count; }
};
const OpTable& Presses::opTable() {
    static const OpTable t = OpTable().add("hit", &Presses::hit);
    return t;
}

class NavigationTest : public ::testing::Test {
protected:
    NavigationTest() : engine(flowConfig()) {
        Scene& s = engine.scene();
        panel = s.createObject("Menu");
        panel->setTag(Ui::kPanelTag);
        presses = panel->addComponent<Presses>();
        for (int i = 0; i < 3; ++i) {
            Button* b = s.createObject("Button" + std::to_string(i), panel)->addComponent<Button>();
            b->bind(panel, "hit");
            buttons.push_back(b);
        }
        slider = s.createObject("Volume", panel)->addComponent<Slider>();
        GameObject* es = s.createObject("EventSystem");
        source = es->addComponent<AudioSource>();
        nav = es->addComponent<JoystickButtonControl>();
        nav->audioSource = source;
        nav->nextClip = engine.audio().clip("menu_move");
        step(32);  // the first search has found the panel
    }
    void step(int n = 1) { engine.runFrames(n, kFlowDt); }
    // The pad's d-pad held for `frames` frames (+1 down, -1 up).
    void hold(int dir, int frames) {
        engine.input().setPadButton(0, dir > 0 ? "dpdown" : "dpup", true);
        step(frames);
        engine.input().setPadButton(0, dir > 0 ? "dpdown" : "dpup", false);
    }
    void submit() {
        engine.input().setPadButton(0, "a", true);
        step();
        engine.input().setPadButton(0, "a", false);
    }
    GameObject* selected() { return engine.ui().currentSelected(); }
    int moveSounds() { return engine.audio().playCount("menu_move"); }

    Engine engine;
    GameObject* panel = nullptr;
    Presses* presses = nullptr;
    std::vector<Button*> buttons;
    Slider* slider = nullptr;
    AudioSource* source = nullptr;
    JoystickButtonControl* nav = nullptr;
};

TEST_F(NavigationTest, TheListWrapsAtBothEnds) {
    ASSERT_EQ(nav->allObjects.size(), 4u);  // three buttons, then the slider
    hold(-1, 1);  // up from the first entry
    EXPECT_EQ(selected(), slider->gameObject());
    EXPECT_EQ(nav->currentButtonSelection, 3);
    step(20);
    hold(+1, 1);  // down from the last
    EXPECT_EQ(selected(), buttons[0]->gameObject());
    EXPECT_EQ(nav->currentButtonSelection, 0);
}

TEST_F(NavigationTest, HeldDownMovesOnceEverySeventeenFramesWithASound) {
    const int sounds = moveSounds();
    hold(+1, 35);  // moves in frames 1, 18 and 35
    EXPECT_EQ(nav->currentButtonSelection, 3);
    EXPECT_EQ(moveSounds() - sounds, 3);
    hold(+1, 1);
    EXPECT_EQ(nav->currentButtonSelection, 3) << "the last move's lock still holds";
}

TEST_F(NavigationTest, SubmitPressesTheSelectedControl) {
    submit();
    EXPECT_EQ(presses->count, 1);
    // Not interactable: nothing, and the input is locked all the same.
    buttons[0]->interactable = false;
    step(20);
    submit();
    EXPECT_EQ(presses->count, 1);
    buttons[0]->interactable = true;
    step(5);
    submit();
    EXPECT_EQ(presses->count, 1) << "still locked";
    step(20);
    submit();
    EXPECT_EQ(presses->count, 2);
}

// A key pressed and released between two frames (a quick tap, or a tool
// typing it) still moves and presses: the menu reads the held axes.
TEST_F(NavigationTest, ATapShorterThanAFrameMovesAndPresses) {
    Input& in = engine.input();
    in.setKey("down", true);
    in.setKey("down", false);
    step();
    EXPECT_EQ(nav->currentButtonSelection, 1);
    EXPECT_EQ(selected(), buttons[1]->gameObject());
    step(20);
    in.setKey("return", true);
    in.setKey("return", false);
    step();
    EXPECT_EQ(presses->count, 1);
    step(20);
    EXPECT_EQ(presses->count, 1) << "one tap, one press";
}

TEST_F(NavigationTest, PressOnASliderStepsItAndWrapsToZero) {
    struct Case {
        float from, to;
    };
    for (Case c : {Case{0.5f, 0.6f}, Case{0.95f, 0.f}, Case{1.f, 0.f}, Case{0.f, 0.1f}}) {
        slider->setValueWithoutNotify(c.from);
        nav->makeSelection(slider->gameObject());
        EXPECT_NEAR(slider->value(), c.to, 1e-5f) << "from " << c.from;
    }
    slider->interactable = false;
    slider->setValueWithoutNotify(0.5f);
    nav->makeSelection(slider->gameObject());
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
}

// Ten presses of 0.1 add up to a hair over 1 in floats: that is the maximum,
// not past it, or full volume could never be reached by keyboard or pad.
TEST_F(NavigationTest, PressesReachTheSlidersMaximumBeforeTheyWrap) {
    for (float from : {0.9f, 0.9000001f, 0.8999999f}) {
        slider->setValueWithoutNotify(from);
        nav->makeSelection(slider->gameObject());
        EXPECT_EQ(slider->value(), 1.f) << "from " << from;
    }
    slider->setValueWithoutNotify(0.f);
    for (int press = 1; press <= 10; ++press) nav->makeSelection(slider->gameObject());
    EXPECT_EQ(slider->value(), 1.f);
    nav->makeSelection(slider->gameObject());
    EXPECT_EQ(slider->value(), 0.f) << "the press after the maximum wraps";
}

TEST_F(NavigationTest, PressOnADropdownStepsToTheNextChoiceRoundTheEnd) {
    Dropdown* d = engine.scene().createObject("Quality", panel)->addComponent<Dropdown>();
    d->options = {"Low", "High"};
    nav->makeSelection(d->gameObject());
    EXPECT_EQ(d->value(), 1);
    nav->makeSelection(d->gameObject());
    EXPECT_EQ(d->value(), 0);
}

TEST_F(NavigationTest, AnotherScreenStartsTheListAgainAtItsFirstEntry) {
    hold(+1, 1);
    step(20);
    hold(+1, 1);
    EXPECT_EQ(nav->currentButtonSelection, 2);
    GameObject* second = engine.scene().createObject("Dialog");
    second->setTag(Ui::kPanelTag);
    Button* ok = engine.scene().createObject("Ok", second)->addComponent<Button>();
    step(32);
    EXPECT_EQ(nav->currentButtonSelection, 0);
    ASSERT_EQ(nav->allObjects.size(), 5u);
    EXPECT_EQ(nav->allObjects.back().get(), ok->gameObject());
    EXPECT_EQ(nav->totalActiveCanvas, 2);
}

// In the game scene: a running fight keeps the pad for the fighters.
TEST_F(FlowTest, MenuNavigationIsIdleWhileARoundRuns) {
    toMainMenu();
    arcadeFight(0, 0);
    auto* nav = engine.scene().findByName("EventSystem")->getComponent<JoystickButtonControl>();
    ASSERT_NE(nav, nullptr);
    engine.input().setPadAxis(0, "lefty", 1.f);  // the stick held down
    step(20);
    EXPECT_FALSE(nav->buttonClicked) << "the stick moved the menu during the fight";
    knockOut(2);  // the round is over: the menus are live again
    step(2);
    EXPECT_TRUE(nav->buttonClicked);
    engine.input().setPadAxis(0, "lefty", 0.f);
    // And on the pause screen.
    seconds(3.5f);
    ASSERT_FALSE(gc->gameOver);
    step(20);
    nav->buttonClicked = false;
    tapKey("escape");
    engine.input().setPadAxis(0, "lefty", 1.f);
    step(2);
    EXPECT_TRUE(nav->buttonClicked);
}

TEST(EnterTextField, KeysTypeAndDeleteCharacters) {
    Engine engine(flowConfig());
    GameObject* o = engine.scene().createObject("Alias");
    auto* field = o->addComponent<InputField>();
    field->characterLimit = 4;
    auto* key = engine.scene().createObject("Key")->addComponent<EnterTextField>();
    key->inputBox = field;
    struct Case {
        std::string before, key, after;
    };
    const Case cases[] = {
        {"", "a", "a"}, {"ab", "c", "abc"}, {"abcd", "e", "abcd"},  // the field's limit holds
        {"ab", "Del", "a"}, {"a", "Del", ""}, {"", "Del", ""}, {"n\xC3\xA9", "Del", "n"},  // a whole accented letter
    };
    for (const Case& c : cases) {
        field->text = c.before;
        key->appendCharacter(c.key);
        EXPECT_EQ(field->text, c.after) << "\"" << c.before << "\" + " << c.key;
    }
    // Delete on an empty field changes nothing, not even the field's showing.
    auto* seen = o->addComponent<Effect>();
    const int plays = seen->plays();
    field->text.clear();
    key->appendCharacter("Del");
    EXPECT_EQ(seen->plays(), plays);
    key->appendCharacter("x");
    EXPECT_EQ(seen->plays(), plays + 1) << "a change shows the field afresh";
}

}  // namespace
}  // namespace vk::test
