// The menus walked as a player does: buttons pressed by name through the UI
// (the way a pointer would), or the game pad alone.
#include "fighter/fighter_controller.h"
#include "flow/game_scene.h"
#include "flow/saved_keys.h"
#include "flow/versus_countdown.h"
#include "platform/audio.h"
#include "engine/logged_adverts.h"
#include "flow_fixture.h"
#include "platform/rendering.h"

namespace vk::test {
namespace {

using MenuWalkTest = FlowTest;

int adverts(Engine& e) { return dynamic_cast<LoggedAdverts&>(e.adverts()).fullScreenRequests(); }

TEST_F(MenuWalkTest, HardLadderFromTheTitleToItsCompletion) {
    toMainMenu();
    arcadeFight(2, 0);
    const std::vector<int> expected = gc->hardArcade;  // 3, 5, 4, 2, 0, 7, 9, 8
    const int advertsBefore = adverts(engine);
    for (int fight = 0; fight < 8; ++fight) {
        ASSERT_EQ(gc->currentStage, expected[fight]) << "fight " << fight + 1;
        ASSERT_EQ(gc->selectedPlayer, 0);
        winFight();
        ASSERT_EQ(engine.prefs().getInt("Difficulty-2", 0), fight + 1);
        if (fight < 7) {
            ASSERT_TRUE(shown(gc->youWonScreen)) << "fight " << fight + 1;
            EXPECT_FALSE(reachable("LostRematch"));
            click("WonNextOpponent");
            ASSERT_TRUE(shown(gc->versusScreen));
            seconds(5.1f);
        }
    }
    // The third and the sixth win show an advert; the eighth none.
    EXPECT_EQ(adverts(engine) - advertsBefore, 2);

    // The completion: no next opponent and nothing to fight again.
    EXPECT_TRUE(shown(gc->stageCompleteScreen));
    EXPECT_FALSE(shown(gc->youWonScreen));
    EXPECT_FALSE(reachable("WonNextOpponent"));
    EXPECT_FALSE(reachable("LostRematch"));
    EXPECT_TRUE(reachable("CompleteAnotherFighter"));
    EXPECT_EQ(engine.prefs().getInt("Gameplay2", 0), 1);
    EXPECT_EQ(engine.prefs().getInt("CurrentLevel", -1), 0);
    EXPECT_EQ(engine.prefs().getInt("CurrentStage", -1), 0);
    EXPECT_EQ(engine.prefs().getInt("OnGoingGame", -1), 0);
    EXPECT_TRUE(gc->fighterUnlocked(7));
    EXPECT_FALSE(gc->fighterUnlocked(10));
    EXPECT_EQ(engine.prefs().getInt("Difficulty1", 0), 1) << "the fast speed is the reward";

    // The closing sequence: fighter 2's own camera until its ending takes it away.
    GameObject* cinematic = gc->player2FighterController->cinematic.get();
    ASSERT_NE(cinematic, nullptr);
    EXPECT_EQ(engine.rendering().mainCamera()->gameObject(), cinematic);
    EXPECT_FALSE(shown(gc->mainCamera));
    seconds(8.f);
    EXPECT_TRUE(gc->player2->activeInHierarchy()) << "fighter 2 lies in its defeat pose for a while";
    EXPECT_TRUE(shown(gc->gameOverCamera));
    seconds(3.f);
    EXPECT_FALSE(gc->player2->activeInHierarchy());
    EXPECT_TRUE(shown(gc->mainCamera));
    EXPECT_FALSE(gc->isInvoking("lastStageGameOver"));
    EXPECT_TRUE(shown(gc->stageCompleteScreen));

    // Another fighter: the newly unlocked one, on a new run of the same ladder.
    click("CompleteAnotherFighter");
    ASSERT_TRUE(shown(gc->characterSelectionScreen));
    EXPECT_FALSE(shown(gc->stageCompleteScreen));
    click("Fighter7Button");
    EXPECT_EQ(gc->selectedPlayer, 7);
    EXPECT_EQ(gc->currentSubLevel, 0);
    EXPECT_EQ(gc->currentStage, expected[0]);
}

TEST_F(MenuWalkTest, LostFightRematchBringsTheSameOpponentBack) {
    toMainMenu();
    arcadeFight(1, 2);
    const int opponent = gc->currentStage;
    loseFight();
    ASSERT_TRUE(shown(gc->youLooseScreen));
    EXPECT_EQ(engine.prefs().getInt("Difficulty-1", 0), 0);
    click("LostRematch");
    seconds(5.1f);
    EXPECT_EQ(gc->currentStage, opponent);
    EXPECT_EQ(gc->player1Wins + gc->player2Wins, 0) << "a rematch starts from no wins";
    EXPECT_EQ(gc->victoryPlayer1Scroll->children().size(), 0u) << "and without the old round marks";
}

TEST_F(MenuWalkTest, SurvivalFromPositionFiveMeetsItsFourOpponents) {
    toMainMenu();
    click("PlayButton");
    click("SurvivalButton");
    ASSERT_TRUE(shown(gc->characterSelectionScreen));
    EXPECT_EQ(gc->totalRounds, 1);
    EXPECT_GE(gc->currentSubLevel, 0);
    EXPECT_LT(gc->currentSubLevel, 8);
    gc->currentSubLevel = 5;  // the random start, fixed for the test
    click("Fighter0Button");
    click("FightButton");
    seconds(5.1f);
    const std::vector<int> expected = {7, 9, 8, 3};
    float health = 100.f;
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(gc->currentStage, expected[i]) << "opponent " << i + 1;
        EXPECT_FLOAT_EQ(gc->player1FighterController->health, health) << "opponent " << i + 1;
        // Fighter 1 ends each fight hurt: the next starts 10 up, at most 100.
        gc->player1FighterController->health = 50.f;
        step();
        health = 60.f;
        winFight();
        ASSERT_TRUE(shown(gc->youWonScreen));
        EXPECT_EQ(gc->totalSurvivedLevels, static_cast<int>(i) + 1);
        click("WonNextOpponent");
        seconds(5.1f);
    }
    // The first defeat ends the run, with its records.
    loseFight();
    EXPECT_TRUE(shown(gc->youLooseSurvivalScreen));
    EXPECT_EQ(engine.prefs().getInt("Survival0Wins", 0), 4);
    EXPECT_EQ(gc->survivalLevel->text, "4 Wins");
    GameObject* best = engine.scene().findByName("SurvivalBest");
    ASSERT_NE(best, nullptr);
    EXPECT_NE(best->getComponent<Text>()->text.find("4 Wins"), std::string::npos) << "the new record";
    EXPECT_TRUE(reachable("SurvivalMainMenu"));
}

// Fights won earlier in the session (an arcade win here) are not the run's:
// a survival run lost at once shows and records no wins, from full health.
TEST_F(MenuWalkTest, ASurvivalRunAfterAnArcadeWinStartsFromNothing) {
    toMainMenu();
    arcadeFight(0, 0);
    gc->player1FighterController->health = 30.f;
    step();
    winFight();
    ASSERT_TRUE(shown(gc->youWonScreen));
    click("WonMainMenu");
    click("PlayButton");
    click("SurvivalButton");
    click("Fighter0Button");
    click("FightButton");
    seconds(5.1f);
    EXPECT_FLOAT_EQ(gc->player1FighterController->health, 100.f) << "the run's first fight";
    loseFight();
    ASSERT_TRUE(shown(gc->youLooseSurvivalScreen));
    EXPECT_EQ(gc->survivalLevel->text, "0 Wins");
    EXPECT_EQ(engine.prefs().getInt("Survival0Wins", -1), -1) << "no record stored";
}

TEST_F(MenuWalkTest, SurvivalAfterAHighArcadeDifficultyStillHasAnOpponent) {
    toMainMenu();
    click("PlayButton");
    click("ArcadeButton");
    click("Difficulty4Button");
    tapKey("escape");  // one screen back: the difficulties
    tapKey("escape");  // the play styles, difficulty 4 kept
    ASSERT_TRUE(shown(gc->gameSelectionScreen));
    EXPECT_EQ(gc->difficulty, 4);
    click("SurvivalButton");
    EXPECT_EQ(gc->difficulty, 1);
    click("Fighter1Button");
    const int first = gc->currentStage;
    EXPECT_GE(first, 0);
    click("FightButton");
    EXPECT_TRUE(shown(gc->versusScreen));
    // A won fight moves the run on: a new opponent from the hard ladder.
    gc->levelOver();
    gc->fightNextLevel();
    EXPECT_EQ(gc->difficulty, 0);
    EXPECT_GE(gc->currentStage, 0);
    EXPECT_NE(gc->currentStage, first);
}

TEST_F(MenuWalkTest, TwoPlayerStartNeedsBothPlayersReady) {
    toMainMenu();
    click("PlayButton");
    click("TwoPlayersButton");
    ASSERT_TRUE(shown(gc->multipleCharacterSelectionScreen));
    click("P1Fighter2Button");
    click("TwoPlayerFightButton");
    EXPECT_TRUE(shown(gc->multipleCharacterSelectionScreen)) << "only player 1 is ready";
    EXPECT_FALSE(shown(gc->versusScreen));
    click("P2Fighter5Button");
    click("TwoPlayerFightButton");
    ASSERT_TRUE(shown(gc->versusScreen));
    seconds(5.1f);
    EXPECT_EQ(gc->selectedPlayer, 2);
    EXPECT_EQ(gc->currentStage, 5);
    EXPECT_TRUE(gc->player1FighterController->isPlayer);
    EXPECT_TRUE(gc->player2FighterController->isPlayer);
    EXPECT_EQ(gc->player2FighterController->playerNumber, "2");
    EXPECT_TRUE(shown(gc->player2Controls));
    EXPECT_FALSE(shown(gc->player1Controls));
}

TEST_F(MenuWalkTest, PauseStopsTheClockAndResumeRestoresIt) {
    toMainMenu();
    arcadeFight(0, 0);
    seconds(2.5f);
    const int clock = gc->gameTimeCounter;
    const int advertsBefore = adverts(engine);
    tapKey("escape");
    ASSERT_TRUE(shown(gc->pauseScreen));
    EXPECT_EQ(engine.time().timeScale(), 0.f);
    EXPECT_EQ(adverts(engine), advertsBefore + 1);
    const Vec3 where = gc->player1->position();
    seconds(5.f);
    EXPECT_EQ(gc->gameTimeCounter, clock);
    EXPECT_EQ(gc->player1->position(), where);
    tapKey("escape");
    EXPECT_FALSE(shown(gc->pauseScreen));
    EXPECT_EQ(engine.time().timeScale(), 1.f);
    seconds(2.f);
    EXPECT_LT(gc->gameTimeCounter, clock);
    // The pad's Start pauses too, and the pause screen's button resumes.
    tapPad("start");
    ASSERT_TRUE(shown(gc->pauseScreen));
    click("ResumeButton");
    EXPECT_EQ(engine.time().timeScale(), 1.f);
    // Between two rounds as well: the next round waits for the resume.
    knockOut(2);
    ASSERT_TRUE(gc->isInvoking("startGameAfterDelay"));
    const ObjectId fighter = gc->player1->id();
    tapKey("escape");
    ASSERT_TRUE(shown(gc->pauseScreen));
    seconds(5.f);
    EXPECT_EQ(gc->player1->id(), fighter);
    tapKey("escape");
    seconds(3.2f);
    EXPECT_NE(gc->player1->id(), fighter);
}

TEST_F(MenuWalkTest, QuitToMenuReloadsTheSceneWithoutTheIntro) {
    toMainMenu();
    arcadeFight(0, 0);
    tapKey("escape");
    const ObjectId before = gc->gameObject()->id();
    click("QuitToMenuButton");
    findController();
    EXPECT_NE(gc->gameObject()->id(), before);
    EXPECT_EQ(engine.time().timeScale(), 1.f) << "quitting from the pause screen must not leave the game frozen";
    // The reloaded scene skipped its intro once, and the flag is back to 0.
    EXPECT_EQ(engine.prefs().getInt("HasComeBack", -1), 0);
    EXPECT_FALSE(gc->introVideoComponent);
    EXPECT_TRUE(shown(gc->mainMenuScreen));
    EXPECT_TRUE(shown(gc->mainCamera));
    EXPECT_FALSE(shown(gc->startScreen));
    EXPECT_FALSE(shown(gc->gameCanvas));
    // A new load without the flag plays the intro again.
    loadGame();
    step(2);
    EXPECT_TRUE(gc->introVideoComponent);
    EXPECT_FALSE(shown(gc->mainCamera));
}

TEST_F(MenuWalkTest, BackGoesOneScreenBackAndEscNeverQuits) {
    toMainMenu();
    tapKey("escape");
    EXPECT_TRUE(shown(gc->mainMenuScreen));
    EXPECT_FALSE(engine.device().quitRequested());
    click("PlayButton");
    click("ArcadeButton");
    tapKey("escape");
    EXPECT_TRUE(shown(gc->gameSelectionScreen));
    tapKey("backspace");
    EXPECT_TRUE(shown(gc->mainMenuScreen));
    click("SettingsButton");
    tapPad("b");
    EXPECT_TRUE(shown(gc->mainMenuScreen));
    click("QuitButton");
    EXPECT_TRUE(engine.device().quitRequested());
}

// Only the pad's d-pad ("Vertical") and A ("Submit"): title, menus, a fight.
TEST_F(MenuWalkTest, GamePadAloneReachesAFight) {
    seconds(4.5f);
    auto press = [&](const char* button) {
        tapPad(button, 4);
        step(40);  // the input lock, and the search that finds the new screen
    };
    press("a");
    ASSERT_TRUE(shown(gc->mainMenuScreen));
    press("a");  // Play
    ASSERT_TRUE(shown(gc->gameSelectionScreen));
    press("a");  // Arcade
    ASSERT_TRUE(shown(gc->modeSelectionScreen));
    press("dpdown");
    press("dpdown");
    press("a");  // Hard
    ASSERT_TRUE(shown(gc->characterSelectionScreen));
    EXPECT_EQ(gc->difficulty, 2);
    press("a");  // the first fighter
    EXPECT_EQ(gc->selectedPlayer, 0);
    press("dpup");  // round the top to the last entry (Back), then up to FIGHT!
    press("dpup");
    press("a");
    ASSERT_TRUE(shown(gc->versusScreen));
    seconds(5.1f);
    EXPECT_TRUE(gc->gameObject()->activeInHierarchy());
    EXPECT_EQ(gc->currentStage, gc->hardArcade[0]);
}

}  // namespace
}  // namespace vk::test

