// The controls panel: its rows show both players' bindings, and pressing a
// cell, then a key or pad button, rebinds through the engine's Input, by
// mouse and by menu navigation alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "flow/controls_panel.h"
#include "flow/controls_rebinder.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace vk {
namespace {

// Each test runs on an engine of its own over a temporary folder. SetUp copies the shipped
// bindings.json into its content folder, builds the panel without a parent and runs one frame. The
// helpers then feed keys, pad buttons or pointer presses and step the engine, so a test reads
// labels and the message only after the panel has had a frame to follow.
class ControlsPanelTest : public ::testing::Test {
protected:
    // Declared before the engine, so it is destroyed after it: the engine's content and data paths
    // both lie inside this folder.
    test::TempDir root{"vk-controls"};
    std::unique_ptr<Engine> engine;
    GameObject* panel = nullptr;

    void SetUp() override {
        fs::create_directories(root / "content" / "input");
        fs::copy_file(fs::path(VK_SOURCE_DIR) / "data" / "input" / "bindings.json",
                      root / "content" / "input" / "bindings.json");
        EngineConfig c;
        c.logToStderr = false;
        c.contentDir = (root / "content").string();
        // Apart from the content folder, so a bindings.json found here was saved during the test
        // and is not the copy made above.
        c.dataDir = (root / "data").string();
        engine = std::make_unique<Engine>(c);
        panel = buildControlsPanel(engine->scene());
        step();
    }
    void TearDown() override { engine.reset(); }
    void step(int frames = 1) { engine->runFrames(frames, 1.f / 64.f); }
    Input& in() { return engine->input(); }

