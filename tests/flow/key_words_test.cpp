// Every text that names a control names the one bound now: after the
// player rebinds high punch from F to K, the fight's hint bar, the combo
// list and the keyboard help say K, and after a pad press they name the
// pad's buttons.
#include <gtest/gtest.h>

#include "flow/flow_fixture.h"
#include "flow/key_words.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace vk::test {
namespace {

using KeyWordsTest = FlowTest;

// The shown text of the named label (the first active one of that name).
std::string textOf(Engine& e, const std::string& name) {
    GameObject* o = e.scene().findByName(name);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text : "(no shown text " + name + ")";
}

std::string comboLineWith(Engine& e, const std::string& words) {
    for (int i = 0; i < 12; ++i) {
        const std::string line = textOf(e, "ComboLine" + std::to_string(i));
        if (line.find(words) != std::string::npos) return line;
    }
    return "(no combo line with " + words + ")";
}

TEST_F(KeyWordsTest, RebindingAndThePadReachEveryTextThatNamesAControl) {
    Input& in = engine.input();
    toMainMenu();
    ControlSlot highPunch;
    highPunch.name = "HighPunch";
    ASSERT_TRUE(in.rebind(highPunch, ControlKind::Key, "k"));

    click("ComboListButton");
    EXPECT_NE(comboLineWith(engine, "rising uppercut").find("(D, K)"), std::string::npos)
        << comboLineWith(engine, "rising uppercut");
    click("ComboListClose");
    click("SettingsButton");
    click("ControlsTab");
    click("ShowKeyboardControls");
    EXPECT_NE(textOf(engine, "DesktopControlsText1").find("K high punch"), std::string::npos)
        << textOf(engine, "DesktopControlsText1");
    click("HideControls");
    click("SettingsBack");

    arcadeFight(0, 0);
    const std::string hint = textOf(engine, "Player1ControlsText");
    EXPECT_NE(hint.find("K/G punch"), std::string::npos) << hint;
    EXPECT_EQ(hint.find('{'), std::string::npos) << "every word filled: " << hint;

    // A pad press: the hints and the combo list name its buttons now.
    in.setPadButton(0, "dpdown", true);
    step();
    in.setPadButton(0, "dpdown", false);
    step();
    EXPECT_NE(textOf(engine, "Player1ControlsText").find("Y/X punch"), std::string::npos)
        << textOf(engine, "Player1ControlsText");
    gc->pauseGame();
    click("PauseComboListButton");
    EXPECT_NE(comboLineWith(engine, "rising uppercut").find("(D-pad right, Y)"), std::string::npos)
        << comboLineWith(engine, "rising uppercut");
    EXPECT_NE(textOf(engine, "ComboLine0").find("pad buttons"), std::string::npos) << textOf(engine, "ComboLine0");
}

TEST(KeyWords, WordsInBracesBecomeTheBoundControls) {
    Engine engine(flowConfig());
    const Input& in = engine.input();
    struct Case {
        const char* text;
        ControlKind kind;
        KeyWordStyle style;
        const char* shown;
    };
    const Case cases[] = {
        {"{Horizontal-}/{Horizontal+} walk", ControlKind::Key, KeyWordStyle::Full, "A/D walk"},
        {"{HighPunch2} and {Vertical2+}", ControlKind::Key, KeyWordStyle::Full, "Keypad 1 and Up"},
        {"{HighPunch2} and {Vertical2+}", ControlKind::Key, KeyWordStyle::Compact, "KP1 and \u2191"},
        {"{Power} power", ControlKind::Pad, KeyWordStyle::Full, "Right shoulder power"},
        {"{Power} power", ControlKind::Pad, KeyWordStyle::Compact, "RB power"},
        {"{key:Cancel} back", ControlKind::Pad, KeyWordStyle::Full, "Backspace / Escape back"},
        {"the {shown}, {pause}", ControlKind::Pad, KeyWordStyle::Full, "the pad buttons, Start"},
        {"{NoSuchControl} and {unclosed", ControlKind::Key, KeyWordStyle::Full, "{NoSuchControl} and {unclosed"},
    };
    for (const Case& c : cases) EXPECT_EQ(keyWords(in, c.text, c.kind, c.style), c.shown) << c.text;
}

}  // namespace
}  // namespace vk::test
