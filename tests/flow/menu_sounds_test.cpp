// Which sound each press in the menus asks for, by clip name, as the
// engine's audio facility hears it headless: a move, a press with the
// pointer, a press with Submit, and a step back by the back input or a
// Back button. A back input with no screen behind says nothing.
#include <functional>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "platform/audio.h"
#include "platform/random.h"

namespace vk::test {
namespace {

struct MenuPress {
    const char* name;
    std::function<void(GameRun&)> before;  // from the main menu, before listening
    std::function<void(GameRun&)> press;
    std::vector<std::string> heard;
};

class MenuSoundsTest : public FlowTest, public ::testing::WithParamInterface<MenuPress> {};

TEST_P(MenuSoundsTest, EachPressAsksForItsSound) {
    const MenuPress& p = GetParam();
    toMainMenu();
    seconds(1.f);  // the pad's walk has found the menu's controls
    if (p.before) p.before(*this);
    engine.audio().clearCounts();
    const uint64_t random = engine.random().fingerprint();
    p.press(*this);
    step(2);
    EXPECT_EQ(engine.audio().playLog(), p.heard);
    EXPECT_EQ(engine.random().fingerprint(), random) << "a menu sound drew from the random source";
}

void toPlayStyles(GameRun& g) { g.click("PlayButton"); }

INSTANTIATE_TEST_SUITE_P(
    Sounds, MenuSoundsTest,
    ::testing::Values(
        MenuPress{"PointerPress", nullptr, [](GameRun& g) { g.click("PlayButton"); }, {"menu_click"}},
        MenuPress{"PointerPressOnBack", toPlayStyles, [](GameRun& g) { g.click("PlayStyleBack"); }, {"menu_back"}},
        // Opening a drop-down and choosing a row are two presses.
        MenuPress{"PointerChoosesARow", [](GameRun& g) { g.click("SettingsButton"); },
                  [](GameRun& g) { g.choose("ComboWindowDrop", 1); }, {"menu_click", "menu_click"}},
        MenuPress{"PadMove", nullptr, [](GameRun& g) { g.tapPad("dpdown"); }, {"menu_move"}},
        MenuPress{"PadSubmit", nullptr, [](GameRun& g) { g.tapPad("a"); }, {"menu_submit"}},
        MenuPress{"EnterSubmits", nullptr, [](GameRun& g) { g.tapKey("return"); }, {"menu_submit"}},
        MenuPress{"BackKey", toPlayStyles, [](GameRun& g) { g.tapKey("escape"); }, {"menu_back"}},
        MenuPress{"PadBack", [](GameRun& g) { g.click("SettingsButton"); }, [](GameRun& g) { g.tapPad("b"); },
                  {"menu_back"}},
        MenuPress{"BackWithNothingBehind", nullptr, [](GameRun& g) { g.tapKey("escape"); }, {}}),
    [](const ::testing::TestParamInfo<MenuPress>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vk::test