namespace vk::test {
namespace {

// The versus screen calls fighter 1's name as it opens and fighter 2's once
// the first has been said, shows the stage, and counts down to the fight.
TEST_F(FlowTest, VersusScreenCallsTheNamesOneAfterTheOtherAndCountsDown) {
    toMainMenu();
    arcadeFight(0, 4, false);  // the easy ladder opens with fighter 0
    ASSERT_TRUE(shown(gc->versusScreen));
    Audio& audio = engine.audio();
    EXPECT_EQ(audio.playCount("voice_4"), 1) << "fighter 1's name as the screen opens";
    EXPECT_EQ(audio.playCount("voice_0"), 0) << "fighter 2's name over fighter 1's";
    auto text = [&](const char* name) { return gc->versusScreen->findDescendant(name)->getComponent<Text>()->text; };
    EXPECT_EQ(text("VersusCountdown"), "Fight in 5");
    EXPECT_EQ(text("VersusStageName"), "Stage: " + VersusCountdown::stageTitle(gc->allStages.at(0)));
    seconds(1.1f);
    EXPECT_EQ(audio.playCount("voice_0"), 0);
    seconds(0.2f);
    EXPECT_EQ(audio.playCount("voice_0"), 1);
    EXPECT_EQ(audio.playCount("voice_4"), 1);
    EXPECT_EQ(text("VersusCountdown"), "Fight in 4");
    seconds(3.f);
    EXPECT_EQ(text("VersusCountdown"), "Fight in 1");
    seconds(1.f);
    EXPECT_FALSE(shown(gc->versusScreen));
    EXPECT_TRUE(gc->player1) << "the fight began";
}

TEST(VersusCountdownStage, TheStageTemplateNameReadsAsWords) {
    EXPECT_EQ(VersusCountdown::stageTitle("StageCrystalCave"), "Crystal Cave");
    EXPECT_EQ(VersusCountdown::stageTitle("StageThroneOfAsh"), "Throne Of Ash");
    EXPECT_EQ(VersusCountdown::stageTitle("Arena"), "Arena");
}

}  // namespace
}  // namespace vk::test

