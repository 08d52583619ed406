// Named hardware axes and buttons, their bindings file, and virtual axes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <fstream>

#include "platform/engine.h"
#include "platform/input.h"

namespace fs = std::filesystem;

namespace {

// Unless told otherwise, the engine reads the real data folder of the source tree, so tests that
// use the default depend on the shipped bindings. The log is kept off stderr but still records
// lines that tests can search.
vk::EngineConfig quietConfig(std::string contentDir = std::string(VK_SOURCE_DIR) + "/data") {
    vk::EngineConfig c;
    c.logToStderr = false;
    c.contentDir = std::move(contentDir);
    return c;
}

class InputTest : public ::testing::Test {
protected:
    // The reference below points into this engine, so the engine must be declared first and live
    // as long.
    vk::Engine engine{quietConfig()};
    vk::Input& in = engine.input();
};

TEST_F(InputTest, VirtualAxisKeepsItsValueUntilSetAgainAndGoesAwayWhenRemoved) {
    EXPECT_FALSE(in.virtualAxisExists("HighPunch2"));
    EXPECT_EQ(in.virtualAxis("HighPunch2"), 0.f);

    in.registerVirtualAxis("HighPunch2");
    EXPECT_TRUE(in.virtualAxisExists("HighPunch2"));
    in.setVirtualAxis("HighPunch2", 1.f);
    engine.runFrames(30);
    EXPECT_EQ(in.virtualAxis("HighPunch2"), 1.f) << "a value stays across frames until set again";

    // A second button of the same name registering must not wipe a held value.
    in.registerVirtualAxis("HighPunch2");
    EXPECT_EQ(in.virtualAxis("HighPunch2"), 1.f);
    in.setVirtualAxis("HighPunch2", 0.f);
    EXPECT_EQ(in.virtualAxis("HighPunch2"), 0.f);

    in.setVirtualAxis("Horizontal", -1.f);  // setting registers
    EXPECT_TRUE(in.virtualAxisExists("Horizontal"));
    in.removeVirtualAxis("Horizontal");
    EXPECT_FALSE(in.virtualAxisExists("Horizontal"));
    EXPECT_EQ(in.virtualAxis("Horizontal"), 0.f);
    EXPECT_TRUE(in.virtualAxisExists("HighPunch2")) << "removing one axis leaves the others";
    // Virtual axes are not hardware: the named hardware axis stays at rest.
    in.setVirtualAxis("Vertical", 1.f);
    EXPECT_EQ(in.getAxis("Vertical"), 0.f);
}

TEST_F(InputTest, ShippedBindingsFileIsTheBuiltInDefaults) {
    // The engine read data/input/bindings.json at start-up without a complaint.
    EXPECT_FALSE(engine.log().contains("input bindings"));
    EXPECT_EQ(in.bindings(), vk::Input::defaultBindings());
    for (const char* base : {"Horizontal", "Vertical", "HighPunch", "LowPunch", "HighKick", "LowKick", "Power", "Block",
                             "Taunt", "SuperCharge", "Submit", "Cancel"}) {
        for (std::string name : {std::string(base), std::string(base) + "2"}) {
            // Keys and pad controls are counted apart, since one binding may carry both. A pad
            // number below zero means that the binding names no pad.
            int keyed = 0, padded = 0;
            for (auto& b : in.bindings()) {
                if (b.name != name) continue;
                keyed += !b.positiveKey.empty();
                padded += b.pad >= 0;
            }
            EXPECT_GT(keyed, 0) << name << " has no key";
            EXPECT_GT(padded, 0) << name << " has no pad control";
        }
    }
}

TEST_F(InputTest, KeysReachTheNamedAxesAndButtonsOfTheRightFighter) {
    in.setKey("d", true);
    // No frame is run in this test: axes and held buttons follow the current state of the keys at
    // once, and only presses wait for a frame.
    EXPECT_EQ(in.getAxis("Horizontal"), 1.f);
    EXPECT_EQ(in.getAxis("Horizontal2"), 0.f);
    in.setKey("a", true);
    EXPECT_EQ(in.getAxis("Horizontal"), 0.f) << "opposite keys cancel";
    in.setKey("d", false);
    // Letting go of d leaves a still held, so the axis swings from 0 to -1 and does not stay
    // cancelled.
    EXPECT_EQ(in.getAxis("Horizontal"), -1.f);
    in.setKey("a", false);

    in.setKey("W", true);  // key names are compared without case
    EXPECT_EQ(in.getAxis("Vertical"), 1.f);
    EXPECT_TRUE(in.getKey("w"));

    in.setKey("Keypad 1", true);
    EXPECT_TRUE(in.getButton("HighPunch2"));
    EXPECT_FALSE(in.getButton("HighPunch"));
    // A button read as an axis gives 1 while it is held.
    EXPECT_EQ(in.getAxis("HighPunch2"), 1.f);
    in.setKey("left", true);
    EXPECT_EQ(in.getAxis("Horizontal2"), -1.f);
}

TEST_F(InputTest, PadButtonsAndAxesReachTheNamedAxesLargestMagnitudeWinning) {
    in.setPadButton(1, "y", true);
    EXPECT_TRUE(in.getButton("HighPunch2"));
    EXPECT_FALSE(in.getButton("HighPunch")) << "pad 1 is fighter 2's";

    in.setPadAxis(0, "leftx", -0.7f);
    EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), -0.7f);
    // The value furthest from zero wins and the sources are not added up: the stick at -0.7 and
    // the key at 1 give 1, where a sum would give 0.3.
    in.setKey("d", true);
    EXPECT_EQ(in.getAxis("Horizontal"), 1.f) << "the key's full value beats the half-pushed stick";
    in.setKey("d", false);
    in.setPadButton(0, "dpleft", true);
    EXPECT_EQ(in.getAxis("Horizontal"), -1.f);
    // The direction button has to be released before the drift check, because its -1 would hide
    // what the stick reads.
    in.setPadButton(0, "dpleft", false);

    in.setPadAxis(0, "leftx", 0.1f);
    EXPECT_EQ(in.getAxis("Horizontal"), 0.f) << "stick drift inside the dead zone reads 0";

    // SDL sticks read +1 downwards; pushing up must ask for a jump.
    in.setPadAxis(0, "lefty", -0.8f);
    // The shipped binding inverts this stick, so a push of -0.8 reads as 0.8 with its size
    // unchanged.
    EXPECT_FLOAT_EQ(in.getAxis("Vertical"), 0.8f);

    // A trigger is an axis that also serves as a button: 0.9 counts as held and 0.3 does not, so
    // the threshold lies between them.
    in.setPadAxis(1, "lefttrigger", 0.9f);
    EXPECT_TRUE(in.getButton("Taunt2"));
    in.setPadAxis(1, "lefttrigger", 0.3f);
    EXPECT_FALSE(in.getButton("Taunt2"));

    // The y button of this pad has been down since the start of the test. Clearing the pad must
    // release it although no release was ever reported.
    in.clearPad(1);
    EXPECT_FALSE(in.getButton("HighPunch2"));
}

