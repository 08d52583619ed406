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
    // Draws count for both sides, so a match of draws has no last round:
    // every round the words reach is said, and past them "Round" alone.
    for (int r = 1; r <= 1000; ++r)
        for (const std::string& c : PlayOnShow::roundClips(r, false)) clips.push_back(c);
    for (size_t i = 0; i < names.size(); ++i) clips.push_back("voice_" + std::to_string(i));
    for (const std::string& c : clips) EXPECT_FALSE(engine.audio().clip(c)->missing) << c;
}

TEST(RoundCalls, PastTheNinthRoundTheNumberIsSaidInWords) {
    using V = std::vector<std::string>;
    const struct {
        int round;
        V clips;
    } cases[] = {
        {1, {"round_1"}},
        {9, {"round_9"}},
        {10, {"round", "number_10"}},
        {19, {"round", "number_19"}},
        {20, {"round", "number_20"}},
        {23, {"round", "number_20", "number_3"}},
        {100, {"round", "number_1", "number_hundred"}},
        {120, {"round", "number_1", "number_hundred", "number_20"}},
        {999, {"round", "number_9", "number_hundred", "number_90", "number_9"}},
        {1000, {"round"}},
    };
    for (const auto& c : cases) EXPECT_EQ(PlayOnShow::roundClips(c.round, false), c.clips) << c.round;
    EXPECT_EQ(PlayOnShow::roundClips(12, true), V{"final_round"});
}

// Each word starts as the one before ends (less the announcer's echo), on
// game time, and "Fight!" waits for the whole call.
TEST_F(VoicesTest, ALongMatchOfDrawsCallsRoundTwentyThreeWordByWord) {
    gc->currentRound = 23;
    gc->player1Wins = gc->player2Wins = 22;  // many draws, both past the wins a match needs
    startRound();
    ASSERT_EQ(engine.audio().playLog(), std::vector<std::string>{"round"});
    Audio& audio = engine.audio();
    const double start = engine.time().time();
    for (const char* next : {"number_20", "number_3", "fight"}) {
        const float due = audio.length(*audio.clip(engine.audio().playLog().back())) - PlayOnShow::kOverlap;
        ASSERT_GT(due, 0.3f) << "the words are real clips with a length";
        const double from = engine.time().time();
        int frames = 0;
        while (said(next) == 0 && frames < 200) {
            step();
            ++frames;
        }
        ASSERT_EQ(said(next), 1) << next;
        EXPECT_NEAR(engine.time().time() - from, due, kDt + 1e-4) << next;
    }
    EXPECT_EQ(engine.audio().playLog(), (std::vector<std::string>{"round", "number_20", "number_3", "fight"}));
    EXPECT_GT(engine.time().time() - start, 1.5) << "later than a short round's \"Fight!\"";

    // A call once begun is said to its end: the banner hides after two
    // seconds, round 77's call takes longer.
    engine.audio().clearCounts();
    GameObject* banner = gc->nextRoundValue->gameObject();
    gc->currentRound = 77;
    banner->setActive(false);
    banner->setActive(true);
    step();
    ASSERT_EQ(engine.audio().playLog(), std::vector<std::string>{"round"});
    banner->setActive(false);
    runSeconds(3.f);
    EXPECT_EQ(engine.audio().playLog(), (std::vector<std::string>{"round", "number_70", "number_7"}));
}

}  // namespace
}  // namespace vk::test
