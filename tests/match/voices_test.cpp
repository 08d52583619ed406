// The fight's voices: the announcer on the canvas's banners and result
// screens, round by round, and the fighters' own voices (UpdateVoice).
// Headless, every play is counted by clip name.
#include <string>
#include <vector>

#include "match/play_on_show.h"
#include "match/update_voice.h"
#include "match_fixture.h"
#include "platform/audio.h"
#include "platform/log.h"

namespace vk::test {
namespace {

class VoicesTest : public MatchTest {
protected:
    void SetUp() override { engine.prefs().setInt("TotalRounds", 2); }
    int said(const std::string& clip) { return engine.audio().playCount(clip); }
    // The next round, as the flow starts it 3 s after the last one ended
    // (it may have begun already).
    void nextRound() {
        const ObjectId last = lastFighter;
        for (int i = 0; i < 400; ++i) {
            GameObject* p = gc->player1.get();
            if (p && p->id() != last) break;
            step(1);
        }
        ASSERT_NE(gc->player1.get(), nullptr);
        ASSERT_NE(gc->player1->id(), last) << "no next round";
        lastFighter = gc->player1->id();
        step(2);
    }
    ObjectId lastFighter = 0;
    // The call comes in the frame after: the result banner's behaviours
    // start at the top of the frame after their first showing.
    void knockOut(FighterController& loser) {
        loser.health = 0.f;
        step(2);
        ASSERT_TRUE(gc->gameOver);
    }
};

TEST_F(VoicesTest, AFightIsCalledRoundByRound) {
    startRound();
    lastFighter = gc->player1->id();
    EXPECT_EQ(said("round_1"), 1);
    EXPECT_EQ(said("fight"), 0) << "the fight call waits for the round call";
    runSeconds(1.f);
    EXPECT_EQ(said("fight"), 1);

    knockOut(f2());
    EXPECT_EQ(said("ko"), 1);
    EXPECT_EQ(said("perfect"), 0);
    runSeconds(1.f);
    EXPECT_EQ(said("perfect"), 1) << "fighter 1 ended the round untouched";
    runSeconds(2.f);
    EXPECT_EQ(said("you_win"), 0) << "one round is not the match";

    nextRound();
    EXPECT_EQ(said("round_2"), 1);
    runSeconds(1.1f);
    f2().health = 50.f;  // no perfect for fighter 2 this time
    knockOut(f1());
    EXPECT_EQ(said("ko"), 2);

    nextRound();
    EXPECT_EQ(said("final_round"), 1) << "both one win away";
    EXPECT_EQ(said("round_3"), 0);
    runSeconds(1.1f);
    knockOut(f2());
    runSeconds(2.1f);
    EXPECT_EQ(said("ko"), 3);
    EXPECT_EQ(said("you_win"), 1);
    EXPECT_EQ(said("you_lose"), 0);
    EXPECT_EQ(said("time"), 0);
    EXPECT_EQ(said("fight"), 3);
}

struct RoundEnd {
    const char* name;
    void (*setUp)(GameController&);
    bool timeUp;  // else fighter 1 is knocked out
    std::vector<std::pair<const char*, int>> calls;
};

class RoundEndVoicesTest : public VoicesTest, public ::testing::WithParamInterface<RoundEnd> {};

TEST_P(RoundEndVoicesTest, HowTheRoundEndsDecidesTheCalls) {
    const RoundEnd& c = GetParam();
    c.setUp(*gc);
    startRound();
    f1().health = f2().health = 60.f;
    if (c.timeUp) {
        gc->gameTimeCounter = 1;
        gc->count = gc->period;
        step();
    } else {
        knockOut(f1());
    }
    ASSERT_TRUE(gc->gameOver);
    runSeconds(2.1f);
    for (const auto& [clip, n] : c.calls) EXPECT_EQ(said(clip), n) << clip;
}

INSTANTIATE_TEST_SUITE_P(
    Voices, RoundEndVoicesTest,
    ::testing::Values(
        RoundEnd{"TimeUpDraw", [](GameController&) {}, true,
                 {{"time", 1}, {"ko", 0}, {"draw", 1}, {"you_win", 0}, {"you_lose", 0}}},
        RoundEnd{"KnockOutLosesTheMatch", [](GameController& g) { g.player2Wins = 1; }, false,
                 {{"ko", 1}, {"you_lose", 1}, {"you_win", 0}, {"draw", 0}}},
        RoundEnd{"TimeUpLosesTheMatch", [](GameController& g) { g.player2Wins = 1; }, true,
                 {{"time", 1}, {"ko", 0}, {"you_lose", 1}, {"draw", 0}}},
        // The same match-over screen ends a two-player match: it names no loser.
        RoundEnd{"TwoPlayersMatchOver",
                 [](GameController& g) {
                     g.singlePlayerGame = false;
                     g.player2Wins = 1;
                 },
                 false, {{"ko", 1}, {"you_lose", 0}, {"you_win", 0}}}),
    [](const ::testing::TestParamInfo<RoundEnd>& i) { return std::string(i.param.name); });

TEST_F(VoicesTest, QuietWithoutAFightAndWhenHiddenBeforeItsTurn) {
    // The canvas is shown from the start, the controller is not: no fight, no calls.
    step(120);
    EXPECT_EQ(said("round_1"), 0);
    EXPECT_EQ(said("fight"), 0);

    startRound();
    EXPECT_EQ(said("round_1"), 1);
    gc->fightText->setActive(false);
    runSeconds(1.5f);
    EXPECT_EQ(said("fight"), 0) << "hidden before its delay: never said";
}

TEST_F(VoicesTest, FighterVoicePlaysForTheChosenSideEachTimeItIsShown) {
    const struct {
        int p1, p2;
        bool player1;
        const char* clip;  // null: nothing
    } cases[] = {
        {3, 5, true, "voice_3"},
        {3, 5, false, "voice_5"},
        {-1, 5, true, nullptr},  // nobody chosen yet
        {3, 99, false, nullptr},  // an index without a voice
    };
    ASSERT_EQ(gc->heroVoices.size(), names.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip ? c.clip : "nothing");
        engine.audio().clearCounts();
        gc->selectedPlayer = c.p1;
        gc->currentStage = c.p2;
        GameObject* versus = engine.scene().createObject("VersusVoice");
        versus->setActive(false);
        auto* v = versus->addComponent<UpdateVoice>();
        v->gc = gc;
        v->player1 = c.player1;
        versus->setActive(true);
        versus->setActive(false);
        versus->setActive(true);
        if (c.clip) {
            EXPECT_EQ(said(c.clip), 2) << "shown twice, said twice";
            EXPECT_EQ(engine.audio().totalPlays(), 2);
        } else {
            EXPECT_EQ(engine.audio().totalPlays(), 0);
        }
    }
}

// Counts what reaches the speakers.
struct CountingOutput : AudioOutput {
    std::vector<std::string> heard;
    void playOneShot(const SoundClip& c, float, SoundGroup) override { heard.push_back(c.name); }
    int play(const SoundClip& c, float, bool, SoundGroup) override {
        heard.push_back(c.name);
        return -1;
    }
    void stop(int) override {}
    void setVolume(int, float) override {}
};

TEST_F(VoicesTest, AClipWithoutAFileIsOneLogLineAndSilence) {
    CountingOutput out;
    engine.audio().setOutput(&out);
    GameObject* banner = engine.scene().createObject("OddBanner");
    banner->addComponent<PlayOnShow>()->clip = "no_such_call";
    for (int i = 0; i < 3; ++i) {
        banner->setActive(false);
        banner->setActive(true);
        step();
    }
    int lines = 0;
    for (const std::string& l : engine.log().recent()) lines += l.find("\"no_such_call\"") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(out.heard.empty());
    banner->getComponent<PlayOnShow>()->clip = "fight";
    banner->setActive(false);
    banner->setActive(true);
    step();
    EXPECT_EQ(out.heard, std::vector<std::string>{"fight"}) << "a real clip does reach the output";
    engine.audio().setOutput(nullptr);
}

TEST_F(VoicesTest, EveryCallTheFightCanMakeHasItsCommittedClip) {
    std::vector<std::string> clips = {"final_round", "fight", "ko", "perfect", "you_win", "you_lose", "time", "draw"};
    // Rounds up to the longest match the settings offer (5 wins: 9 rounds).
    for (int r = 1; r <= 9; ++r) clips.push_back(PlayOnShow::roundClip(r, false));
    for (size_t i = 0; i < names.size(); ++i) clips.push_back("voice_" + std::to_string(i));
    for (const std::string& c : clips) EXPECT_FALSE(engine.audio().clip(c)->missing) << c;
}

}  // namespace
}  // namespace vk::test
