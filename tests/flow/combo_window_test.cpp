// The combo window: the settings' choice reaches both fighters of the next
// fight; the quicker window brings a strike out a quarter of a second
// sooner after its press, and a combo still forms when its presses come
// within the quicker window (and no longer when they are spread wider).
#include <optional>
#include <string>

#include "fighter/fighter_controller.h"
#include "flow_fixture.h"
#include "platform/animation.h"
#include "platform/log.h"

namespace vk::test {
namespace {

constexpr const char* kMoves[] = {"HighPunch", "LowPunch", "HighKick", "LowKick", "ComboKick1", "ComboPunch1"};

// An arcade fight against the idle computer, the window chosen on the
// settings screen (choice 0 or 1; none: left as the store has it), from a
// store that may hold a window already.
struct Fight : GameRun {
    explicit Fight(std::optional<int> choice, std::optional<int> stored = std::nullopt) {
        if (stored) engine.prefs().setInt("ComboWindow", *stored);
        toMainMenu();
        if (choice) {
            click("SettingsButton");
            choose("ComboWindowDrop", *choice);
            click("SettingsBack");
        }
        arcadeFight(0, 3);
        seconds(1.f);  // both fighters ready
    }
    FighterController& f1() { return *gc->player1FighterController.get(); }
    FighterController& f2() { return *gc->player2FighterController.get(); }
    // Presses the key for one frame and counts the frames (the press's own
    // as 1) until the fighter's right hand is out: the punch has started.
    int framesToPunch(const std::string& key) {
        engine.input().setKey(key, true);
        step();
        engine.input().setKey(key, false);
        for (int n = 1; n < 200; ++n) {
            if (GameObject* hand = f1().rightHand.get(); hand && hand->activeSelf()) return n;
            step();
        }
        return -1;
    }
    // The first move fighter 1's base layer goes into (a state or a blend towards it).
    std::string nextMove(int frames = 80) {
        Animator& a = *f1().animator.get();
        for (int i = 0; i < frames; ++i) {
            step();
            const std::string s = a.isInTransition(0) ? a.nextStateName(0) : a.currentStateName(0);
            for (const char* m : kMoves)
                if (s == m) return s;
        }
        return "nothing";
    }
    // Walk ahead for a frame, then the low kick `gap` frames later.
    std::string forwardThenKick(int gap) {
        engine.input().setKey("d", true);
        step();
        engine.input().setKey("d", false);
        step(gap - 1);
        engine.input().setKey("j", true);
        step();
        engine.input().setKey("j", false);
        const std::string m = nextMove();
        seconds(2.f);  // the move plays out; ready again
        return m;
    }
};

TEST(ComboWindow, TheQuickerWindowStartsAStrikeAQuarterSecondSooner) {
    Fight designed(std::nullopt), quick(1);
    EXPECT_FLOAT_EQ(designed.f1().delayInButton, 0.5f);
    EXPECT_FLOAT_EQ(designed.f2().delayInButton, 0.5f);
    EXPECT_FLOAT_EQ(quick.f1().delayInButton, 0.25f);
    EXPECT_FLOAT_EQ(quick.f2().delayInButton, 0.25f) << "the computer waits the same quiet time";
    EXPECT_EQ(quick.engine.prefs().getInt("ComboWindow", 0), 250);

    const int slow = designed.framesToPunch("f"), fast = quick.framesToPunch("f");
    ASSERT_GT(slow, 0);
    ASSERT_GT(fast, 0);
    // 0.25 s is 16 frames of 1/64 s; the clip's own start-up is the same.
    EXPECT_EQ(slow - fast, 16) << "designed " << slow << " frames, quick " << fast;
    EXPECT_GT(slow, 32) << "the designed window alone is 32 frames";
    EXPECT_GT(fast, 16);

    // Choosing the designed window again stores 500 and the next fight waits 0.5 s.
    Fight back(0, 250);
    EXPECT_EQ(back.engine.prefs().getInt("ComboWindow", 0), 500);
    EXPECT_FLOAT_EQ(back.f1().delayInButton, 0.5f);
}

TEST(ComboWindow, ACombosPressesMustComeWithinTheChosenWindow) {
    Fight designed(0), quick(1);
    // 6 frames (0.09 s) apart: one combo with either window.
    EXPECT_EQ(designed.forwardThenKick(6), "ComboKick1");
    EXPECT_EQ(quick.forwardThenKick(6), "ComboKick1");
    // 20 frames (0.31 s) apart: still one combo in the designed window;
    // the quicker one has acted on the walk before the kick comes.
    EXPECT_EQ(designed.forwardThenKick(20), "ComboKick1");
    EXPECT_EQ(quick.forwardThenKick(20), "LowKick");
}

TEST(ComboWindow, TheScreenShowsTheStoredWindow) {
    const struct {
        std::optional<int> stored;
        int shown;
    } cases[] = {{std::nullopt, 0}, {500, 0}, {250, 1}, {7, 0}, {-250, 0}};
    for (const auto& c : cases) {
        GameRun g;
        if (c.stored) g.engine.prefs().setInt("ComboWindow", *c.stored);
        g.toMainMenu();
        g.click("SettingsButton");
        EXPECT_EQ(g.scene().findByName("ComboWindowDrop")->getComponent<Dropdown>()->value(), c.shown)
            << (c.stored ? *c.stored : 0);
    }
}

TEST(ComboWindow, ADamagedStoreWaitsHalfASecondAndSaysSo) {
    GameRun g;
    g.engine.prefs().setInt("ComboWindow", 7);
    g.toMainMenu();
    g.arcadeFight(0, 3);
    EXPECT_FLOAT_EQ(g.gc->player1FighterController->delayInButton, 0.5f);
    EXPECT_FLOAT_EQ(g.gc->player2FighterController->delayInButton, 0.5f);
    int said = 0;
    for (const std::string& l : g.engine.log().recent())
        said += l.find("stored combo window 7 ms is neither 500 nor 250; presses wait 0.5 s") != std::string::npos;
    EXPECT_EQ(said, 1);
}

// The combo list's note names the window chosen now.
TEST(ComboWindow, TheComboListSaysTheChosenWindow) {
    GameRun g;
    g.toMainMenu();
    g.click("SettingsButton");
    g.click("SettingsComboListButton");
    Text* note = g.scene().findByName("SettingsComboLines")->findDescendant("ComboLine0")->getComponent<Text>();
    EXPECT_NE(note->text.find("within half a second"), std::string::npos) << note->text;
    g.click("SettingsComboListClose");
    g.choose("ComboWindowDrop", 1);
    g.click("SettingsComboListButton");
    EXPECT_NE(note->text.find("within a quarter of a second"), std::string::npos) << note->text;
    EXPECT_EQ(note->text.find("{window}"), std::string::npos);
}

}  // namespace
}  // namespace vk::test