    // A missing cell is recorded with EXPECT, since ASSERT cannot be used in a function that
    // returns a value. Callers must therefore cope with null: labelOf gives an empty label, click
    // stops the helper.
    Button* cell(const std::string& name) {
        GameObject* o = panel->findDescendant(name);
        EXPECT_TRUE(o) << name;
        return o ? o->getComponent<Button>() : nullptr;
    }
    std::string labelOf(const std::string& name) {
        Button* b = cell(name);
        return b ? b->label : "";
    }
    std::string message() { return panel->findDescendant("ControlsMessage")->getComponent<Text>()->text; }
    // A mouse click in the middle of the button, as the front end gives it.
    void click(const std::string& name) {
        Button* b = cell(name);
        ASSERT_TRUE(b);
        // The rectangle holds two opposite corners, (x, y) and (z, w), not a size: x = 100 and z =
        // 180 give a middle of 140.
        const Vec4 r = engine->ui().screenRect(*b);
        const Vec2 mid{(r.x + r.z) / 2.f, (r.y + r.w) / 2.f};
        engine->ui().pointerDown(0, mid);
        engine->ui().pointerUp(0, mid);
        step();
    }
    // Press and release get a frame each, so the key is down for one whole frame and up for the
    // next. Setting both before a single step would leave no frame with the key held.
    void tap(const std::string& key) {
        in().setKey(key, true);
        step();
        in().setKey(key, false);
        step();
    }
    void padTap(const std::string& button) {
        in().setPadButton(0, button, true);
        step();
        in().setPadButton(0, button, false);
        step();
    }
};

TEST_F(ControlsPanelTest, RowsShowBothPlayersKeysAndPadControls) {
    const struct {
        const char* cell;
        const char* label;
    } cases[] = {
        {"HighPunchKey", "F"},          {"HighPunchPad", "Y"},         {"HighPunch2Key", "Keypad 1"},
        {"HighPunch2Pad", "Y"},         {"LeftKey", "A"},              {"Right2Key", "Right"},
        {"UpPad", "D-pad up"},          {"Down2Pad", "D-pad down"},    {"TauntPad", "Left trigger"},
        {"SuperCharge2Key", "Keypad 8"}, {"SubmitKey", "Return / Space"}, {"SubmitPad", "A"},
        {"Cancel2Key", "Keypad 0"},     {"PowerPad", "Right shoulder"},
    };
    for (const auto& c : cases) EXPECT_EQ(labelOf(c.cell), c.label) << c.cell;
    EXPECT_EQ(panel->findDescendant("HighPunchName")->getComponent<Text>()->text, "High punch");

    // Every slot of both players has its key and pad cell, each a live button
    // the menus can reach, under a panel the controller navigation searches.
    auto* rebinder = panel->getComponent<ControlsRebinder>();
    ASSERT_TRUE(rebinder);
    // Two cells per slot, one for the key and one for the pad. The slot list already covers both
    // players, so there is no further factor for them.
    EXPECT_EQ(rebinder->cells.size(), Input::controlSlots().size() * 2);
    for (const auto& c : rebinder->cells) {
        // Fatal, because the next line goes through the button.
        ASSERT_TRUE(c.button) << c.slot.name;
        EXPECT_TRUE(c.button->interactable && c.button->gameObject()->activeInHierarchy());
    }
    // The tag sits on the panel's parent, not on the panel itself.
    EXPECT_EQ(panel->parent()->tag(), Ui::kPanelTag);
    EXPECT_TRUE(cell("ControlsReset"));
}

TEST_F(ControlsPanelTest, MountedInATabItFillsTheTabAndAddsNoPanelOfItsOwn) {
    GameObject* screen = engine->scene().createObject("OptionsScreen");
    screen->setTag(Ui::kPanelTag);
    GameObject* tab = engine->scene().createObject("ControlsWindow", screen);
    tab->addComponent<Image>()->rect.offsetMin = {-300.f, -300.f};
    GameObject* mounted = buildControlsPanel(engine->scene(), tab);
    EXPECT_EQ(mounted->parent(), tab);
    // SetUp's standalone panel brought one tagged object and the screen above is the second. A
    // third would mean that the mounted panel had made its own.
    EXPECT_EQ(engine->scene().findAllWithTag(Ui::kPanelTag).size(), 2u) << "the standalone one and the screen";
    EXPECT_EQ(mounted->getComponent<Image>()->rect.anchorMax, (Vec2{1.f, 1.f}));
}

TEST_F(ControlsPanelTest, ClickThenKeyRebindsAndTheConflictIsSaid) {
    // The click only starts the listen; the binding changes with the next key. High punch has F
    // and Low punch has G, so choosing G swaps the two and leaves neither without a key.
    click("HighPunchKey");
    EXPECT_TRUE(in().capturing());
    EXPECT_EQ(labelOf("HighPunchKey"), "Press a key...");
    EXPECT_EQ(message(), "Press a key for Player 1 High punch (Esc cancels)");

    tap("g");
    EXPECT_FALSE(in().capturing());
    EXPECT_EQ(labelOf("HighPunchKey"), "G");
    EXPECT_EQ(labelOf("LowPunchKey"), "F") << "the punch that had G takes the old key";
    EXPECT_EQ(message(), "Player 1 High punch: G. G was Player 1 Low punch's key: it now has F");
    // The listen is over, so G now counts as play input. It must press High punch alone, which
    // shows that the swap reached the bindings and not just the labels.
    in().setKey("g", true);
    EXPECT_TRUE(in().getButton("HighPunch"));
    EXPECT_FALSE(in().getButton("LowPunch"));
    EXPECT_TRUE(fs::exists(root / "data" / "bindings.json"));
}

TEST_F(ControlsPanelTest, PadPlayerWalksToACellAndRebindsWithAPadButton) {
    engine->ui().navigationEnabled = true;
    // Navigation moves from a selected object, so the test gives it a starting cell; d-pad down
    // then leads to the row below.
    engine->ui().setSelected(cell("HighPunchPad")->gameObject());
    padTap("dpdown");
    ASSERT_EQ(engine->ui().currentSelected(), cell("LowPunchPad")->gameObject());
    padTap("a");  // submit: the cell listens for a pad button
    EXPECT_TRUE(in().capturing());
    EXPECT_EQ(labelOf("LowPunchPad"), "Press a button...");
    // While the cell listens, B is taken as the new binding. Low punch gives up X for it, and High
    // kick, which had B, receives that X.
    padTap("b");
    EXPECT_EQ(labelOf("LowPunchPad"), "B");
    EXPECT_EQ(labelOf("HighKickPad"), "X");
    EXPECT_EQ(message(), "Player 1 Low punch: B. B was Player 1 High kick's button: it now has X");
    EXPECT_EQ(engine->ui().currentSelected(), cell("LowPunchPad")->gameObject())
        << "the press the listen took did not move the selection";
}

TEST_F(ControlsPanelTest, EscapeCancelsAndHidingThePanelEndsItsListen) {
    click("LowKickKey");
    tap("escape");
    EXPECT_FALSE(in().capturing());
    EXPECT_EQ(labelOf("LowKickKey"), "J");
    EXPECT_EQ(message(), "Nothing changed");
    // A cancelled listen must not save either, so no file may appear in the data folder.
    EXPECT_FALSE(fs::exists(root / "data" / "bindings.json"));

    click("LowKickKey");
    ASSERT_TRUE(in().capturing());
    panel->setActive(false);
    EXPECT_FALSE(in().capturing()) << "a hidden panel must not leave the keyboard listening";
    // With the listen ended by hiding, K must bind nothing. The bindings are read from Input, by
    // slot name and player index 0, where keys are in lower case, unlike the cell's "J".
    tap("k");
    EXPECT_EQ(in().keysOf({"LowKick", 0}), std::vector<std::string>{"j"});
}

TEST_F(ControlsPanelTest, ResetButtonBringsTheShippedBindingsBack) {
    // A rebind first, so that the reset has a change to undo and a saved file to put aside.
    click("BlockKey");
    tap("z");
    ASSERT_EQ(labelOf("BlockKey"), "Z");
    click("ControlsReset");
    EXPECT_EQ(labelOf("BlockKey"), "T");
    EXPECT_EQ(message(), "Controls reset to defaults");
    // The whole table is compared, so a reset that restored only the Block row would fail here.
    EXPECT_EQ(in().bindings(), Input::defaultBindings());
    EXPECT_FALSE(fs::exists(root / "data" / "bindings.json"));
    // The player's bindings are kept under another name, while bindings.json itself is gone.
    EXPECT_TRUE(fs::exists(root / "data" / "bindings.json.before-reset"));
}

}  // namespace
}  // namespace vk
