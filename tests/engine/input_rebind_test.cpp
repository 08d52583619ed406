// Rebinding: a new key or pad control for one action, its conflicts, the
// listen for the next press, the player's own bindings file beside the
// shipped one, and the reset.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/engine.h"
#include "platform/input.h"

namespace fs = std::filesystem;

namespace {

using vk::ControlKind;
using vk::ControlSlot;
using vk::Input;

// Reads the bytes unchanged, so files can be compared exactly. A file that cannot be opened gives
// an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Finds the slot in the engine's own list instead of building one, so that the contexts and player
// the conflict checks look at are filled in. An unknown name marks the test as failed but does not
// stop it, and the slot returned then has only its name and direction set.
ControlSlot slot(const std::string& name, int direction = 0) {
    for (const ControlSlot& s : Input::controlSlots())
        if (s.name == name && s.direction == direction) return s;
    ADD_FAILURE() << "no slot " << name << " " << direction;
    return {name, direction};
}

// A content folder holding a copy of the shipped bindings, and a data
// folder, both fresh for each test: nothing here can touch data/.
class RebindTest : public ::testing::Test {
protected:
    // The paths below are built from this one in the order they are declared, so root has to stay
    // first.
    fs::path root = fs::temp_directory_path() /
                    ("vk-rebind-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path content = root / "content";
    fs::path data = root / "data";
    fs::path shipped = content / "input" / "bindings.json";
    // Has the same file name as the shipped file and differs only by folder. Pointing the data
    // folder at content/input would therefore make the two one file.
    fs::path mine = data / "bindings.json";
    std::string shippedBytes;

    void SetUp() override {
        // Clears what an aborted run may have left. copy_file throws when its target already
        // exists. The data folder is not made here, so a first save has to create it.
        fs::remove_all(root);
        fs::create_directories(content / "input");
        fs::copy_file(fs::path(VK_SOURCE_DIR) / "data" / "input" / "bindings.json", shipped);
        shippedBytes = slurp(shipped);
    }
    void TearDown() override { fs::remove_all(root); }

    // A new engine on the same folders plays the part of a restart: it knows only what the files
    // say. Its log stays off stderr but can still be searched.
    std::unique_ptr<vk::Engine> engine(const fs::path& dataDir) const {
        vk::EngineConfig c;
        c.logToStderr = false;
        c.contentDir = content.string();
        c.dataDir = dataDir.string();
        return std::make_unique<vk::Engine>(c);
    }
    std::unique_ptr<vk::Engine> engine() const { return engine(data); }
    // Presses the key, reads the button without running a frame, then lets go so that the key does
    // not leak into the next check. It therefore tests the held state and not the press of a
    // frame.
    static bool held(Input& in, const std::string& key, const std::string& button) {
        in.setKey(key, true);
        const bool b = in.getButton(button);
        in.setKey(key, false);
        return b;
    }
};

TEST_F(RebindTest, NewKeyWorksAtOnceIsWrittenToThePlayersFileAndReadByTheNextStart) {
    {
        // This engine is destroyed at the end of the block, before the next one is built, so the
        // new key can reach the second engine only through the player's file.
        auto e = engine();
        Input& in = e->input();
        EXPECT_EQ(in.keysOf(slot("HighPunch")), std::vector<std::string>{"f"});
        // The key is given as a capital and comes back in lower case, the form in which it is kept
        // and compared.
        auto r = in.rebind(slot("HighPunch"), ControlKind::Key, "K");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->control, "k");
        EXPECT_EQ(r->previous, "f");
        EXPECT_TRUE(r->conflicts.empty());
        EXPECT_TRUE(r->saved);
        EXPECT_TRUE(held(in, "k", "HighPunch"));
        EXPECT_FALSE(held(in, "f", "HighPunch")) << "the old key no longer punches";
        EXPECT_TRUE(held(in, "keypad 1", "HighPunch2")) << "fighter 2's punch is untouched";
        EXPECT_TRUE(fs::exists(mine));
        // No temporary file may stay beside the finished one after a save.
        EXPECT_FALSE(fs::exists(data / "bindings.json.tmp"));
    }
    auto next = engine();
    Input& in = next->input();
    EXPECT_FALSE(next->log().contains("bindings"));
    EXPECT_EQ(in.keysOf(slot("HighPunch")), std::vector<std::string>{"k"});
    EXPECT_TRUE(held(in, "k", "HighPunch"));
    // Rebinding a key replaces only the key of the slot, so the shipped pad button has to come
    // back from the player's file together with the new key.
    in.setPadButton(0, "y", true);
    EXPECT_TRUE(in.getButton("HighPunch")) << "the pad button stays as it was";
    EXPECT_EQ(slurp(shipped), shippedBytes) << "the shipped file is never written";

