// The running round: clock, knock-outs, time-ups and draws, messages and
// what follows by play style, perfect banner, beam struggle, camera focus.
#include "camera/camera_control.h"
#include "common/play_styles.h"
#include "match/fight_observer.h"
#include "match/look_at_opponent.h"
#include "match_fixture.h"
#include "common/online_player_record.h"
#include "online/online_play.h"
#include "platform/prefs.h"

namespace vk::test {
namespace {

// Each test sets up the controller and the store, calls startRound, writes health, wins or
// animator values straight into the running round, and steps a frame so the controller judges
// them. Values that the set-up reads, such as the play style, go in before startRound. Values that
// the set-up itself writes, such as health and the ball counts, go in after it, or they would be
// overwritten.
class RoundTest : public MatchTest {
protected:
    // Runs before the test body, so a test that needs another number of rounds can still overwrite
    // it before startRound reads it. With 2 stored, a fighter who already has one win takes the
    // fight with the next, and most cases below rely on that.
    void SetUp() override { engine.prefs().setInt("TotalRounds", 2); }
    // Lets the clock run out at the next tick.
    void timeUp() {
        // The clock stands at 1 and the count at the period, so the next advance passes the period
        // and ticks the clock to 0, which ends the round. Set health first, because the round is
        // judged inside this step. The assertion at the end leaves only this helper, not the test
        // that called it.
        gc->gameTimeCounter = 1;
        gc->count = gc->period;
        step();
        ASSERT_TRUE(gc->gameOver);
    }
    // Gives an empty string when the text is missing or hidden, so comparing with "" checks that
    // no banner shows, whatever text the hidden object still holds.
    std::string drawText() const {
        Text* t = gc->drawText.get();
        return t && t->gameObject()->activeSelf() ? t->text : std::string();
    }
    // Counts the marks by the row's children. Wins written directly into the controller add none;
    // a mark appears only when a round ends.
    int badges(const ObjRef& row) const { return static_cast<int>(row->children().size()); }
};

// Measures a full round against game time. A tick writes the text first and then lowers the
// counter, so the text runs one behind: after the first tick the counter is 98 and the text still
// "99".
TEST_F(RoundTest, ClockTicksOncePerSecondAndShowsTheValueBeforeTheTick) {
    startRound();
    const double t0 = engine.time().time();
    EXPECT_EQ(gc->timeCounter->text, "99");  // the scene's own text before the first tick
    // The first tick falls at 51 steps of 0.02 s, which is 1.02 s. At 0.95 s it has not come, at
    // 1.05 s it has, and the second one at 2.04 s lies before the next check at about 2.07 s.
    runSeconds(0.95f);
    EXPECT_EQ(gc->gameTimeCounter, 99);
    runSeconds(0.1f);
    EXPECT_EQ(gc->gameTimeCounter, 98);
    EXPECT_EQ(gc->timeCounter->text, "99");
    runSeconds(1.02f);
    EXPECT_EQ(gc->timeCounter->text, "98");
    // The 99th tick ends the round with 1 on the clock. A tick comes at the
    // first step past the period and the count starts again from 0, so the
    // round lasts 99 ticks of 51 steps.
    for (int i = 0; i < 20000 && !gc->gameOver; ++i) step();
    EXPECT_TRUE(gc->gameOver);
    EXPECT_EQ(gc->timeCounter->text, "1");
    EXPECT_EQ(gc->gameTimeCounter, 0);
    // 99 ticks of 1.02 s make 100.98 s, not 99 s; the tolerance of 0.05 s is small enough to tell
    // the two apart.
    EXPECT_NEAR(engine.time().time() - t0, 99 * 1.02, 0.05);
}

// The played time is set before startRound and must come through the set-up, since a run spans
// several fights: 10 seconds already played plus 3 whole seconds here give 13.
TEST_F(RoundTest, SurvivalClockCountsPlayedSeconds) {
    gc->gamePlayStyle = play_style::kSurvival;
    gc->survivalTime = 10;
    startRound();
    runSeconds(3.05f);
    EXPECT_EQ(gc->survivalTime, 13);
}

// A double knock-out is not a draw: fighter 1 at zero loses whatever fighter 2 has left. The test
// then follows the whole end of a round, from the loser's stop through the winner's later stop to
// the next round.
TEST_F(RoundTest, BothAtZeroGivesTheRoundToFighterTwo) {
    startRound();
    f1().health = 0.f;
    f2().health = 0.f;
    step();
    EXPECT_TRUE(gc->gameOver);
    EXPECT_EQ(gc->player2Wins, 1);
    EXPECT_EQ(gc->player1Wins, 0);
    EXPECT_EQ(gc->gameOverText->text, "You Loose!");
    EXPECT_EQ(drawText(), "K.O");
    EXPECT_TRUE(gc->isInvoking("startGameAfterDelay"));
    EXPECT_EQ(gc->currentRound, 2);
    EXPECT_TRUE(gc->gameOverScreen->activeSelf());
    // Both rows gain a mark although only fighter 2 won, so the number of marks tells the rounds
    // played and not the wins.
    EXPECT_EQ(badges(gc->victoryPlayer2Scroll), 1);
    EXPECT_EQ(badges(gc->victoryPlayer1Scroll), 1);
    // The loser stops at once, the winner a second later.
    EXPECT_FALSE(f1().enabled());
    EXPECT_FALSE(f1().gameObject()->getComponent<LookAtOpponent>()->enabled());
    EXPECT_TRUE(f2().enabled());
    // With the loser dropped from the targets, the camera frames the winner alone.
    ASSERT_EQ(fs.camera->targets.size(), 1u);
    EXPECT_EQ(fs.camera->targets[0].get(), gc->player2.get());
    runSeconds(1.1f);
    EXPECT_FALSE(f2().enabled());
    EXPECT_FALSE(f2().gameObject()->getComponent<LookAtOpponent>()->enabled());
    // The next round is the flow's, 3 s after the end: fresh fighters, the win kept.
    const ObjectId before = gc->player1->id();
    // Together with the 1.1 s above this makes 3.1 s, just past the 3 s delay. The id was taken
    // beforehand because the old fighter is gone by now, and a different id shows that a new one
    // was built.
    runSeconds(2.f);
    EXPECT_FALSE(gc->gameOver);
    ASSERT_TRUE(gc->player1);
    EXPECT_NE(gc->player1->id(), before);
    EXPECT_EQ(gc->player2Wins, 1);
    EXPECT_EQ(gc->nextRoundValue->text, "Round 2");
}

// One win is in hand, so this knock-out makes two and decides the fight. The store holds 1 ball
// and the animator 4; the stored 1 must remain, unlike after a win on time, which writes the 4.
TEST_F(RoundTest, KnockOutWinThatTakesAnArcadeFightDoesNotStoreTheBalls) {
    engine.prefs().setInt("Fighter0MainPower", 1);
    gc->player1Wins = 1;
    startRound();
    // Set after startRound because in a later arcade round the set-up writes this count itself
    // from the carried one.
    anim(f1()).setInteger("MainAttacks", 4);
    f2().health = 0.f;
    engine.log().clearRecent();
    step();
    EXPECT_EQ(gc->player1Wins, 2);
    EXPECT_EQ(gc->gameOverText->text, "You win!");
    EXPECT_TRUE(gc->youWonScreen->activeSelf());
    // The ladder moves on.
    EXPECT_EQ(gc->currentSubLevel, 1);
    EXPECT_EQ(engine.prefs().getInt("Difficulty-0", 0), 1);
    EXPECT_EQ(gc->totalSurvivedLevels, 1);
    EXPECT_FALSE(gc->isInvoking("startGameAfterDelay"));
    EXPECT_EQ(engine.prefs().getInt("Fighter0MainPower", -1), 1);
}

// The counterpart of the knock-out case: the same second win, but reached on the clock with 40
// against 35 health. The default of -1 in the last check cannot be mistaken for a stored count.
TEST_F(RoundTest, TimeUpWinThatTakesTheFightStoresTheBalls) {
    gc->player1Wins = 1;
    startRound();
    anim(f1()).setInteger("MainAttacks", 4);
    f1().health = 40.f;
    f2().health = 35.f;
    timeUp();
    EXPECT_EQ(gc->player1Wins, 2);
    EXPECT_TRUE(gc->youWonScreen->activeSelf());
    EXPECT_EQ(engine.prefs().getInt("Fighter0MainPower", -1), 4);
}

// The same health as in the deciding case but with no earlier win, so the score is 1 of 2 and the
// next round is scheduled. The draw text stays hidden, as it belongs to knock-outs and to draws
// that go on.
TEST_F(RoundTest, TimeUpWithoutDecidingGoesOnWithoutText) {
    startRound();
    f1().health = 40.f;
    f2().health = 35.f;
    timeUp();
    EXPECT_EQ(gc->player1Wins, 1);
    EXPECT_EQ(gc->gameOverText->text, "You win!");
    EXPECT_EQ(drawText(), "");
    EXPECT_TRUE(gc->isInvoking("startGameAfterDelay"));
}

// One draw and what must follow from it. A draw gives each fighter a win, so it can decide a fight
// that was uneven before.
struct DrawCase {
    int p1, p2;            // wins before the draw
    int after1, after2;    // wins after it
    bool twoPlayers;
    const char* message;
    bool nextRound;
};
class DrawRules : public RoundTest, public ::testing::WithParamInterface<DrawCase> {};
// The wins are written after startRound and the health made equal just before the clock runs out,
// so the tick sees exactly the score of the case.
TEST_P(DrawRules, AtEqualHealth) {
    const auto c = GetParam();
    if (c.twoPlayers) {
        gc->singlePlayerGame = false;
        gc->gamePlayStyle = play_style::kTwoPlayers;
    }
    startRound();
    gc->player1Wins = c.p1;
    gc->player2Wins = c.p2;
    f1().health = f2().health = 50.f;
    timeUp();
    EXPECT_EQ(gc->player1Wins, c.after1);
    EXPECT_EQ(gc->player2Wins, c.after2);
    EXPECT_EQ(gc->gameOverText->text, c.message);
    EXPECT_EQ(gc->isInvoking("startGameAfterDelay"), c.nextRound);
    if (c.nextRound) {
        EXPECT_EQ(drawText(), "Draw");
    }
    // Both rows get a victory mark, both fighters stop at once.
    EXPECT_EQ(badges(gc->victoryPlayer1Scroll), 1);
    EXPECT_EQ(badges(gc->victoryPlayer2Scroll), 1);
    EXPECT_FALSE(f1().enabled());
    EXPECT_FALSE(f2().enabled());
    EXPECT_FALSE(gc->perfectText->activeSelf()) << "no perfect banner without a winner";
}
// From 1-0 the draw gives 2-1, so fighter 1 has the two wins and the lead and takes the fight.
// From 1-1 it gives 2-2: both have enough but nobody leads, so another round follows. The messages
// are compared letter by letter, and "You loose!" here is spelt differently from the knock-out's
// "You Loose!".
INSTANTIATE_TEST_SUITE_P(Match, DrawRules,
                         ::testing::Values(DrawCase{0, 0, 1, 1, false, "Time Up! DRAW!", true},
                                           DrawCase{1, 0, 2, 1, false, "You win!", false},
                                           DrawCase{1, 1, 2, 2, false, "Time Up! DRAW!", true},
                                           DrawCase{0, 1, 1, 2, false, "You loose!", false},
                                           DrawCase{1, 0, 2, 1, true, "Player1 Win!", false},
                                           DrawCase{0, 0, 1, 1, true, "Time Up! DRAW!", true}));

// What the fight's observers hear: every round's end with the fight so far,
// and the decision once, with the outcome, at the end of the round that
// decides it.
struct Listener final : FightObserver {
    // Keeps copies of what it is told, so a later round cannot change an outcome recorded earlier.
    // Both calls carry the same type; the decided flag tells a score so far from a final one.
    std::vector<FightOutcome> rounds, decided;
    void roundEnded(GameController&, const FightOutcome& soFar) override { rounds.push_back(soFar); }
    void fightDecided(GameController&, const FightOutcome& o) override { decided.push_back(o); }
};

TEST_F(RoundTest, ObserversHearEachRoundEndAndTheDecisionOnce) {
    Listener ear;
    // The list is given the address of a local object, which is why the test takes it off again
    // before the object goes out of scope.
    engine.shared<FightObservers>().add(&ear);
    startRound();
    f2().health = 0.f;  // round 1: a knock-out by fighter 1, with full health left
    step();
    ASSERT_EQ(ear.rounds.size(), 1u);
    EXPECT_TRUE(ear.decided.empty()) << "a next round follows";
    // Fighter 1 was never hurt, so the round is perfect as well as a knock-out.
    const RoundResult& r1 = ear.rounds[0].rounds.at(0);
    EXPECT_EQ(r1.winner, 1);
    EXPECT_TRUE(r1.knockOut);
    EXPECT_TRUE(r1.perfect);
    EXPECT_FALSE(ear.rounds[0].decided);
    EXPECT_EQ(ear.rounds[0].wins1, 1);

    runSeconds(3.1f);  // the flow's next round
    ASSERT_FALSE(gc->gameOver);
    f1().health = 40.f;
    f2().health = 35.f;
    timeUp();  // round 2 on time: fighter 1 takes the fight
    ASSERT_EQ(ear.decided.size(), 1u);
    const FightOutcome& o = ear.decided[0];
    EXPECT_TRUE(o.decided);
    EXPECT_EQ(o.winner, 1);
    EXPECT_EQ(o.wins1, 2);
    EXPECT_EQ(o.wins2, 0);
    ASSERT_EQ(o.rounds.size(), 2u);
    // Won by fighter 1 on time, with 40 health against 35, so neither a knock-out nor perfect. The
    // described text below puts the same values in words.
    EXPECT_EQ(o.rounds[1], (RoundResult{1, false, false, 40.f, 35.f}));
    EXPECT_EQ(o.describe(), "P1 wins 2-0 | R1 KO P1 perfect | R2 TIME P1 40-35 | beams 0");
    EXPECT_EQ(gc->fightOutcome, o);
    // Frames go on running after the end while the round stays over, which would show a decision
    // announced again on a later frame.
    runSeconds(2.f);
    EXPECT_EQ(ear.decided.size(), 1u) << "told once";
    engine.shared<FightObservers>().remove(&ear);
}

// One way an online round can end. The wins are those before the round, and the health values
// decide who gets this one.
struct OnlineEnd {
    const char* what;
    int p1Wins, p2Wins;
    float health1, health2;  // at the end of the round
    bool timeUp;
    const char* whoWon;      // empty: the fight goes on
    bool playerWon;
};
class OnlineOutcome : public RoundTest, public ::testing::WithParamInterface<OnlineEnd> {};
// Checks the online ending from both sides: the result screen and the opponent's record must
// change when the fight is decided, and neither may change when it goes on.
TEST_P(OnlineOutcome, HandsTheDecidedFightToTheOnlineUpdate) {
    const auto c = GetParam();
    addOnlinePlay(engine);  // the online half takes the fight's end
    OnlinePlayerRecord zed;
    zed.alias = "Zed";
    gc->opdCurrentPlayer = zed;
    // Looks at the record the controller holds and not at the local one it was set from, because
    // the result is counted on the controller's.
    const OnlinePlayerRecord* opd = &*gc->opdCurrentPlayer;
    gc->gamePlayStyle = play_style::kOnline;
    startRound();
    gc->player1Wins = c.p1Wins;
    gc->player2Wins = c.p2Wins;
    f1().health = c.health1;
    f2().health = c.health2;
    // Cleared just before the round ends, so the later search for "levelOver" sees only what this
    // ending logged.
    engine.log().clearRecent();
    if (c.timeUp)
        timeUp();
    else
        step();
    ASSERT_TRUE(gc->gameOver) << c.what;
    const bool decided = *c.whoWon != 0;
    EXPECT_EQ(gc->youOnlineScreen->activeSelf(), decided) << c.what;
    EXPECT_EQ(gc->isInvoking("startGameAfterDelay"), !decided) << c.what;
    if (decided) {
        EXPECT_EQ(gc->whoWonOnline->text, c.whoWon) << c.what;
        // The online update counted the result on the opponent's record.
        EXPECT_EQ(opd->loss, c.playerWon ? 1 : 0) << c.what;
        // The record is the opponent's, so the counts are seen from the other side: the player's
        // win is a loss there.
        EXPECT_EQ(opd->win, c.playerWon ? 0 : 1) << c.what;
    } else {
        EXPECT_EQ(opd->win + opd->loss, 0) << c.what;
    }
    // Never the offline ladder's ending.
    EXPECT_FALSE(gc->youWonScreen->activeSelf()) << c.what;
    EXPECT_FALSE(gc->youLooseScreen->activeSelf()) << c.what;
    EXPECT_FALSE(engine.log().contains("levelOver")) << c.what;
    EXPECT_EQ(gc->totalSurvivedLevels, 0) << c.what;
}
// Two wins take the fight. The draw turns 1-0 into 2-1 and the player wins; the time-up at 20
// against 30 health turns 1-1 into 1-2 and Zed wins; the first knock-out gives only 1-0, so a next
// round is due.
INSTANTIATE_TEST_SUITE_P(
    Match, OnlineOutcome,
    ::testing::Values(OnlineEnd{"knock-out that takes it", 1, 0, 80.f, 0.f, false, "You Win!", true},
                      OnlineEnd{"knock-out that loses it", 0, 1, 0.f, 80.f, false, "Zed Won!", false},
                      OnlineEnd{"first knock-out goes on", 0, 0, 80.f, 0.f, false, "", false},
                      OnlineEnd{"draw that takes it", 1, 0, 50.f, 50.f, true, "You Win!", true},
                      OnlineEnd{"time-up that loses it", 1, 1, 20.f, 30.f, true, "Zed Won!", false}));

// With two people playing, the message names the winning side instead of speaking to one player,
// and the single-player defeat screen stays hidden.
TEST_F(RoundTest, TwoPlayerKnockOuts) {
    gc->singlePlayerGame = false;
    gc->gamePlayStyle = play_style::kTwoPlayers;
    startRound();
    f1().health = 0.f;
    step();
    EXPECT_EQ(gc->gameOverText->text, "Player2 Win!");
    EXPECT_EQ(drawText(), "K.O");
    EXPECT_FALSE(gc->youLooseScreen->activeSelf());
}

// Each round leaves a mark in both rows: side by side in the order won,
// fighter 1's from the left edge inward, fighter 2's mirrored from the right;
// however many there are, they stay inside their row.
TEST_F(RoundTest, RoundMarksLieSideBySideInsideTheirRows) {
    // Replaces the 2 from SetUp before startRound reads it, so two wins do not yet reach the
    // total.
    engine.prefs().setInt("TotalRounds", 3);
    startRound();
    f2().health = 0.f;
    step();
    runSeconds(3.2f);
    ASSERT_FALSE(gc->gameOver) << "the second round has begun";
    f2().health = 0.f;
    step();
    Ui& ui = engine.ui();
    // Screen rectangles of a row's marks in child order. In each, x is the left edge and z the
    // right edge, so mark 1 lies clear of mark 0 when its x is beyond the other's z.
    auto rects = [&](const ObjRef& row) {
        std::vector<Vec4> out;
        for (GameObject* m : row->children()) out.push_back(ui.screenRect(*m->getComponent<Image>()));
        return out;
    };
    const std::vector<Vec4> one = rects(gc->victoryPlayer1Scroll), two = rects(gc->victoryPlayer2Scroll);
    ASSERT_EQ(one.size(), 2u);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_GT(one[1].x, one[0].z) << "fighter 1's second mark covers its first";
    EXPECT_LT(two[1].z, two[0].x) << "fighter 2's second mark covers its first";
    EXPECT_GT(two[0].x, 640.f);
    EXPECT_LT(one[0].z, 640.f);

    // Two marks from the rounds played and 15 added by hand make 17. Instantiating alone does not
    // place them, so layOutMarks is called afterwards.
    for (int i = 0; i < 15; ++i) engine.scene().instantiate(*gc->victoryBadge, gc->victoryPlayer1Scroll.get());
    gc->layOutMarks(gc->victoryPlayer1Scroll.get(), *gc->victoryBadge);
    const Vec4 row = ui.screenRect(*gc->victoryPlayer1Scroll->getComponent<Image>());
    const std::vector<Vec4> many = rects(gc->victoryPlayer1Scroll);
    ASSERT_EQ(many.size(), 17u);
    for (size_t k = 0; k < many.size(); ++k) {
        EXPECT_GE(many[k].x, row.x) << k;
        EXPECT_LE(many[k].z, row.z) << k;
        // A crowded row may let its marks overlap: only the left edges must keep rising, while the
        // two-mark case above demands a clear gap.
        if (k > 0) {
            EXPECT_GT(many[k].x, many[k - 1].x) << k << ": out of order";
        }
    }
}

// Only fighter 2's health is touched, so fighter 1 ends the round with the full 100.
TEST_F(RoundTest, PerfectBannerWhenAFighterEndsWithFullHealth) {
    startRound();
    f2().health = 0.f;
    step();
    EXPECT_TRUE(gc->perfectText->activeSelf());
}

TEST_F(RoundTest, NoPerfectBannerWhenBothAreHurt) {
    startRound();
    // One point below full is enough to lose the banner.
    f1().health = 99.f;
    f2().health = 0.f;
    step();
    EXPECT_FALSE(gc->perfectText->activeSelf());
}

// A finished survival run against the stored record: seconds and levels of this run, the wins
// stored before it, and whether the run replaces them.
struct SurvivalEnd {
    int played, levels, storedWins;
    const char* timeText;
    bool stored;
};
class SurvivalRunEnd : public RoundTest, public ::testing::WithParamInterface<SurvivalEnd> {};
// Survival fights have a single round, so one knock-out ends the run although SetUp stored 2. The
// stored time of 7 differs from each played time, which shows whether the time was replaced.
// Levels decide, and the time is stored or kept along with them.
TEST_P(SurvivalRunEnd, ShowsAndKeepsTheRecords) {
    const auto c = GetParam();
    engine.prefs().setInt("Survival0Wins", c.storedWins);
    engine.prefs().setInt("Survival0Time", 7);
    gc->gamePlayStyle = play_style::kSurvival;
    gc->survivalTime = c.played;
    gc->totalSurvivedLevels = c.levels;
    startRound();
    f1().health = 0.f;
    step();
    EXPECT_EQ(gc->survivalTimeText->text, c.timeText);
    EXPECT_EQ(gc->survivalLevel->text, std::to_string(c.levels) + " Wins");
    EXPECT_EQ(gc->gameOverText->text, "Survival Over! You Loose!");
    EXPECT_TRUE(gc->youLooseSurvivalScreen->activeSelf());
    EXPECT_EQ(engine.prefs().getInt("Survival0Wins", 0), c.stored ? c.levels : c.storedWins);
    EXPECT_EQ(engine.prefs().getInt("Survival0Time", 0), c.stored ? c.played : 7);
}
// A longer run with fewer levels than the record keeps both stored values.
INSTANTIATE_TEST_SUITE_P(Match, SurvivalRunEnd,
                         ::testing::Values(SurvivalEnd{75, 3, 1, "1 mins : 15 secs", true},
                                           SurvivalEnd{60, 2, 1, "60 seconds", true},
                                           SurvivalEnd{200, 1, 4, "3 mins : 20 secs", false}));

// A survival level is won with one knock-out, and here the knock-out does store the balls, unlike
// the arcade win above.
TEST_F(RoundTest, SurvivalLevelWonCountsAndStoresBalls) {
    gc->gamePlayStyle = play_style::kSurvival;
    startRound();
    anim(f1()).setInteger("MainAttacks", 2);
    f2().health = 0.f;
    step();
    EXPECT_EQ(gc->totalSurvivedLevels, 1);
    EXPECT_TRUE(gc->youWonScreen->activeSelf());
    EXPECT_EQ(engine.prefs().getInt("Fighter0MainPower", -1), 2);
}

TEST_F(RoundTest, BeamStruggleNobodyBreaksEndsAfterFiveSeconds) {
    startRound();
    // A struggle is held in three places, the two animators and the shared state, and its end has
    // to clear them all.
    anim(f1()).setBool("BeamStruggle", true);
    anim(f2()).setBool("BeamStruggle", true);
    wide.beamStruggle = true;
    step();
    EXPECT_TRUE(gc->beamStruggleBox->activeSelf());
    EXPECT_TRUE(gc->beamBackgroundEffect->activeSelf());
    // After 4.8 s the struggle still runs; 0.3 s more makes 5.1 s and passes the limit of five.
    runSeconds(4.8f);
    EXPECT_TRUE(wide.beamStruggle);
    runSeconds(0.3f);
    EXPECT_FALSE(wide.beamStruggle);
    EXPECT_FLOAT_EQ(wide.beamStruggleCounter, 0.f);
    EXPECT_FALSE(anim(f1()).getBool("BeamStruggle"));
    EXPECT_FALSE(anim(f2()).getBool("BeamStruggle"));
    EXPECT_FALSE(gc->beamStruggleBox->activeSelf());
    EXPECT_FALSE(gc->beamBackgroundEffect->activeSelf());
    EXPECT_TRUE(gc->impactPowerParticles[0]->activeSelf());
    // Either sign of the hit on fighter 1 will do, so the test does not depend on how far the hit
    // has got by this frame.
    EXPECT_TRUE(f1().powerImpacted || f1().powerImpactedCounter > 0.f);
}

// Only the shared flag is switched here, which shows that the panel follows that flag within a
// frame and needs no five-second end to be hidden.
TEST_F(RoundTest, StrugglePanelHiddenOnceAPowerHitEndedIt) {
    startRound();
    wide.beamStruggle = true;
    step();
    ASSERT_TRUE(gc->beamStruggleBox->activeSelf());
    wide.beamStruggle = false;
    step();
    EXPECT_FALSE(gc->beamStruggleBox->activeSelf());
}

// The targets are chosen anew as the round runs, from whether each fighter's charge object is
// active. One charging fighter is framed alone; none or both give the pair, with fighter 2 first
// in the usual order.
TEST_F(RoundTest, CameraFramesTheChargingFighterAlone) {
    startRound();
    f1().mainPowerStart->setActive(true);
    step();
    ASSERT_EQ(fs.camera->targets.size(), 1u);
    EXPECT_EQ(fs.camera->targets[0].get(), gc->player1.get());
    f1().mainPowerStart->setActive(false);
    step();
    ASSERT_EQ(fs.camera->targets.size(), 2u);
    EXPECT_EQ(fs.camera->targets[0].get(), gc->player2.get());
    EXPECT_EQ(fs.camera->targets[1].get(), gc->player1.get());
    // Both charging: both framed.
    f1().mainPowerStart->setActive(true);
    f2().mainPowerStart->setActive(true);
    step();
    EXPECT_EQ(fs.camera->targets.size(), 2u);
}

// The display is driven from the fighters' values: health 57 of 100 fills 0.57 of the bar, while
// rage fills its bar directly.
TEST_F(RoundTest, BarsTextsAndRageEffects) {
    startRound();
    f1().health = 57.f;
    anim(f2()).setFloat("Rage", 0.6f);
    anim(f1()).setInteger("MainAttacks", 2);
    step(2);
    EXPECT_FLOAT_EQ(gc->healthBarPlayer1->fillAmount, 0.57f);
    EXPECT_EQ(gc->healthPlayer1Text->text, "57");
    EXPECT_FLOAT_EQ(gc->rushBar2->fillAmount, 0.6f);
    EXPECT_EQ(gc->inGameMainPower1->text, "2");
    EXPECT_TRUE(gc->powerButtonEffect->activeSelf());
    EXPECT_TRUE(gc->rageModePlayer2->activeSelf());
    EXPECT_FALSE(gc->rageModePlayer1->activeSelf());
    // Both effects must also go out again. Rage of 0.6 shows the effect and 0.2 hides it, so the
    // limit lies between them, and no balls left hides the button's effect.
    anim(f2()).setFloat("Rage", 0.2f);
    anim(f1()).setInteger("MainAttacks", 0);
    step(2);
    EXPECT_FALSE(gc->rageModePlayer2->activeSelf());
    EXPECT_FALSE(gc->powerButtonEffect->activeSelf());
    // The anchors stand kAnchorDepth to either side of the middle, so the fighters start about
    // twice that apart.
    EXPECT_NEAR(wide.DistanceBetweenPlayers, 2.f * kAnchorDepth, 0.5f);
}

}  // namespace
}  // namespace vk::test