TEST_F(InputTest, ButtonDownHoldsOnlyInTheFrameOfThePress) {
    in.setKey("f", true);
    EXPECT_FALSE(in.getButtonDown("HighPunch")) << "a press counts from the next frame";
    engine.frame(1.f / 60.f);
    EXPECT_TRUE(in.getButtonDown("HighPunch"));
    EXPECT_TRUE(in.getKeyDown("f"));
    EXPECT_TRUE(in.anyKeyDown());
    // The key is already down, so reporting it again is no change and must not count as a second
    // press.
    in.setKey("f", true);  // key repeat from the window system
    engine.frame(1.f / 60.f);
    EXPECT_FALSE(in.getButtonDown("HighPunch"));
    EXPECT_TRUE(in.getButton("HighPunch"));
    EXPECT_FALSE(in.anyKeyDown());

    // A tap that goes down and up between two frames is still seen once,
    // as a press and as held for that one frame.
    in.setKey("f", false);
    // By the time the frame runs the key is up again, so its current state alone would miss the
    // tap. The press has to be remembered until a frame takes it.
    in.setKey("f", true);
    in.setKey("f", false);
    engine.frame(1.f / 60.f);
    EXPECT_TRUE(in.getButtonDown("HighPunch"));
    EXPECT_TRUE(in.getButton("HighPunch"));
    engine.frame(1.f / 60.f);
    EXPECT_FALSE(in.getButtonDown("HighPunch"));
    EXPECT_FALSE(in.getButton("HighPunch"));

    // Pad buttons follow the same rule as keys: down for one frame, then only held.
    in.setPadButton(0, "rightshoulder", true);
    engine.frame(1.f / 60.f);
    EXPECT_TRUE(in.getButtonDown("Power"));
    engine.frame(1.f / 60.f);
    EXPECT_FALSE(in.getButtonDown("Power"));
    EXPECT_TRUE(in.getButton("Power"));
}

