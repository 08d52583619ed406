// Round set-up: layers, tags, collision switches, looks, health, rounds,
// brain speed and main-power counts.
#include <tuple>

#include "camera/camera_control.h"
#include "common/play_styles.h"
#include "match/increase_beam.h"
#include "match_fixture.h"
#include "common/online_player_record.h"
#include "platform/physics.h"
#include "platform/prefs.h"

namespace vk::test {
namespace {

// Checks a whole subtree, calling itself for each child, and names the part that differs. A null
// object fails and ends only this call, so the caller goes on with its other checks.
void expectTree(GameObject* o, int layer, const std::string& tag) {
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->layer(), layer) << o->name();
    EXPECT_EQ(o->tag(), tag) << o->name();
    for (GameObject* c : o->children()) expectTree(c, layer, tag);
}

// Follows one set-up from the built fighters to the stored keys. The indices 3 and 5 differ from
// each other and from the defaults, so a tag or a key taken from the wrong fighter shows.
TEST_F(MatchTest, LayersTagsAndCollisionSwitches) {
    startRound(3, 5);
    GameObject* p1 = gc->player1.get();
    GameObject* p2 = gc->player2.get();
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(p1->parent(), fs.fighter1Anchor);
    EXPECT_EQ(p2->parent(), fs.fighter2Anchor);
    // Every part but the balls carries its fighter's layer and index.
    for (auto [f, layer, tag] : {std::tuple{&f1(), 8, "3"}, {&f2(), 9, "5"}})
        for (GameObject* c : f->gameObject()->children())
            if (c != f->mainPowerBall.get() && c != f->beamBall.get()) expectTree(c, layer, tag);
    EXPECT_EQ(p1->layer(), 8);
    EXPECT_EQ(p2->tag(), "5");
    EXPECT_EQ(f1().mainPowerBall->layer(), 10);
    EXPECT_EQ(f2().mainPowerBall->layer(), 11);
    EXPECT_EQ(f1().beamBall->getComponent<IncreaseBeam>()->ball->layer(), 10);
    EXPECT_EQ(f2().beamBall->getComponent<IncreaseBeam>()->ball->layer(), 11);
    EXPECT_EQ(f2().mainPowerBall->tag(), "5");

    PhysicsWorld& ph = engine.physics();
    // Ignored pairs are a body with its own side's balls and each body layer with itself, so a
    // fighter cannot hit itself. The pairs in the next loop must still collide: the two bodies,
    // each ball layer with the opposing body, and ball with ball.
    for (auto [a, b] : {std::pair{8, 10}, {9, 11}, {8, 8}, {9, 9}}) EXPECT_TRUE(ph.getIgnoreLayerCollision(a, b));
    for (auto [a, b] : {std::pair{8, 9}, {10, 9}, {11, 8}, {10, 11}}) EXPECT_FALSE(ph.getIgnoreLayerCollision(a, b));

    EXPECT_EQ(f1().playerNumber, "");
    EXPECT_EQ(f2().playerNumber, "2");
    EXPECT_EQ(f1().gc.get(), gc);
    EXPECT_TRUE(f1().isPlayer);
    EXPECT_FALSE(f2().isPlayer);
    // Camera: fighter 2 first.
    ASSERT_EQ(fs.camera->targets.size(), 2u);
    EXPECT_EQ(fs.camera->targets[0].get(), p2);
    EXPECT_EQ(fs.camera->targets[1].get(), p1);
    // The stage of the chosen index is built once and kept.
    ASSERT_TRUE(gc->stage);
    EXPECT_EQ(gc->stage->name(), gc->allStages[5]);
    EXPECT_GT(gc->stage->children().size(), 2u);
    EXPECT_EQ(gc->nextRoundValue->text, "Round 1");
    EXPECT_EQ(gc->gameTimeCounter, 99);
    EXPECT_TRUE(gc->activatedOnce);
    // Progression keys written with their defaults.
    EXPECT_EQ(engine.prefs().getInt("Fighter3Power", -1), 4);
    EXPECT_EQ(engine.prefs().getFloat("Fighter3Speed", -1.f), 1.f);
    EXPECT_EQ(engine.prefs().getInt("Fighter3Level", -1), 1);
}

// Both sides pick index 4, and only fighter 2 changes to the second look, so the two can be told
// apart.
TEST_F(MatchTest, MirrorMatchShowsTheSecondLookOnFighterTwo) {
    startRound(4, 4);
    EXPECT_TRUE(f1().primaryMat->activeSelf());
    EXPECT_FALSE(f1().secondaryMat->activeSelf());
    EXPECT_FALSE(f2().primaryMat->activeSelf());
    EXPECT_TRUE(f2().secondaryMat->activeSelf());
}

TEST_F(MatchTest, DifferentFightersKeepTheirOwnLooks) {
    startRound(4, 6);
    EXPECT_TRUE(f2().primaryMat->activeSelf());
    EXPECT_FALSE(f2().secondaryMat->activeSelf());
}

// 40 lies outside the roster. Fighter 1's index 0 is good, yet that fighter is not built either,
// so a round never starts with one side alone.
TEST_F(MatchTest, BadFighterIndexIsReportedNotBuilt) {
    engine.log().clearRecent();
    startRound(0, 40);
    EXPECT_FALSE(gc->player1);
    EXPECT_TRUE(engine.log().contains("setUpRound"));
    // Frames without fighters must pass without ending the round; an absent fighter is not one at
    // zero health.
    step(5);  // and the controller keeps running without fighters
    EXPECT_TRUE(gc->gameObject()->activeInHierarchy());
    EXPECT_FALSE(gc->player1);
    EXPECT_FALSE(gc->player2);
    EXPECT_FALSE(gc->gameOver) << "no fighters is no knock-out";
}

// Levels already survived, the health left from the last fight, and the health the hero must start
// with.
struct SurvivalCase {
    int levels;
    float lastHealth;
    float expected;
};
class SurvivalHealth : public MatchTest, public ::testing::WithParamInterface<SurvivalCase> {};
// Only the hero carries health over; the opponent starts at 100 each time. The stored 3 rounds are
// there to show that survival plays 1 regardless.
TEST_P(SurvivalHealth, CarriesAndCaps) {
    const auto c = GetParam();
    engine.prefs().setInt("TotalRounds", 3);
    gc->gamePlayStyle = play_style::kSurvival;
    gc->totalSurvivedLevels = c.levels;
    gc->heroSurvivalHealth = c.lastHealth;
    startRound();
    EXPECT_FLOAT_EQ(f1().health, c.expected);
    EXPECT_FLOAT_EQ(f2().health, 100.f);
    EXPECT_EQ(gc->totalRounds, 1);
}
// With no level survived the 40 is ignored and the run starts at 100. After one level 40 comes
// back as 50, while 95 and 90 end at the cap of 100.
INSTANTIATE_TEST_SUITE_P(Match, SurvivalHealth,
                         ::testing::Values(SurvivalCase{0, 40.f, 100.f}, SurvivalCase{1, 40.f, 50.f},
                                           SurvivalCase{1, 95.f, 100.f}, SurvivalCase{3, 90.f, 100.f}));

// The survival values are filled in on purpose: arcade must ignore the carried 20 and the 2
// levels, and take its rounds from the store.
TEST_F(MatchTest, ArcadeHealthAndRoundsFromTheStore) {
    engine.prefs().setInt("TotalRounds", 3);
    gc->heroSurvivalHealth = 20.f;
    gc->totalSurvivedLevels = 2;
    startRound();
    EXPECT_FLOAT_EQ(f1().health, 100.f);
    EXPECT_EQ(gc->totalRounds, 3);
}

struct BrainSpeedCase {
    int difficulty;
    float period;
};
class BrainSpeed : public MatchTest, public ::testing::WithParamInterface<BrainSpeedCase> {};
// The difficulty is set before startRound because the set-up turns it into the period. Higher
// levels give shorter periods, from 1.2 down to 0.02, so the computer decides more often.
TEST_P(BrainSpeed, ByDifficulty) {
    gc->difficulty = GetParam().difficulty;
    startRound();
    EXPECT_FLOAT_EQ(f2().periodBrainSlowness, GetParam().period);
}
// 7 is outside the table: the template's own value stays.
INSTANTIATE_TEST_SUITE_P(Match, BrainSpeed,
                         ::testing::Values(BrainSpeedCase{0, 1.2f}, BrainSpeedCase{1, 0.4f}, BrainSpeedCase{2, 0.1f},
                                           BrainSpeedCase{3, 0.05f}, BrainSpeedCase{4, 0.02f},
                                           BrainSpeedCase{7, 1.f}));

// The online record overrides what arcade would use: 2 rounds instead of the stored 5, and a
// period of 0.33 instead of the 0.02 of difficulty 4. The opponent's 3 balls come from the record,
// the player's 2 from the store.
TEST_F(MatchTest, OnlineOpponentSetsRoundsSpeedBallsAndNames) {
    engine.prefs().setInt("TotalRounds", 5);
    engine.prefs().setString("Alias", "Kai");
    OnlinePlayerRecord opd;
    opd.alias = "Zed";
    opd.speed = 0.33f;
    opd.mainPowerCount = 3;
    gc->opdCurrentPlayer = opd;
    gc->gamePlayStyle = play_style::kOnline;
    gc->difficulty = 4;
    engine.prefs().setInt("Fighter0MainPower", 2);
    startRound(0, 2);
    EXPECT_EQ(gc->totalRounds, 2);
    EXPECT_FLOAT_EQ(f2().periodBrainSlowness, 0.33f);
    EXPECT_EQ(anim(f2()).getInteger("MainAttacks"), 3);
    EXPECT_EQ(anim(f1()).getInteger("MainAttacks"), 2);
    EXPECT_EQ(gc->upgradedCharacterNamePlayer1->text, "Kai/" + names[0]);
    EXPECT_EQ(gc->upgradedCharacterNamePlayer2->text, "Zed/" + names[2]);
}

// The record's speed is the brain's decision period; one outside what the
// game can reach (a record missing it reads 0) is kept inside 0.05 to 1 and
// said in the log, or the computer would decide every frame.
TEST_F(MatchTest, AnOnlineSpeedOutOfRangeIsKeptInsideIt) {
    struct Case {
        float speed, period;
        bool logged;
    };
    // The limits themselves are allowed and not logged. NaN needs its own case because its
    // comparisons are false, so a plain range check can let it through; it must end at the lower
    // limit.
    const Case cases[] = {{0.f, 0.05f, true},   {-2.f, 0.05f, true},      {0.01f, 0.05f, true},
                          {7.f, 1.f, true},     {std::nanf(""), 0.05f, true}, {0.05f, 0.05f, false},
                          {1.f, 1.f, false},    {0.4f, 0.4f, false}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        if (!first) {
            gc->resetAllValues();  // the last fight's fighters go at the end of this frame
            step();
        }
        OnlinePlayerRecord opd;
        opd.speed = c.speed;
        gc->opdCurrentPlayer = opd;
        gc->gamePlayStyle = play_style::kOnline;
        engine.log().clearRecent();
        if (first) {
            startRound(0, 2);
        } else {
            // The controller is already active after the first case, so later cases build their
            // round directly instead of starting it again.
            gc->setUpRound();
            step(2);
        }
        first = false;
        // Stops here if no fighter was built, since f2() below dereferences it.
        ASSERT_TRUE(gc->player2FighterController);
        EXPECT_FLOAT_EQ(f2().periodBrainSlowness, c.period);
        EXPECT_EQ(engine.log().contains("online opponent's speed"), c.logged);
    }
}

// A play style and score, with the ball counts both fighters must start the round with.
struct BallsCase {
    const char* what;
    int style;
    bool single;
    int p1Wins, p2Wins;
    int expected1, expected2;
};
class MainPowerCounts : public MatchTest, public ::testing::WithParamInterface<BallsCase> {};
// The store holds 5, and the carried counts are 2 and 3. With all three different, the number a
// fighter ends up with tells which source it came from.
TEST_P(MainPowerCounts, ByRoundAndPlayStyle) {
    const auto c = GetParam();
    engine.prefs().setInt("Fighter0MainPower", 5);
    gc->gamePlayStyle = c.style;
    gc->singlePlayerGame = c.single;
    gc->player1Wins = c.p1Wins;
    gc->player2Wins = c.p2Wins;
    gc->arcadePowerCountPlayer1 = 2;
    gc->arcadePowerCountPlayer2 = 3;
    startRound(0, 1);
    EXPECT_EQ(anim(f1()).getInteger("MainAttacks"), c.expected1) << c.what;
    EXPECT_EQ(anim(f2()).getInteger("MainAttacks"), c.expected2) << c.what;
    EXPECT_TRUE(f1().isPlayer);
    EXPECT_EQ(f2().isPlayer, !c.single);
}
// A round counts as the first while neither side has a win. Arcade then starts at 0, and survival
// and online take the stored 5 for the player. Any win, on either side, makes it a later round,
// which uses the carried 2 and 3.
INSTANTIATE_TEST_SUITE_P(
    Match, MainPowerCounts,
    ::testing::Values(BallsCase{"arcade first round", 0, true, 0, 0, 0, 0},
                      BallsCase{"arcade later round", 0, true, 1, 0, 2, 3},
                      BallsCase{"survival first round: stored count, opponent untouched", 1, true, 0, 0, 5, 0},
                      BallsCase{"survival later round", 1, true, 0, 1, 2, 3},
                      BallsCase{"online first round", 3, true, 0, 0, 5, 0},
                      BallsCase{"two players: carried every round", 2, false, 0, 0, 2, 3},
                      BallsCase{"two humans outside two-player style", 0, false, 1, 1, 0, 0}));

TEST_F(MatchTest, SecondRoundIsFreshButKeepsStageAndColours) {
    startRound(0, 1);
    GameObject* stage = gc->stage.get();
    Color own = gc->player1HitsColor;
    EXPECT_FALSE(own == (Color{0.f, 0.f, 1.f, 1.f}));
    // Changes the colour, the clock and the struggle flag as a played round might, so that the
    // checks below show the set-up putting each of them back.
    gc->player1Hits->color = {1.f, 0.f, 0.f, 1.f};
    gc->gameTimeCounter = 12;
    wide.beamStruggle = true;
    // The set-up is called directly here, so the old fighters are destroyed by hand. They leave
    // with the frame stepped below, after which the anchor must hold just the new one.
    engine.scene().destroy(gc->player1.get());
    engine.scene().destroy(gc->player2.get());
    gc->currentRound = 2;
    gc->setUpRound();
    step();
    EXPECT_EQ(gc->stage.get(), stage);
    EXPECT_TRUE(gc->player1Hits->color == own);
    EXPECT_EQ(gc->gameTimeCounter, 99);
    EXPECT_FALSE(wide.beamStruggle);
    EXPECT_EQ(gc->nextRoundValue->text, "Round 2");
    EXPECT_EQ(fs.fighter1Anchor->children().size(), 1u);
}

// Stored inverted: 1 means off, 0 on. The state starts opposite to the stored
// setting, so that only the round set-up can make it right.
TEST_F(MatchTest, VibrationFollowsTheStoredSetting) {
    engine.prefs().setInt("Vibration", 1);
    wide.vibrateMode = true;
    startRound();
    EXPECT_FALSE(wide.vibrateMode);
}

TEST_F(MatchTest, StoredVibrationZeroTurnsItOn) {
    engine.prefs().setInt("Vibration", 0);
    wide.vibrateMode = false;
    startRound();
    EXPECT_TRUE(wide.vibrateMode);
}

}  // namespace
}  // namespace vk::test