namespace vk::test {
namespace {

// The fight's touch pad: up after a touch while a round runs, its buttons
// hold fighter 1's axes while pressed, and a key (or the mouse) puts the
// control hints back in its place.
TEST_F(FlowTest, TouchPadShowsAfterATouchAndDrivesFighterOnesAxes) {
    toMainMenu();
    arcadeFight(0, 4);
    GameObject* pad = gc->gameCanvas->findDescendant("TouchPad");
    ASSERT_NE(pad, nullptr);
    step();
    EXPECT_FALSE(pad->activeInHierarchy()) << "no touch yet";
    EXPECT_TRUE(shown(gc->player1Controls));

    Input& in = engine.input();
    in.noteSource(InputSource::Touch);
    step();
    ASSERT_TRUE(pad->activeInHierarchy());
    EXPECT_FALSE(shown(gc->player1Controls));
    Ui& ui = engine.ui();
    auto centre = [&](const char* name) {
        GameObject* o = pad->findDescendant(name);
        const Vec4 r = ui.screenRect(*o->getComponent<Image>());
        return Vec2{(r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f};
    };
    const struct {
        const char* button;
        const char* axis;
        float value;
    } cases[] = {{"TouchLeft", "Horizontal", -1.f}, {"TouchRight", "Horizontal", 1.f}, {"TouchUp", "Vertical", 1.f},
                 {"TouchDown", "Vertical", -1.f},   {"TouchHighPunch", "HighPunch", 1.f}, {"TouchLowKick", "LowKick", 1.f},
                 {"TouchBlock", "Block", 1.f},       {"TouchPower", "Power", 1.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_EQ(ui.receiverAt(centre(c.button)), pad->findDescendant(c.button)) << "covered";
        ui.pointerDown(3, centre(c.button));
        step();
        EXPECT_EQ(in.virtualAxis(c.axis), c.value);
        ui.pointerUp(3, centre(c.button));
        ui.pointerLeave(3);
        step();
        EXPECT_EQ(in.virtualAxis(c.axis), 0.f);
    }
    // Held, the left button walks fighter 1 as the keyboard would.
    ui.pointerDown(3, centre("TouchLeft"));
    step(3);
    EXPECT_EQ(gc->player1FighterController->horizontal, -1.f);
    ui.pointerUp(3, centre("TouchLeft"));

    tapKey("g");
    EXPECT_FALSE(pad->activeInHierarchy()) << "a key hides the pad";
    EXPECT_TRUE(shown(gc->player1Controls));
    in.noteSource(InputSource::Touch);
    step();
    EXPECT_TRUE(pad->activeInHierarchy());
    in.noteSource(InputSource::Mouse);
    step();
    EXPECT_FALSE(pad->activeInHierarchy()) << "the mouse is no touch";
}

}  // namespace
}  // namespace vk::test
