// Ladders, locks, adverts and the result panel: the flow's rules on the
// real game scene, called the way its buttons call them.
#include "common/play_styles.h"
#include "engine/logged_adverts.h"
#include "fighter/fighter_controller.h"
#include "flow_fixture.h"
#include "online/online_player_data.h"

namespace vk::test {
namespace {

using ProgressionTest = FlowTest;

// The cast is to a reference, so an engine with another kind of adverts throws here and the test
// fails instead of reading a wrong number. The count runs on for the engine's life, so a test
// takes it once before it acts and compares differences.
int adverts(Engine& e) { return dynamic_cast<LoggedAdverts&>(e.adverts()).fullScreenRequests(); }

TEST_F(ProgressionTest, LockedFightersWaitForTheirLadder) {
    struct Case {
        int fighter;
        const char* key;
        int stored;
        bool unlocked;
    };
    // A ladder counts as completed at exactly 8: for fighter 7 both 7 and 9 refuse, 8 accepts.
    // Fighters 6 and 8 wait on nothing, so a stored 0 does not hold them back.
    const Case cases[] = {
        {7, "Difficulty-2", 7, false}, {7, "Difficulty-2", 8, true},    {7, "Difficulty-2", 9, false},
        {10, "Difficulty-3", 7, false}, {11, "Difficulty-3", 8, true},  {12, "Difficulty-4", 0, false},
        {13, "Difficulty-4", 8, true},  {6, "Difficulty-2", 0, true},   {8, "Difficulty-2", 0, true},
    };
    for (const Case& c : cases) {
        engine.prefs().setInt(c.key, c.stored);
        gc->gamePlayStyle = play_style::kArcade;
        gc->difficulty = 0;
        // A refused pick leaves the field alone, so it must start at -1 for each row. Otherwise
        // the 7 accepted in the second row would still stand in the third, where 9 is stored, and
        // look like an accepted pick.
        gc->selectedPlayer = -1;
        gc->selectPlayer(c.fighter);
        EXPECT_EQ(gc->selectedPlayer, c.unlocked ? c.fighter : -1) << c.fighter << " with " << c.key << " = " << c.stored;
        // The same rule is asked again through the two-player screen's pick, which reports by a
        // flag instead of a number. The flag is cleared first because a refusal does not touch it.
        gc->player1Ready = false;
        gc->player1Selected(c.fighter);
        EXPECT_EQ(gc->player1Ready, c.unlocked) << c.fighter;
    }
    // A refused pick replays its screen's box: shown, and counting afresh.
    engine.prefs().setInt("Difficulty-3", 7);
    gc->setDifficulty(0);  // hides the boxes the table showed
    gc->selectPlayer(10);
    // The box follows the method that was called: selectPlayer shows the single-player one and
    // leaves the other hidden, and player2Selected shows the multiplayer one. Both fighters used
    // here, 10 and 11, wait on Difficulty-3.
    EXPECT_TRUE(gc->singlePlayerHardest->activeSelf());
    EXPECT_FALSE(gc->multiPlayerHardest->activeSelf());
    gc->player2Selected(11);
    EXPECT_TRUE(gc->multiPlayerHardest->activeSelf());
}

TEST_F(ProgressionTest, AnAdvertOnEverySixthEntryIntoTheFighterChoice) {
    const int before = adverts(engine);
    for (int entry = 1; entry <= 6; ++entry) {
        gc->goToCharacterSelection();
        EXPECT_EQ(adverts(engine) - before, entry == 6 ? 1 : 0) << "entry " << entry;
    }
    // The advert puts the counter back to 0. The default of -1 tells a stored 0 from a key that
    // was never written.
    EXPECT_EQ(engine.prefs().getInt("AdShown", -1), 0);
    // With 5 in the store the very next entry is the sixth, so a single call brings the second
    // advert. The count is therefore read from the store at each entry, not kept in the
    // controller.
    engine.prefs().setInt("AdShown", 5);
    gc->goToCharacterSelection();
    EXPECT_EQ(adverts(engine) - before, 2);
}

TEST_F(ProgressionTest, RoundIsHalfToEvenAtTheGivenDecimals) {
    struct Case {
        float value;
        int decimals;
        float expected;
    };
    // 0.125 and 0.375 are exact in binary, so at two decimals they are true ties: 12.5 goes to the
    // even 12 and 37.5 to the even 38. 2.5 and 3.5 show the same with no decimals, giving 2 and 4.
    // 0.95 and 0.05 are not exact and must simply come back unchanged.
    const Case cases[] = {{0.95f, 2, 0.95f}, {1.f, 2, 1.f},    {2.5f, 0, 2.f},   {3.5f, 0, 4.f}, {-2.5f, 0, -2.f},
                          {-3.5f, 0, -4.f},  {0.125f, 2, 0.12f}, {0.375f, 2, 0.38f}, {2.4f, 0, 2.f}, {-2.6f, 0, -3.f},
                          {0.05f, 2, 0.05f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GameController::Round(c.value, c.decimals), c.expected) << c.value << " at " << c.decimals;
}

// What each ladder unlocks, as the difficulty screen and the lock boxes of
// both fighter choices say it: the same fighters the lock waits on.
TEST_F(ProgressionTest, TheScreensNameTheFightersEachLadderUnlocks) {
    // Searches the roots in turn and stops at the first match. A missing object or one without a
    // Text gives "(no <name>)" instead of a crash, so a failure names what was not found; the last
    // check of this test relies on that marker.
    auto text = [&](const std::string& name) {
        GameObject* o = nullptr;
        for (GameObject* r : scene().roots())
            if (!o) o = r->findDescendant(name);
        Text* t = o ? o->getComponent<Text>() : nullptr;
        return t ? t->text : std::string("(no ") + name + ")";
    };
    struct Case {
        int difficulty;
        const char* ladder;
        const char* box;
        std::string who;
    };
    // The names come from nameOf, so renaming a fighter changes both sides of the comparison. What
    // the table fixes is which fighters belong to which ladder.
    const Case cases[] = {{2, "Hard", "PlayerHard", gc->nameOf(7)},
                          {3, "Hardest", "PlayerHardest", gc->nameOf(10) + " and " + gc->nameOf(11)},
                          {4, "Insane", "PlayerInsane", gc->nameOf(12) + " and " + gc->nameOf(13)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ladder);
        EXPECT_EQ(text("Difficulty" + std::to_string(c.difficulty) + "Unlocks"), "Unlocks " + c.who);
        const std::string words = "Complete the " + std::string(c.ladder) + " ladder to unlock " + c.who + ".";
        // The box's name is put together from the screen and the ladder: "Single" + "PlayerHard" +
        // "Text" is "SinglePlayerHardText". Both screens must carry the same sentence.
        EXPECT_EQ(text("Single" + std::string(c.box) + "Text"), words);
        EXPECT_EQ(text("Multi" + std::string(c.box) + "Text"), words);
    }
    for (const char* none : {"Difficulty0Unlocks", "Difficulty1Unlocks"})
        EXPECT_EQ(text(none), std::string("(no ") + none + ")") << "Easy and Medium unlock nobody";
}

// The panel's badge goes by the level, at each edge of the five badges.
TEST_F(ProgressionTest, TheResultPanelsBadgeFollowsTheLevel) {
    Image* badge1 = scene().createObject("Badge1")->addComponent<Image>();
    gc->upgradedBadgePlayer1 = badge1;
    gc->selectedPlayer = 2;
    // The bands are not equally wide: up to 5 is badge 0, 6 to 15 is badge 1, 16 to 20 is 2, 21 to
    // 25 is 3, and from 26 on it is 4. Each pair sits on an edge, so a limit moved by one fails
    // here.
    const std::pair<int, int> cases[] = {{1, 0}, {5, 0}, {6, 1}, {15, 1}, {16, 2}, {20, 2}, {21, 3}, {25, 3}, {26, 4}, {90, 4}};
    for (auto [level, badge] : cases) {
        // The 2 in the key is the selected fighter's index, so it has to agree with selectedPlayer
        // above.
        engine.prefs().setInt("Fighter2Level", level);
        gc->updateFighterValues();
        EXPECT_EQ(gc->oldBadgeValuePlayer1, badge) << level;
        EXPECT_EQ(badge1->picture, gc->badgePictures[static_cast<size_t>(badge)]) << level;
    }
}

TEST_F(ProgressionTest, ResultPanelShowsTheStoredAndTheOpponentsValues) {
    Text* speed1 = scene().createObject("Speed1")->addComponent<Text>();
    Text* level2 = scene().createObject("Level2")->addComponent<Text>();
    Image* badge2 = scene().createObject("Badge2")->addComponent<Image>();
    gc->upgradedSpeedValuePlayer1 = speed1;
    gc->upgradedLevelPlayer2 = level2;
    gc->upgradedBadgePlayer2 = badge2;
    gc->selectedPlayer = 3;
    engine.prefs().setFloat("Fighter3Speed", 0.95f);
    engine.prefs().setInt("Fighter3Level", 5);
    gc->updateFighterValues();
    // The text must be the short decimal, without the digits a float's inexact 0.95 carries behind
    // it.
    EXPECT_EQ(speed1->text, "0.95");
    EXPECT_EQ(gc->oldBadgeValuePlayer1, 0);
    EXPECT_EQ(gc->oldPowerValuePlayer1, 4) << "the default of a fighter that never fought";

    // The opponent's half reads the online record; without one there is nothing to show.
    gc->updateComputerValues();
    EXPECT_EQ(level2->text, "");
    OnlinePlayerRecord opd;
    // 26 is the lowest level of the top badge, hence badge 4 below. The opponent's half uses the
    // same bands as the player's.
    opd.level = 26;
    opd.speed = 1.f;
    gc->opdCurrentPlayer = opd;
    gc->updateComputerValues();
    EXPECT_EQ(level2->text, "26");
    EXPECT_EQ(gc->oldBadgeValuePlayer2, 4);
    EXPECT_EQ(badge2->picture, gc->badgePictures[4]);
}

TEST_F(ProgressionTest, ClearingWithNoFightOnlyClearsWinsMarksAndTheOnlineOpponent) {
    gc->player1Wins = 2;
    gc->player2Wins = 1;
    GameObject* mark = scene().instantiate(*gc->victoryBadge.get(), gc->victoryPlayer1Scroll.get());
    GameObject* rec = scene().createObject("Record");
    // Both the link to the row and the record taken from it are filled, so finding each empty
    // after the reset proves that it was cleared.
    gc->opponentRow = rec->addComponent<OnlinePlayerData>();
    gc->opdCurrentPlayer = *gc->opponentRow.get();
    gc->resetAllValues();
    step();
    EXPECT_EQ(gc->player1Wins + gc->player2Wins, 0);
    EXPECT_EQ(scene().find(mark->id()), nullptr);
    EXPECT_FALSE(gc->opdCurrentPlayer);
    EXPECT_FALSE(gc->opponentRow);
    EXPECT_NE(scene().find(rec->id()), nullptr) << "the row itself belongs to the online list";
}

TEST_F(ProgressionTest, SaveGameKeepsFighterOnesHealthCutToAWholeNumber) {
    toMainMenu();
    arcadeFight(0, 0);
    // 63.9 tells cutting from rounding, which would store 64. The 1 in Fighter1Health is the
    // player's side; the fighter picked here has index 0.
    gc->player1FighterController->health = 63.9f;
    gc->saveGame();
    EXPECT_EQ(engine.prefs().getInt("Fighter1Health", -1), 63);
}

// A new run of a completed ladder locks its fighter again after the first
// win (the ladder's key drops from 8 to 1), but the fighter that run uses
// keeps fighting: the next opponent comes, not a lock box.
TEST_F(ProgressionTest, ARunKeepsItsFighterWhenItsLadderLocksItAgain) {
    // A completed ladder is needed first, since fighter 7 could not be picked for the new run
    // otherwise.
    engine.prefs().setInt("Difficulty-2", 8);
    toMainMenu();
    arcadeFight(2, 7);
    ASSERT_EQ(gc->selectedPlayer, 7);
    winFight();
    EXPECT_EQ(engine.prefs().getInt("Difficulty-2", 0), 1);
    // The lock really is closed again at this point. Without this check the steps below would also
    // pass if the fighter had simply stayed unlocked.
    EXPECT_FALSE(gc->fighterUnlocked(7));
    click("WonNextOpponent");
    seconds(5.1f);
    EXPECT_EQ(gc->selectedPlayer, 7);
    EXPECT_EQ(gc->currentStage, gc->hardArcade[1]);
    EXPECT_FALSE(shown(gc->singlePlayerHard));
    ASSERT_TRUE(gc->player1);
    // The tag is read from the fighter in the scene, so this shows that 7 was put into the new
    // fight, not merely that the selection field kept its value.
    EXPECT_EQ(gc->player1->tag(), "7");
}

// Leaving the completion screen while the closing sequence plays: the
// sequence ends with the fight, and nothing of it comes back later.
TEST_F(ProgressionTest, LeavingDuringTheClosingSequenceEndsIt) {
    toMainMenu();
    arcadeFight(0, 0);
    // Positions count from 0, so 7 is the last of the eight and the win completes the ladder.
    gc->currentSubLevel = 7;  // the eighth opponent
    winFight();
    // The pending call must exist before the screen is left; without it the quiet wait below would
    // prove nothing.
    ASSERT_TRUE(gc->isInvoking("lastStageGameOver"));
    click("CompleteMainMenu");
    EXPECT_TRUE(shown(gc->mainMenuScreen));
    EXPECT_TRUE(shown(gc->mainCamera));
    EXPECT_FALSE(shown(gc->stageCompleteScreen));
    // Any call left over from the sequence gets time to fire here, and would bring back the
    // completion screen or switch off the menu's camera.
    seconds(15.f);
    EXPECT_TRUE(shown(gc->mainMenuScreen));
    EXPECT_FALSE(shown(gc->stageCompleteScreen));
    EXPECT_TRUE(shown(gc->mainCamera));
}

TEST_F(ProgressionTest, OnlyTheRightLadderAndPositionPickTheOpponent) {
    struct Case {
        int style, difficulty, position, opponent;
    };
    // A row reads style, difficulty, position, opponent: {0, 3, 5, 7} says that the sixth place of
    // ladder 3 is fighter 7. Rows with -1 have no list to pick from.
    const Case cases[] = {
        {0, 0, 0, 0}, {0, 1, 1, 0}, {0, 3, 5, 7}, {0, 4, 0, 6}, {0, 5, 0, -1},  // no ladder 5: unchanged
        {1, 0, 5, 7}, {1, 1, 6, 9}, {1, 2, 0, 6}, {1, 3, 2, -1},                 // survival has three
        {3, 0, 0, -1},                                                           // online: none here
    };
    for (const Case& c : cases) {
        gc->gamePlayStyle = c.style;
        gc->difficulty = c.difficulty;
        gc->currentSubLevel = c.position;
        // Set before each pick, because a style or ladder without a list leaves the field as it
        // was. The 6 from ladder 4 would otherwise pass on to the row for ladder 5.
        gc->currentStage = -1;
        gc->selectPlayer(1);
        EXPECT_EQ(gc->currentStage, c.opponent) << "style " << c.style << " difficulty " << c.difficulty;
        // selectedStage is not reset between rows, so after a row that picks nobody it may still
        // hold an earlier opponent.
        if (c.opponent >= 0) {
            EXPECT_EQ(gc->selectedStage, c.opponent);
        }
    }
}

TEST_F(ProgressionTest, MenusKeepOrResetTheRun) {
    gc->difficulty = 3;
    gc->currentSubLevel = 4;
    gc->selectedPlayer = 2;
    // This menu drops the position and the fighter but keeps the chosen ladder; the main menu
    // below drops the ladder as well.
    gc->goToGameSelectionScreen();
    EXPECT_EQ(gc->difficulty, 3);
    EXPECT_EQ(gc->currentSubLevel, 0);
    EXPECT_EQ(gc->selectedPlayer, -1);
    gc->goToMainMenu();
    EXPECT_EQ(gc->difficulty, 0);
    gc->gamePlaySelection(3);
    EXPECT_EQ(gc->totalRounds, 2);
    // Style 0 takes its rounds from the store, while style 1 stays at a single round although 5 is
    // stored.
    engine.prefs().setInt("TotalRounds", 5);
    gc->gamePlaySelection(0);
    EXPECT_EQ(gc->totalRounds, 5);
    gc->gamePlaySelection(1);
    EXPECT_EQ(gc->totalRounds, 1);
}

}  // namespace
}  // namespace vk::test
