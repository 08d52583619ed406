// Recorded fights replay exactly: the keys of both players, pause and
// resume, a fight that is not the session's first, the computer brains from
// the fight seed; and a replay whose input was changed shows a desync at
// the first checkpoint after the change, naming what went wrong.
#include <gtest/gtest.h>

#include <algorithm>

#include "fighter/fighter_controller.h"
#include "flow/ui_clicks.h"
#include "platform/input.h"
#include "replay/replay_desk.h"
#include "replay/replay_recorder.h"
#include "replay_fixture.h"

namespace vk::test {
namespace {

int axisIndex(const ReplayFile& f, const std::string& name, int channel) {
    for (size_t i = 0; i < f.axes.size(); ++i)
        if (f.axes[i].name == name && f.axes[i].channel == channel) return static_cast<int>(i);
    return -1;
}

TEST(ReplayFight, TwoPlayersKeysReplayAndAChangedPressIsCaughtAtTheNextCheckpoint) {
    ReplayRun g;
    g.twoPlayers(1, 3);
    ASSERT_TRUE(ReplayDesk::of(g.e()).recorder().recording());
    g.step(60);
    g.hold("d", 40);  // fighter 1 walks ahead
    g.hold("j", 3);   // and kicks
    g.step(30);
    g.hold("left", 30);      // fighter 2 walks in
    g.hold("keypad 1", 3);   // and punches
    g.step(60);
    g.gc->goToMainMenu();
    g.step(2);
    ASSERT_FALSE(ReplayDesk::of(g.e()).recorder().recording()) << "leaving the fight ends the recording";
    const ReplayFile f = g.last();
    EXPECT_EQ(f.header.getInt("style"), 2);
    const int walk1 = axisIndex(f, "Horizontal", 0);
    ASSERT_GE(walk1, 0);
    ASSERT_GE(axisIndex(f, "Horizontal2", 0), 0);
    ASSERT_GE(axisIndex(f, "HighPunch2", 0), 0) << "fighter 2's presses are recorded too";

    const VerifyResult ok = verifyFile(f, "two_players");
    EXPECT_EQ(ok.status, VerifyResult::Matched) << ok.problem;
    EXPECT_GE(ok.checkpoints, 3);
    EXPECT_EQ(ok.checkpoints, ok.matched);

    // Fighter 1's walk turned the other way in the file.
    ReplayFile bad = f;
    auto ev = std::find_if(bad.axisEvents.begin(), bad.axisEvents.end(), [&](const ReplayFile::AxisEvent& e) {
        return e.axis == walk1 && e.value == 1.f;
    });
    ASSERT_NE(ev, bad.axisEvents.end());
    ev->value = -1.f;
    uint32_t expected = 0;
    for (const auto& c : bad.checkpoints)
        if (c.frame > ev->frame) {
            expected = c.frame;
            break;
        }
    const VerifyResult d = verifyFile(bad, "two_players_altered");
    EXPECT_EQ(d.status, VerifyResult::Desynced);
    EXPECT_NE(d.problem.find("desync at frame " + std::to_string(expected) + ": fighter 1 position"), std::string::npos)
        << d.problem;
}

// The combo window is the store's, so the header keeps it: a fight with the
// quicker one replays; the same file without the value (as a replay from
// before the setting) or with one the game does not know plays as the
// designed 0.5 s, and the strikes come out later than they were recorded.
TEST(ReplayFight, AQuickComboWindowFightReplaysAndWithoutItWaitsHalfASecond) {
    ReplayRun g;
    g.e().prefs().setInt("ComboWindow", 250);
    g.twoPlayers(1, 3);
    ASSERT_FLOAT_EQ(g.gc->player1FighterController->delayInButton, 0.25f);
    g.step(60);
    g.hold("d", 40);
    g.hold("f", 3);  // a punch 0.25 s after its press
    g.step(40);
    g.hold("left", 30);
    g.hold("keypad 1", 3);
    g.step(90);
    g.gc->goToMainMenu();
    g.step(2);
    const ReplayFile f = g.last();
    EXPECT_EQ(f.header.getInt("pref.ComboWindow"), 250);
    const VerifyResult ok = verifyFile(f, "quick_window");
    EXPECT_EQ(ok.status, VerifyResult::Matched) << ok.problem;
    EXPECT_EQ(ok.checkpoints, ok.matched);

    ReplayFile old = f;
    old.header.values().erase("pref.ComboWindow");
    const VerifyResult slow = verifyFile(old, "quick_window_as_old");
    EXPECT_EQ(slow.status, VerifyResult::Desynced) << "played back with 0.5 s, the punch comes out later";

    ReplayFile odd = f;
    odd.header.set("pref.ComboWindow", 7);
    const VerifyResult bad = verifyFile(odd, "quick_window_odd");
    EXPECT_EQ(bad.status, VerifyResult::Desynced);
    EXPECT_EQ(bad.problem, slow.problem) << "an unknown window plays as the designed one";
}

TEST(ReplayFight, PauseAndResumeAndPressesDuringThePauseReplay) {
    ReplayRun g;
    g.arcade(2, 5, 1);
    g.step(40);
    g.hold("d", 20);
    g.hold("escape", 2);  // the pause key, read in the frame steps
    ASSERT_EQ(g.e().time().timeScale(), 0.f);
    g.hold("f", 10);  // a press while paused still reaches the key buffer
    std::string why;
    ASSERT_TRUE(clickByName(g.e(), "ResumeButton", &why)) << why;  // a click between frames
    g.step(90);
    g.hold("g", 3);
    g.step(60);
    g.gc->goToMainMenu();
    g.step(2);
    const ReplayFile f = g.last();
    ASSERT_GE(f.ops.size(), 2u);  // (leaving for the menu resumes once more)
    EXPECT_EQ(f.ops[0].kind, OpKind::Pause);
    EXPECT_EQ(f.ops[0].point, OpPoint::FrameStart);
    EXPECT_EQ(f.ops[1].kind, OpKind::Resume);
    EXPECT_EQ(f.ops[1].point, OpPoint::BeforeFrame);
    const VerifyResult r = verifyFile(f, "pause");
    EXPECT_EQ(r.status, VerifyResult::Matched) << r.problem;
    EXPECT_EQ(r.checkpoints, r.matched);
}

TEST(ReplayFight, AFightLaterInTheSessionReplaysOnAFreshGame) {
    ReplayRun g(11);
    g.arcade(0, 1, 0);
    g.step(50);
    g.hold("a", 30);
    g.gc->goToMainMenu();
    g.step(20);
    g.arcade(3, 4, 2);
    g.step(30);
    g.hold("d", 50);
    g.hold("h", 3);
    g.step(120);
    g.gc->goToMainMenu();
    g.step(2);
    const ReplayFile f = g.last();
    EXPECT_EQ(f.header.getInt("p1"), 3);
    EXPECT_EQ(f.header.getInt("activatedOnce"), 1);
    const VerifyResult r = verifyFile(f, "second_fight");
    EXPECT_EQ(r.status, VerifyResult::Matched) << r.problem;
    EXPECT_EQ(r.checkpoints, r.matched);
}

TEST(ReplayFight, TheBrainReplaysFromTheFightSeedToTheSameEnd) {
    ReplayRun g(9, 4);  // the insane brain, against an idle fighter 1
    g.arcade(0, 6, 4);
    ASSERT_TRUE(g.untilRecorded(60 * 240)) << "the fight should be over within four minutes";
    const ReplayFile f = g.last();
    EXPECT_EQ(f.header.getInt("decided"), 1);
    EXPECT_EQ(f.header.getInt("winner"), 2);
    EXPECT_NE(static_cast<uint64_t>(f.header.getInt("seed")), g.e().config().seed) << "a fight seed of its own";
    const VerifyResult r = verifyFile(f, "brain");
    EXPECT_EQ(r.status, VerifyResult::Matched) << r.problem;
    EXPECT_EQ(r.outcome, f.header.getText("outcome"));
    EXPECT_EQ(r.outcome.rfind("P2 wins 0-1 | R1 KO P2", 0), 0u) << r.outcome;
}

TEST(ReplayFight, AMinusZeroOnAnAxisIsKeptApartFromZero) {
    // A pad that pushes "nowhere" toward a fighter on its left writes -0;
    // the fighter keeps that value, and a hash of its state sees the sign.
    ReplayRun g;
    g.twoPlayers(4, 5);
    g.e().input().setVirtualAxis("Horizontal2", -0.f);
    g.step(70);
    g.e().input().setVirtualAxis("Horizontal2", 0.f);
    g.step(70);
    g.gc->goToMainMenu();
    g.step(2);
    const ReplayFile f = g.last();
    const int axis = axisIndex(f, "Horizontal2", 1);
    ASSERT_GE(axis, 0);
    int changes = 0;
    for (const auto& e : f.axisEvents) changes += e.axis == axis;
    EXPECT_EQ(changes, 2) << "to -0 and back to 0";
    const VerifyResult r = verifyFile(f, "minus_zero");
    EXPECT_EQ(r.status, VerifyResult::Matched) << r.problem;
}

}  // namespace
}  // namespace vk::test