// Code that reads held axes (the menus' "Submit" and "Vertical", the
// fighters' directions) sees a key or pad button tapped between two frames
// for exactly the frame that latched it.
TEST_F(InputTest, ASubFrameTapReadsHeldForOneFrame) {
    // Each case wraps its control in a function taking down or up, so keys and pad buttons run
    // through the same checks. Two of them expect -1, because a remembered tap must keep the
    // direction of its control and not merely read as held.
    const struct {
        const char* what;
        std::function<void(bool)> press;
        const char* axis;
        float value;
    } cases[] = {
        {"key on an axis's negative way", [&](bool d) { in.setKey("a", d); }, "Horizontal", -1.f},
        {"key of a button", [&](bool d) { in.setKey("return", d); }, "Submit", 1.f},
        {"pad button of an axis", [&](bool d) { in.setPadButton(0, "dpdown", d); }, "Vertical", -1.f},
        {"pad button", [&](bool d) { in.setPadButton(0, "a", d); }, "Submit", 1.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.press(true);
        c.press(false);
        // The control is already up and no frame has picked up the tap, so the axis still rests at
        // 0.
        EXPECT_EQ(in.getAxis(c.axis), 0.f) << "nothing before the frame latches it";
        engine.frame(1.f / 60.f);
        EXPECT_EQ(in.getAxis(c.axis), c.value);
        EXPECT_TRUE(in.getButton(c.axis));
        // The second frame drops the remembered tap. If it lasted longer, a single tap could act
        // twice in code that reads held axes.
        engine.frame(1.f / 60.f);
        EXPECT_EQ(in.getAxis(c.axis), 0.f) << "released: one frame only";
        EXPECT_FALSE(in.getButton(c.axis));
    }
    // Held across frames, a key reads held as before; released, it stops.
    in.setKey("d", true);
    // A key that really is held must not be cut off after one frame by the rule for taps.
    for (int i = 0; i < 3; ++i) {
        engine.frame(1.f / 60.f);
        EXPECT_EQ(in.getAxis("Horizontal"), 1.f);
    }
    in.setKey("d", false);
    engine.frame(1.f / 60.f);
    EXPECT_EQ(in.getAxis("Horizontal"), 0.f);
}

TEST_F(InputTest, UnknownNameReadsZeroAndIsLoggedOnce) {
    EXPECT_EQ(in.getAxis("Horizontl"), 0.f);
    EXPECT_FALSE(in.getButton("Horizontl"));
    int said = 0;
    for (auto& l : engine.log().recent()) said += l.find("\"Horizontl\"") != std::string::npos;
    // The name was read once as an axis and once as a button, yet the two reads share one log
    // line. Code that reads a wrong name every frame would otherwise flood the log.
    EXPECT_EQ(said, 1);
}

TEST_F(InputTest, ReadsFollowEveryChangeOfTheBindings) {
    // Read first, so that what is found by name afterwards must be found again.
    in.setKey("f", true);
    ASSERT_TRUE(in.getButton("HighPunch"));
    vk::InputBinding jump;
    jump.name = "Jump";
    jump.positiveKey = "Space";
    vk::InputBinding pad;
    pad.name = "Jump";
    // The number has two digits on purpose: pad 1 with "2dpup" and pad 12 with "dpup" give the
    // same text when number and name are joined without a separator, and the two must stay apart.
    pad.pad = 12;
    pad.padButton = "DPUP";
    in.setBindings({jump, pad});
    // The f key is still held here, so the button reads false only because its name is gone from
    // the new bindings.
    EXPECT_FALSE(in.getButton("HighPunch")) << "a name the bindings no longer have";
    EXPECT_TRUE(engine.log().contains("\"HighPunch\""));
    EXPECT_FALSE(in.getButton("Jump"));
    in.setKey("SPACE", true);
    EXPECT_TRUE(in.getButton("Jump")) << "the first binding of the name";
    // The first binding has to be at rest before the pad checks, or it would answer for the second
    // one.
    in.setKey("space", false);
    EXPECT_FALSE(in.getButton("Jump"));
    in.setPadButton(1, "2dpup", true);  // "1:2dpup", not pad 12's "12:dpup"
    EXPECT_FALSE(in.getButton("Jump"));
    in.setPadButton(12, "DpUp", true);
    EXPECT_TRUE(in.getButton("Jump")) << "the second binding of the name";
}

TEST_F(InputTest, KeysReadInAnyCaseWhateverTheirLength) {
    const std::string longName(70, 'Q');  // longer than any key the front end names
    for (const std::string& name : {std::string("Keypad 1"), std::string("LEFT SHIFT"), longName}) {
        SCOPED_TRACE(name);
        std::string lower = name;
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        in.setKey(lower, true);
        EXPECT_TRUE(in.getKey(name));
        EXPECT_FALSE(in.getKeyDown(name)) << "a press counts from the next frame";
        engine.frame(1.f / 60.f);
        EXPECT_TRUE(in.getKeyDown(name));
        // Pressed in lower case and released in the name's own case: both must reach the same key,
        // or it would stay down forever.
        in.setKey(name, false);
        engine.frame(1.f / 60.f);
        EXPECT_FALSE(in.getKey(lower));
    }
}

// --- The bindings file -------------------------------------------------------------

class BindingsFileTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("vk-io-bindings-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir / "input"); }
    void TearDown() override { fs::remove_all(dir); }
    // Writes to the place where an engine looks when its content folder is dir, so the file has to
    // be written before the engine is built. Writing again replaces the old text.
    std::string write(const std::string& text) {
        std::string path = (dir / "input" / "bindings.json").string();
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(BindingsFileTest, ValidFileReplacesTheDefaults) {
    write(R"({"bindings": [
        {"name": "HighPunch", "positiveKey": "Z"},
        {"name": "Horizontal", "pad": 2, "padAxis": "rightx", "invertAxis": true, "deadZone": 0.5}
    ]})");
    vk::Engine engine(quietConfig(dir.string()));
    vk::Input& in = engine.input();
    EXPECT_FALSE(engine.log().contains("input bindings"));
    // The two bindings of the file are the whole list. Defaults for actions that the file does not
    // mention are not added.
    ASSERT_EQ(in.bindings().size(), 2u);
    in.setKey("f", true);
    EXPECT_FALSE(in.getButton("HighPunch")) << "the default key is gone";
    in.setKey("z", true);
    EXPECT_TRUE(in.getButton("HighPunch"));
    in.setPadAxis(2, "rightx", 0.4f);
    EXPECT_EQ(in.getAxis("Horizontal"), 0.f) << "inside the file's dead zone";
    // Outside the dead zone of 0.5 the value passes at full size and is only inverted: 0.6 becomes
    // -0.6. It is not rescaled from the edge of the zone, which would give -0.2.
    in.setPadAxis(2, "rightx", 0.6f);
    EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), -0.6f);
}