    // A start without a data folder reads the shipped bindings only.
    auto plain = engine(fs::path());
    EXPECT_EQ(plain->input().bindings(), Input::defaultBindings());
}

TEST_F(RebindTest, ConflictsWithinAContextSwapAndAreReported) {
    // Each case names the slot that loses its control and what it gets in return, which is the old
    // control of the slot being rebound. HighPunch starts on f and takes g from LowPunch, so
    // LowPunch ends on f. An empty list means that the two uses share no context and both keep the
    // control, as with f for Submit.
    const struct Case {
        const char* what;
        ControlSlot slot;
        ControlKind kind;
        const char* control;
        std::vector<std::pair<ControlSlot, std::string>> taken;  // slot that had the control, what it has now
    } cases[] = {
        {"a key of the same fighter", slot("HighPunch"), ControlKind::Key, "g", {{slot("LowPunch"), "f"}}},
        {"a key of the other fighter", slot("HighPunch"), ControlKind::Key, "keypad 3", {{slot("HighKick2"), "f"}}},
        {"the other way of the same axis", slot("Horizontal", -1), ControlKind::Key, "d",
         {{slot("Horizontal", 1), "a"}}},
        {"a menu input and a direction", slot("Submit"), ControlKind::Key, "w", {{slot("Vertical", 1), "return"}}},
        {"fight and menu keys live apart", slot("Submit"), ControlKind::Key, "f", {}},
        {"a pad button of the same pad", slot("LowKick"), ControlKind::Pad, "b", {{slot("HighKick"), "a"}}},
        {"a trigger", slot("Taunt"), ControlKind::Pad, "righttrigger", {{slot("SuperCharge"), "lefttrigger"}}},
        {"the other pad's buttons are its own", slot("LowKick2"), ControlKind::Pad, "y", {{slot("HighPunch2"), "a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rebind of the case before was saved here. Without the removal this engine would
        // start from those swapped keys and the expected swaps would no longer hold.
        fs::remove_all(data);
        auto e = engine();
        Input& in = e->input();
        auto r = in.rebind(c.slot, c.kind, c.control);
        ASSERT_TRUE(r);
        // Has to stop the test on a mismatch, because the loop below uses the expected count to
        // index the conflicts.
        ASSERT_EQ(r->conflicts.size(), c.taken.size());
        for (size_t i = 0; i < c.taken.size(); ++i) {
            EXPECT_EQ(r->conflicts[i].slot, c.taken[i].first);
            EXPECT_EQ(r->conflicts[i].given, c.taken[i].second);
            auto now = c.kind == ControlKind::Key ? in.keysOf(c.taken[i].first) : in.padControlsOf(c.taken[i].first);
            EXPECT_EQ(now, std::vector<std::string>{c.taken[i].second});
        }
        auto mineNow = c.kind == ControlKind::Key ? in.keysOf(r->slot) : in.padControlsOf(r->slot);
        EXPECT_EQ(mineNow, std::vector<std::string>{c.control});
        // No two slots of one context (and one pad) share a control afterwards.
        for (const ControlSlot& a : Input::controlSlots())
            for (const ControlSlot& b : Input::controlSlots()) {
                // Contexts are bit sets, and a pair without a common bit may share a control. Both
                // fighters use one keyboard, so keys are compared across players here, while pad
                // controls are compared further down only within one player.
                if (a == b || !(a.contexts & b.contexts)) continue;
                for (const std::string& k : in.keysOf(a)) {
                    auto other = in.keysOf(b);
                    EXPECT_EQ(std::count(other.begin(), other.end(), k), 0) << a.name << " and " << b.name << ": " << k;
                }
                if (a.player != b.player) continue;
                for (const std::string& p : in.padControlsOf(a)) {
                    auto other = in.padControlsOf(b);
                    EXPECT_EQ(std::count(other.begin(), other.end(), p), 0) << a.name << " and " << b.name << ": " << p;
                }
            }
    }
}

TEST_F(RebindTest, ASlotWithNothingToGiveLeavesTheOtherUnboundAndThatSurvivesARestart) {
    {
        auto e = engine();
        Input& in = e->input();
        // Fighter 1's low punch on the pad only.
        std::vector<vk::InputBinding> list = in.bindings();
        // After both removals LowPunch has no key and HighPunch has no pad control. When LowPunch
        // then takes f there is no old key to hand back, so HighPunch loses the only binding it
        // had.
        std::erase_if(list, [](const vk::InputBinding& b) { return b.name == "LowPunch" && !b.positiveKey.empty(); });
        // and its high punch on a key only.
        std::erase_if(list, [](const vk::InputBinding& b) { return b.name == "HighPunch" && b.pad >= 0; });
        in.setBindings(list);
        auto r = in.rebind(slot("LowPunch"), ControlKind::Key, "f");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->conflicts.size(), 1u);
        EXPECT_EQ(r->conflicts[0].slot, slot("HighPunch"));
        EXPECT_EQ(r->conflicts[0].given, "") << "nothing to swap: unbound";
        EXPECT_TRUE(in.keysOf(slot("HighPunch")).empty());
        EXPECT_TRUE(held(in, "f", "LowPunch"));
        EXPECT_FALSE(held(in, "f", "HighPunch"));
    }
    // High punch has no binding left at all: the next start must not hand
    // it the shipped ones back behind the player's back.
    auto next = engine();
    // An action that the player's file does not mention normally gets its shipped bindings. The
    // file must therefore tell an action that was cleared from one that is merely absent, and both
    // the shipped key and the shipped pad button have to stay away.
    EXPECT_TRUE(next->input().keysOf(slot("HighPunch")).empty());
    EXPECT_TRUE(next->input().padControlsOf(slot("HighPunch")).empty());
    EXPECT_TRUE(held(next->input(), "f", "LowPunch"));
}

TEST_F(RebindTest, ControlsThatCannotServeASlotAreRefusedAndChangeNothing) {
    auto e = engine();
    Input& in = e->input();
    const auto before = in.bindings();
    // The known name is "space", so this one fails as a name. Escape on the next line is a real
    // key, but it is the one that cancels a listen and so cannot be bound.
    EXPECT_FALSE(in.rebind(slot("HighPunch"), ControlKind::Key, "spacebar"));
    EXPECT_FALSE(in.rebind(slot("HighPunch"), ControlKind::Key, "escape"));
    EXPECT_FALSE(in.rebind(slot("HighPunch"), ControlKind::Pad, "leftx")) << "sticks stay analogue";
    EXPECT_FALSE(in.rebind(slot("Vertical", -1), ControlKind::Pad, "lefttrigger")) << "a trigger reads 0 to 1 only";
    EXPECT_EQ(in.bindings(), before);
    // A refused rebind must not even create the player's file.
    EXPECT_FALSE(fs::exists(mine));
}

TEST_F(RebindTest, ListenTakesTheNextPressWhichTheGameNeverSees) {
    auto e = engine();
    Input& in = e->input();
    const int version = in.bindingsVersion();

    // A key for a key slot.
    in.beginCapture(slot("HighPunch"), ControlKind::Key);
    // The listen ends inside the call that reports the press, so the state can be checked without
    // running a frame.
    EXPECT_TRUE(in.capturing());
    in.setPadAxis(0, "leftx", 1.f);  // a stick is no press for a listen
    EXPECT_TRUE(in.capturing());
    in.setKey("k", true);
    EXPECT_FALSE(in.capturing());
    // The frame is needed for the next check: a press that had not been swallowed would show as a
    // key down only after a frame has latched it.
    e->runFrames(1);
    EXPECT_FALSE(in.getKeyDown("k")) << "the listen took the press";
    EXPECT_FALSE(in.getButton("HighPunch")) << "and it does not punch while held";
    // The key that was caught stays hidden from the game until it is released. A later press of it
    // then works as the new binding.
    in.setKey("k", false);
    auto out = in.takeCaptureOutcome();
    ASSERT_TRUE(out && out->rebinding);
    EXPECT_EQ(out->rebinding->control, "k");
    EXPECT_FALSE(in.takeCaptureOutcome()) << "an outcome is taken once";
    EXPECT_GT(in.bindingsVersion(), version);
    EXPECT_TRUE(held(in, "k", "HighPunch"));

    // Escape cancels and changes nothing; a pad press cancels a key listen.
    for (auto cancel : {+[](Input& i) { i.setKey("escape", true); }, +[](Input& i) { i.setPadButton(0, "b", true); }}) {
        const auto before = in.bindings();
        in.beginCapture(slot("LowKick"), ControlKind::Key);
        // The plus before each lambda turns it into a plain function pointer, which gives both the
        // one type that the list needs.
        cancel(in);
        EXPECT_FALSE(in.capturing());
        // A cancelled listen still yields an outcome, but one without a rebinding. That is how a
        // caller tells a cancel from a listen that is still waiting, which yields none.
        out = in.takeCaptureOutcome();
        ASSERT_TRUE(out);
        EXPECT_FALSE(out->rebinding);
        EXPECT_EQ(in.bindings(), before);
        // Both controls are released whichever one was pressed, so the next listen starts with
        // nothing held.
        in.setKey("escape", false);
        in.setPadButton(0, "b", false);
    }

    // A pad slot takes a button of any pad for its player's pad; keys other
    // than Escape are swallowed while it listens.
    in.beginCapture(slot("LowKick"), ControlKind::Pad);
    in.setKey("s", true);
    e->runFrames(1);
    EXPECT_TRUE(in.capturing());
    EXPECT_FALSE(in.getButtonDown("Vertical")) << "the swallowed key must not walk a menu";
    // The press comes from pad 1 but the slot belongs to fighter 1, so only the button name is
    // taken and the binding stays on pad 0. LowKick had a and LowPunch had x, and the two trade
    // places.
    in.setPadButton(1, "x", true);
    EXPECT_FALSE(in.capturing());
    EXPECT_EQ(in.padControlsOf(slot("LowKick")), std::vector<std::string>{"x"});
    EXPECT_EQ(in.padControlsOf(slot("LowPunch")), std::vector<std::string>{"a"}) << "swapped";
    EXPECT_EQ(in.padControlsOf(slot("LowPunch2")), std::vector<std::string>{"x"}) << "fighter 2's pad is its own";
    in.setPadButton(0, "x", true);
    EXPECT_TRUE(in.getButton("LowKick"));

    // A trigger crossing its threshold is a press for a listen; pulling it
    // further is no second press.
    in.beginCapture(slot("Power"), ControlKind::Pad);
    // The pull ends the listen at once. Taunt had the left trigger and Power the right shoulder
    // button, so Taunt gets the shoulder button in return.
    in.setPadAxis(0, "lefttrigger", 0.7f);
    out = in.takeCaptureOutcome();
    ASSERT_TRUE(out && out->rebinding);
    EXPECT_EQ(in.padControlsOf(slot("Power")), std::vector<std::string>{"lefttrigger"});
    EXPECT_EQ(in.padControlsOf(slot("Taunt")), std::vector<std::string>{"rightshoulder"});
    // The trigger was already past its threshold at 0.7, so going to 1 makes no new press: the
    // button reads held but not down.
    in.setPadAxis(0, "lefttrigger", 1.f);
    e->runFrames(1);
    EXPECT_FALSE(in.getButtonDown("Power"));
    EXPECT_TRUE(in.getButton("Power"));
}

TEST_F(RebindTest, ResetRestoresTheShippedBindingsAndKeepsTheOldFileAside) {
    auto e = engine();
    Input& in = e->input();
    in.rebind(slot("HighPunch"), ControlKind::Key, "k");
    in.rebind(slot("Block2"), ControlKind::Pad, "back");
    // Taken after both rebinds, so that the file set aside by the reset can be compared with the
    // last state the player had saved.
    const std::string written = slurp(mine);
    EXPECT_TRUE(in.resetBindings());
    EXPECT_EQ(in.bindings(), Input::defaultBindings());
    EXPECT_TRUE(held(in, "f", "HighPunch"));
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_EQ(slurp(data / "bindings.json.before-reset"), written);
    EXPECT_EQ(engine()->input().bindings(), Input::defaultBindings()) << "the next start reads the shipped file";
    EXPECT_EQ(slurp(shipped), shippedBytes);
}

TEST_F(RebindTest, BrokenPlayersFileIsKeptAsideAndTheShippedBindingsAreUsed) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"{\"bindings\": [", "not valid JSON"},
        {R"({"bindings": [{"name": "HighPunch", "positiveKey": "spacebar"}]})", "is not a key name"},
        {R"({"bindings": []})", "empty \"bindings\" list"},
        {R"({"bindings": [{"name": "HighPunch", "positiveKey": "k"}], "cleared": "HighPunch"})", "\"cleared\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Removes the set-aside file of the case before as well, which would otherwise be counted
        // again below.
        fs::remove_all(data);
        fs::create_directories(data);
        std::ofstream(mine) << c.text;
        auto e = engine();
        EXPECT_EQ(e->input().bindings(), Input::defaultBindings());
        EXPECT_FALSE(fs::exists(mine));
        // The end of the set-aside name is not fixed, so the folder is searched by prefix. Calling
        // rfind with position 0 only tests whether the name starts with the text.
        int aside = 0;
        for (auto& f : fs::directory_iterator(data))
            if (f.path().filename().string().rfind("bindings.json.broken-", 0) == 0) {
                ++aside;
                EXPECT_EQ(slurp(f.path()), c.text) << "kept as it was";
            }
        EXPECT_EQ(aside, 1);
        bool said = false;
        // One single line has to name the file, the fault and the fact that the file was kept;
        // three separate lines would not do.
        for (auto& l : e->log().recent())
            said |= l.find(mine.string()) != std::string::npos && l.find(c.why) != std::string::npos &&
                    l.find("kept as") != std::string::npos;
        EXPECT_TRUE(said);
        // Rebinding now starts a fresh file from the shipped bindings.
        ASSERT_TRUE(e->input().rebind(slot("Taunt"), ControlKind::Key, "z"));
        // The last case binds HighPunch to k in the broken file. Finding it on f after the restart
        // shows that nothing of that file was carried into the new one.
        EXPECT_TRUE(held(engine()->input(), "f", "HighPunch"));
        EXPECT_TRUE(held(engine()->input(), "z", "Taunt"));
    }
}

TEST_F(RebindTest, PlayersFileWithoutAnActionKeepsTheShippedBindingsOfThatAction) {
    fs::create_directories(data);
    // Written before "Taunt" existed, say.
    std::ofstream(mine) << R"({"bindings": [{"name": "HighPunch", "positiveKey": "k"}]})";
    auto e = engine();
    Input& in = e->input();
    EXPECT_TRUE(held(in, "k", "HighPunch"));
    // An entry in the player's file replaces the shipped bindings of its action and is not added
    // to them, so f no longer punches although the shipped file still lists it.
    EXPECT_FALSE(held(in, "f", "HighPunch"));
    EXPECT_TRUE(held(in, "y", "Taunt"));
    // A file that lacks actions is valid, so it stays in place and is not set aside like a broken
    // one.
    EXPECT_TRUE(fs::exists(mine));
}

TEST_F(RebindTest, ADataFolderThatIsTheShippedFolderNeverGetsWritten) {
    // With this data folder the player's file and the shipped file have the same path, so saving
    // would overwrite the shipped bindings.
    auto e = engine(content / "input");
    auto r = e->input().rebind(slot("HighPunch"), ControlKind::Key, "k");
    ASSERT_TRUE(r);
    // The rebind itself succeeds and only the save is declined, so a caller has to look at this
    // flag to know whether the key will last beyond the run.
    EXPECT_FALSE(r->saved);
    EXPECT_TRUE(held(e->input(), "k", "HighPunch")) << "in force for this run all the same";
    EXPECT_EQ(slurp(shipped), shippedBytes);
    EXPECT_TRUE(e->log().contains("not saved"));
}

}  // namespace