TEST_F(BindingsFileTest, MalformedOrMissingFileIsLoggedWithWhatIsWrongAndDefaultsAreUsed) {
    struct Case {
        const char* text;  // null: no file at all
        const char* why;
    };
    const Case cases[] = {
        {nullptr, "missing or unreadable"},
        {"{\"bindings\": [", "not valid JSON"},
        {"[1, 2]", "no \"bindings\" list"},
        {R"({"bindings": []})", "empty \"bindings\" list"},
        {R"({"bindings": [{"positiveKey": "z"}]})", "binding 0 has no \"name\""},
        {R"({"bindings": [{"name": "Block", "positiveKey": "z"}, {"name": "Taunt", "positivekey": "x"}]})",
         "binding 1 has an unknown member \"positivekey\""},
        {R"({"bindings": [{"name": "Block", "padButton": "a"}]})", "names a pad control but no \"pad\""},
        {R"({"bindings": [{"name": "Block", "pad": "one", "padButton": "a"}]})", "\"pad\" must be a whole number"},
        {R"({"bindings": [{"name": "Block", "positiveKey": 7}]})", "\"positiveKey\" must be a text"},
        {R"({"bindings": [{"name": "Block"}]})", "binds no key and no pad control"},
    };
    for (const Case& c : cases) {
        // Removes the file of the case before, so that a case without text really runs with no
        // file.
        fs::remove(dir / "input" / "bindings.json");
        if (c.text) write(c.text);
        vk::Engine engine(quietConfig(dir.string()));
        const std::string path = (dir / "input" / "bindings.json").string();
        // The path and the reason have to stand in the same line, so that a reader of the log
        // knows which file to mend.
        bool named = false;
        for (auto& l : engine.log().recent())
            named |= l.find(path) != std::string::npos && l.find(c.why) != std::string::npos;
        EXPECT_TRUE(named) << "expected a line naming " << path << " and saying " << c.why;
        EXPECT_EQ(engine.input().bindings(), vk::Input::defaultBindings()) << c.why;
        // Equal lists alone would not show that the defaults are in use, so one default key is
        // pressed as well.
        engine.input().setKey("f", true);
        EXPECT_TRUE(engine.input().getButton("HighPunch")) << "defaults in force after: " << c.why;
        // Loading the same file directly reports the failure to the caller too, and not just to
        // the log.
        EXPECT_FALSE(engine.input().loadBindings(path));
    }
}

TEST_F(BindingsFileTest, MisspeltControlNamesAndRunawayFilesAreSaidWithTheFieldAndDefaultsAreUsed) {
    std::string many;
    // Every entry is valid and only their number is wrong: 1100 is above the cap of 1024, so the
    // file as a whole is refused. The comma goes before each entry except the first, which keeps
    // the list valid JSON.
    for (int i = 0; i < 1100; ++i) many += std::string(i ? "," : "") + R"({"name": "Block", "positiveKey": "z"})";
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {R"({"bindings": [{"name": "Submit", "positiveKey": "spacebar"}]})",
         "binding 0 (\"Submit\"): \"positiveKey\": \"spacebar\" is not a key name"},
        {R"({"bindings": [{"name": "Block", "positiveKey": "z"}, {"name": "Horizontal", "positiveKey": "d",
             "negativeKey": "lft"}]})",
         "binding 1 (\"Horizontal\"): \"negativeKey\": \"lft\" is not a key name"},
        {R"({"bindings": [{"name": "Power", "pad": 0, "padButton": "righttrigger"}]})",
         "\"padButton\": \"righttrigger\" is not a game-pad button name"},
        {R"({"bindings": [{"name": "Vertical", "pad": 0, "padButton": "dpup", "padNegativeButton": "dpdwn"}]})",
         "\"padNegativeButton\": \"dpdwn\" is not a game-pad button name"},
        {R"({"bindings": [{"name": "Taunt", "pad": 1, "padAxis": "y"}]})", "\"padAxis\": \"y\" is not a game-pad axis name"},
        {"{\"bindings\": [" + many + "]}", "holds 1100 bindings, more than the cap of 1024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        write(c.text);
        vk::Engine engine(quietConfig(dir.string()));
        const std::string path = (dir / "input" / "bindings.json").string();
        bool named = false;
        for (auto& l : engine.log().recent())
            named |= l.find(path) != std::string::npos && l.find(c.why) != std::string::npos;
        EXPECT_TRUE(named);
        // One bad name rejects the whole file. In the second case binding 0 is correct, yet it is
        // not kept either.
        EXPECT_EQ(engine.input().bindings(), vk::Input::defaultBindings());
    }
}

TEST(ControlNames, SdlNamesInAnyCaseAndAnyOneCharacterAreKnown) {
    // The two-byte entry is one character in UTF-8 and counts as a key. Its first byte alone, in
    // the list below, is not a whole character and is refused.
    for (const char* k : {"a", "Z", "7", "/", "\xc3\xb6", "Return", "space", "keypad 1", "Keypad Enter", "left shift",
                          "F11", "up", "keypad = (as400)"})
        EXPECT_TRUE(vk::Input::isKeyName(k)) << k;
    // "enter" is unknown although "Return" and "Keypad Enter" are names, and a blank has to be
    // written as "space".
    for (const char* k : {"", "spacebar", "ab", "keypad", "enter", " ", "\t", "\xc3"}) EXPECT_FALSE(vk::Input::isKeyName(k)) << k;
    EXPECT_TRUE(vk::Input::isPadButtonName("DPUP"));
    // Triggers are axes and not buttons, so each name belongs to just one of the two lists. This
    // is why the bindings file refuses a trigger given as "padButton".
    EXPECT_FALSE(vk::Input::isPadButtonName("lefttrigger"));
    EXPECT_TRUE(vk::Input::isPadAxisName("lefttrigger"));
    EXPECT_FALSE(vk::Input::isPadAxisName("a"));
}

}  // namespace
