// Screen flow and modes: the menus from the main menu to the versus screen,
// the start of every round, pause, restart and quitting.
#include <algorithm>

#include "camera/camera_control.h"
#include "fighter/fighter_controller.h"
#include "flow/saved_keys.h"
#include "flow/saved_settings.h"
#include "match/fight_observer.h"
#include "match/game_controller.h"
#include "common/game_wide_state.h"
#include "match/match_helpers.h"
#include "online/online_player_data.h"
#include "platform/adverts.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"

namespace vk {

using namespace match;

namespace {
// The list holds pointers because an initializer_list cannot hold references, and the refs
// themselves need not be copied.
void hideAll(std::initializer_list<const ObjRef*> list) {
    for (const ObjRef* r : list) show(*r, false);
}
// An unset label is passed over, so callers can write to every label without asking which of them
// the scene has.
void setText(const Ref<Text>& t, const std::string& s) {
    if (Text* x = t.get()) x->text = s;
}
void replayImage(const Ref<Image>& i) {
    if (Image* x = i.get()) replay(x->gameObject());
}
// The fight camera's online error box belongs to the online screen.
void hideOnlineErrorBox(const Ref<CameraControl>& cc) {
    if (CameraControl* c = cc.get()) show(c->onlineErrorBox, false);
}
}  // namespace

// ---- Screen changes ------------------------------------------------------------

void GameController::goToMainMenu() {
    resetZoom();
    // Back to nothing chosen: -1 stands for no fighter and no opponent, and startGame does not
    // move on while selectedPlayer is -1. The ready flags do the same job for startGame2Player.
    player1Ready = player2Ready = false;
    currentSubLevel = 0;
    difficulty = 0;
    currentStage = -1;
    selectedStage = 0;
    selectedPlayer = -1;
    resetAllValues();
    // FlowInput takes an active controller with gameOver false for a running fight. Left active
    // here, it would swallow Back in the menus and let the pause input pause them.
    gameObject()->setActive(false);
    gameOver = false;
    // Called whether or not the game is paused: it hides the pause screen and brings the time
    // scale back to 1, which quitting from a pause would otherwise leave at 0.
    resumeGame();
    hideAll({&gameCanvas, &gameOverScreen, &youLooseSurvivalScreen, &youWonScreen, &youLooseScreen, &youOnlineScreen,
             &nextLevelScreen, &stageCompleted, &characterSelectionScreen, &modeSelectionScreen, &versusScreen,
             &gameSelectionScreen, &optionsScreen, &onlineScreenSelection, &multipleCharacterSelectionScreen,
             &versusBG, &replaysScreen});
    hideOnlineErrorBox(cameraControl);
    show(backgroundImage, true);
    show(mainMenuScreen, true);
}

void GameController::goToGameSelectionScreen() {
    // Clears the fighter, the opponent and the ladder step, but keeps the difficulty of an earlier
    // choice. That is why gamePlaySelection has to bring it into range for survival.
    resetZoom();
    currentStage = -1;
    currentSubLevel = 0;
    selectedStage = 0;
    selectedPlayer = -1;
    hideAll({&versusBG, &gameCanvas, &gameOverScreen, &youLooseSurvivalScreen, &youWonScreen, &youLooseScreen,
             &youOnlineScreen, &nextLevelScreen, &stageCompleted, &mainMenuScreen, &characterSelectionScreen,
             &modeSelectionScreen, &versusScreen, &optionsScreen, &onlineScreenSelection,
             &multipleCharacterSelectionScreen});
    hideOnlineErrorBox(cameraControl);
    show(backgroundImage, true);
    show(gameSelectionScreen, true);
}

void GameController::goToModeSelection() {
    resetZoom();
    hideAll({&gameCanvas, &nextLevelScreen, &stageCompleted, &mainMenuScreen, &characterSelectionScreen,
             &versusScreen, &onlineScreenSelection, &optionsScreen, &gameSelectionScreen,
             &multipleCharacterSelectionScreen, &versusBG});
    show(backgroundImage, true);
    show(modeSelectionScreen, true);
    resumeGame();
}

void GameController::goToCharacterSelection() {
    resetZoom();
    hideAll({&gameCanvas, &youLooseSurvivalScreen, &gameOverScreen, &youWonScreen, &youLooseScreen, &youOnlineScreen,
             &nextLevelScreen, &stageCompleted, &mainMenuScreen, &modeSelectionScreen, &versusScreen,
             &gameSelectionScreen, &onlineScreenSelection, &optionsScreen, &characterSelectionScreen,
             &multipleCharacterSelectionScreen, &versusBG});
    show(backgroundImage, true);
    hideOnlineErrorBox(cameraControl);
    // The screen depends on gamePlayStyle, so the style must be set before this method is called.
    // Both selection screens were hidden above, so changing from one style to another cannot leave
    // the wrong one up.
    show(gamePlayStyle == 2 ? multipleCharacterSelectionScreen : characterSelectionScreen, true);
    resumeGame();
    // The online win and loss counters start again from the registry's
    // totals when the online screen opens.
    if (CameraControl* cc = cameraControl.get()) cc->player1WinCount = cc->player1LooseCount = 0;

    // An advert on every sixth entry.
    PreferenceStore& p = engine().prefs();
    // Stored values 0 to 4 are only counted up; an entry that finds 5 sets the count back to 0 and
    // shows the advert. The count lives in the store rather than in the controller, so reloading
    // the scene does not restart it.
    const int shown = p.getInt(keys::AdShown, defaults::AdShown);
    if (shown < 5) {
        p.setInt(keys::AdShown, shown + 1);
    } else {
        p.setInt(keys::AdShown, 0);
        engine().adverts().showFullScreenAdvert();
    }
}

// An index outside the list counts as available. So -1 (nobody chosen yet) and a list that has not
// been filled refuse nothing; only an entry that says false does.
bool GameController::fighterAvailable(int i) const {
    return i < 0 || i >= static_cast<int>(charactersAvailable.size()) || charactersAvailable[static_cast<size_t>(i)];
}

// True means refused, with the notice already on screen, so callers just return.
bool GameController::refuseUnavailable(int i) {
    if (fighterAvailable(i)) return false;
    setText(unavailableNoticeText, nameOf(i) + " is unavailable: the fighter's file could not be read.");
    replay(unavailableNotice.get());
    return true;
}

void GameController::goToVersusScreen() {
    // Never a fight in an empty ring: a fighter that cannot be built (the
    // ladder's opponent, say) stops the way to the fight with a notice.
    if (refuseUnavailable(selectedPlayer) || refuseUnavailable(currentStage)) return;
    resetZoom();
    // Only the way in through this screen sets the count to 1; startGameAfterDelay leaves it
    // alone.
    currentRound = 1;
    hideAll({&beamBackgroundEffect, &backgroundImage, &gameCanvas, &gameOverScreen, &youLooseSurvivalScreen,
             &youWonScreen, &youLooseScreen, &youOnlineScreen, &nextLevelScreen, &stageCompleted, &mainMenuScreen,
             &characterSelectionScreen, &multipleCharacterSelectionScreen, &modeSelectionScreen, &optionsScreen,
             &onlineScreenSelection, &gameSelectionScreen});
    hideLockBoxes();
    show(versusBG, true);
    show(versusScreen, true);
    // The fight starts from this timer, by method name. FlowInput asks isInvoking for the same
    // name, so a rename has to change both.
    invoke("startGameAfterDelay", kVersusSeconds);
}

void GameController::goToReplaysScreen() {
    // Without a replays screen nothing may be hidden, or the player would be left with a bare
    // background.
    if (!replaysScreen) return;
    hideAll({&versusBG, &mainMenuScreen, &optionsScreen, &gameSelectionScreen});
    show(backgroundImage, true);
    show(replaysScreen, true);
}

void GameController::goToOptionsScreen() {
    hideAll({&versusBG, &nextLevelScreen, &stageCompleted, &mainMenuScreen, &characterSelectionScreen,
             &modeSelectionScreen, &versusScreen, &onlineScreenSelection, &gameSelectionScreen,
             &multipleCharacterSelectionScreen});
    show(backgroundImage, true);
    show(optionsScreen, true);
}

// ---- Choices ---------------------------------------------------------------------

void GameController::gamePlaySelection(int i) {
    currentRound = 1;
    show(gameSelectionScreen, false);
    // Set before the switch, because goToCharacterSelection picks its screen by it.
    gamePlayStyle = i;
    PreferenceStore& p = engine().prefs();
    switch (i) {
        case 0:
            singlePlayerGame = true;
            currentSubLevel = 0;
            goToModeSelection();
            totalRounds = settings::totalRounds(p);
            break;
        case 1:
            // Survival takes its opponents only from three ladders (0 to 2): a
            // higher arcade difficulty kept from an earlier choice would leave
            // it without an opponent. It becomes 1, not 2: from 2 the run's
            // next difficulty is 3, which has no survival ladder, and the
            // same opponent would come back once.
            if (difficulty > 2) difficulty = 1;
            // With the line above, 3 or 4 becomes 1, -1 becomes 0, and 0 to 2 stay as they are.
            difficulty = std::max(difficulty, 0);
            // A survival run enters its ladder at a random step. The opponent itself is looked up
            // later, when applyPlayerChoice reads currentSubLevel.
            currentSubLevel = engine().random().range(0, kLadderLength);
            singlePlayerGame = true;
            // A new run: fights won earlier in this session (arcade wins count
            // there too) are not the run's, nor is their clock or health.
            totalSurvivedLevels = 0;
            survivalTime = 0;
            heroSurvivalHealth = kFullHealth;
            goToCharacterSelection();
            totalRounds = 1;
            break;
        case 2:
            singlePlayerGame = false;
            currentSubLevel = 0;
            goToCharacterSelection();
            totalRounds = settings::totalRounds(p);
            break;
        case 3:
            singlePlayerGame = true;
            currentSubLevel = 0;
            goToCharacterSelection();
            // Fixed for online play, whatever number of rounds the player has set for the other
            // modes.
            totalRounds = 2;
            break;
        case kTrainingPlayStyle:
            // Training has a set-up screen and a session of its own (flow/training).
            singlePlayerGame = true;
            currentSubLevel = 0;
            totalRounds = 1;
            // Training leaves this flow here: startGame has no case for its style, and
            // startGameAfterDelay keeps the fighters its set-up chose.
            if (GameObject* t = trainingMode.get()) t->sendMessage("openTrainingSetup");
            break;
        default:
            break;
    }
    hideLockBoxes();
}

void GameController::setDifficulty(int d) {
    difficulty = d;
    goToCharacterSelection();
    hideLockBoxes();
}

void GameController::setMode(int m) {
    // Kept in the game-wide state, not on this controller.
    wide().gameMODE = m;
    goToCharacterSelection();
    hideLockBoxes();
}

// The gate for a player's own pick: the fighter must be readable and unlocked. The change itself
// is in applyPlayerChoice, which checks neither, because startGameAfterDelay repeats a choice
// already made with it.
void GameController::selectPlayer(int i) {
    if (refuseUnavailable(i)) return;
    if (!fighterUnlocked(i)) {
        // The second argument tells the lock boxes of this choice from those of the two-player
        // choices, which pass true.
        replay(lockBoxOf(i, false).get());
        return;
    }
    applyPlayerChoice(i);
}

// Takes fighter i for the player and, when the style has a ladder, the opponent at its current
// step, then brings the labels and pictures of every screen into line. It runs again at each round
// start, so it must stay harmless when repeated with the same fighter.
void GameController::applyPlayerChoice(int i) {
    if (i < 0 || i >= static_cast<int>(characters.size())) {
        engine().log().line("selectPlayer: no fighter " + std::to_string(i) + " among " +
                            std::to_string(characters.size()));
        return;
    }
    selectedPlayer = i;
    // With no ladder, or an empty one, currentStage keeps the opponent it already had.
    if (const std::vector<int>* ladder = currentLadder(); ladder && !ladder->empty()) {
        // A run that has gone past its ladder's end (a completed arcade
        // ladder stays at 8) starts the ladder again rather than reading
        // past it.
        if (currentSubLevel < 0 || currentSubLevel >= static_cast<int>(ladder->size())) currentSubLevel = 0;
        // With eight entries, step 7 is the last one read as it stands; step 8 has just been
        // turned into 0. An entry outside the roster is logged and leaves the earlier opponent in
        // place.
        const int opponent = (*ladder)[currentSubLevel];
        if (opponent >= 0 && opponent < static_cast<int>(characters.size()))
            currentStage = opponent;
        else
            engine().log().line("selectPlayer: the ladder names fighter " + std::to_string(opponent) +
                                ", who does not exist");
    }
    // Online play takes its opponent on the online screen, which also
    // learns the chosen fighter's name here.
    const std::string name = characters[i];
    if (gamePlayStyle == 3)
        if (CameraControl* cc = cameraControl.get()) cc->selectedFighter = name;
    setText(selectedPlayerText, name);
    setText(inGamePlayer1Name, name);
    setText(selectionScreenText1, name);
    // At -1 there is no opponent yet, so the second fighter's labels and pictures are left alone.
    // Otherwise selectedStage follows the opponent: the same index serves for both.
    if (currentStage >= 0) {
        selectedStage = currentStage;
        setText(selectedPlayer2Text, nameOf(currentStage));
        setText(inGamePlayer2Name, nameOf(currentStage));
        showPicture(fighter2Versus, charactersPromo, currentStage);
        showPicture(selectionScreenPlayer2Image, charactersPromo, currentStage);
        showPicture(fighter2MainGameplay, charactersInGameIcon, currentStage);
    }
    replayImage(fighter1Versus);
    replayImage(fighter1ImageOnlineSelection);
    replayImage(selectionScreenPlayer1Image);
    showPicture(fighter1Versus, charactersPromo, i);
    showPicture(selectionScreenPlayer1Image, charactersPromo, i);
    showPicture(selectionScreenPlayer1ImageMultiplayer, charactersPromo, i);
    showPicture(fighter1MainGameplay, charactersInGameIcon, i);
    showPicture(fighter1ImageOnlineSelection, charactersInGameIcon, i);
}

// The same gate as selectPlayer, for the two-player screen.
void GameController::player1Selected(int i) {
    if (refuseUnavailable(i)) return;
    if (!fighterUnlocked(i)) {
        replay(lockBoxOf(i, true).get());
        return;
    }
    applyPlayer1Choice(i);
}

// Unlike applyPlayerChoice this reads no ladder and leaves currentStage alone, since the opponent
// is player 2's pick. An index outside the roster returns before player1Ready is set.
void GameController::applyPlayer1Choice(int i) {
    if (i < 0 || i >= static_cast<int>(characters.size())) return;
    player1Ready = true;
    selectedPlayer = i;
    const std::string name = characters[i];
    setText(selectedPlayerText, name);
    setText(selectionScreenText1, name);
    setText(selectionScreenText1Multi, name);
    setText(inGamePlayer1Name, name);
    for (const Ref<Image>* img : {&fighter1Versus, &selectionScreenPlayer1Image, &selectionScreenPlayer1ImageMultiplayer}) {
        replayImage(*img);
        showPicture(*img, charactersPromo, i);
    }
    showPicture(fighter1MainGameplay, charactersInGameIcon, i);
    showPicture(fighter1ImageOnlineSelection, charactersInGameIcon, i);
}

void GameController::player2Selected(int i) {
    if (refuseUnavailable(i)) return;
    if (!fighterUnlocked(i)) {
        replay(lockBoxOf(i, true).get());
        return;
    }
    applyPlayer2Choice(i);
}

void GameController::applyPlayer2Choice(int i) {
    if (i < 0 || i >= static_cast<int>(characters.size())) return;
    player2Ready = true;
    // Player 2's fighter also decides the stage. The two values part only when startGameAfterDelay
    // puts forcedStage into selectedStage.
    selectedStage = currentStage = i;
    const std::string name = characters[i];
    setText(selectedPlayer2Text, name);
    setText(selectionScreenText2Multi, name);
    setText(inGamePlayer2Name, name);
    for (const Ref<Image>* img : {&fighter2ImageOnlineSelection, &selectionScreenPlayer2Image}) {
        replayImage(*img);
        showPicture(*img, charactersPromo, i);
    }
    showPicture(fighter2Versus, charactersPromo, i);
    showPicture(fighter2MainGameplay, charactersInGameIcon, i);
}

// ---- Starting a fight ----------------------------------------------------------------

void GameController::startGame() {
    // Arcade and survival need only the player's fighter, as applyPlayerChoice has taken the
    // opponent from the ladder. Style 2 needs both sides picked.
    switch (gamePlayStyle) {
        case 0:
            if (selectedPlayer == -1) return;
            setText(selectedPlayerText, nameOf(selectedPlayer));
            setText(selectedPlayer2Text, nameOf(selectedStage));
            goToVersusScreen();
            break;
        case 1:
            if (selectedPlayer != -1) goToVersusScreen();
            break;
        case 2:
            if (selectedPlayer != -1 && currentStage != -1) goToVersusScreen();
            break;
        case 3:
            // Online play goes to its own screen first, where the opponent is taken, and not
            // straight to the versus screen.
            if (selectedPlayer != -1) call("goToOnlineScreen");
            break;
        default:
            break;
    }
}

void GameController::startGame2Player() {
    if (!player1Ready || !player2Ready) return;
    singlePlayerGame = false;
    goToVersusScreen();
}

void GameController::startMultiplayerGame() { goToVersusScreen(); }

// Starts one round. The old fighters go and the controller is switched off, the choices are
// applied again, the new round is set up, and only then is the controller switched on. It is fired
// by the versus screen's timer and serves later rounds too, so nothing here may assume the first
// round.
void GameController::startGameAfterDelay() {
    // A replay recorder starts with the first round (and a replay's player
    // restores its recorded start here), before the round touches anything.
    if (FightObserver* o = engine().shared<FightObserverSlot>().observer) o->roundStarting(*this);
    // 1.
    resetZoom();
    show(versusBG, false);
    show(gameOverScreen, false);
    continuosHits1 = continuosHits2 = 0;

    // 2. The previous round goes; its main-power counts carry over.
    if (FighterController* f1 = player1FighterController.get()) {
        // Has to be read before removeFighters. With no first fighter there is no round to carry
        // over from, and the stored counts stay.
        arcadePowerCountPlayer1 = mainAttacks(f1);
        arcadePowerCountPlayer2 = mainAttacks(player2FighterController.get());
    }
    removeFighters();
    gameObject()->setActive(false);
    // Cleared so that FlowInput sees a fight as soon as the controller is active again.
    gameOver = false;

    // 3. The choices again: the fighters the run already uses, even where a
    // ladder win has locked one of them again since it was picked.
    if (gamePlayStyle == 2) {
        // A forced stage must not change who fights. Say player 2 picked fighter 5 and forcedStage
        // is 3: the first round leaves currentStage at 5 and selectedStage at 3. In the next round
        // selectedStage would make fighter 3 the opponent, so currentStage is passed instead.
        applyPlayer1Choice(selectedPlayer);
        applyPlayer2Choice(forcedStage >= 0 ? currentStage : selectedStage);
        if (forcedStage >= 0) selectedStage = forcedStage;
    } else if (gamePlayStyle == kTrainingPlayStyle) {
        // The training set-up chose both fighters and the stage itself.
    } else {
        // This looks the ladder up again, so a currentSubLevel that has moved on since the last
        // fight brings in its new opponent here.
        applyPlayerChoice(selectedPlayer);
        if (gamePlayStyle == 3) {
            // Must follow applyPlayerChoice, which writes the plain fighter names into the same
            // labels. An alias Kim playing Aya reads "Kim (Aya)"; the other side is mirrored, as
            // in "(Bren) Lee", and has no alias when there is no online player data.
            std::string me = engine().prefs().getString(keys::Alias, defaults::Alias);
            me += " (";
            me += nameOf(selectedPlayer);
            me += ")";
            setText(inGamePlayer1Name, me);
            const OnlinePlayerData* opd = opdCurrentPlayer.get();
            std::string them = "(";
            them += nameOf(selectedStage);
            them += ") ";
            if (opd) them += opd->alias;
            setText(inGamePlayer2Name, them);
        }
    }

    // 4.
    setText(selectedPlayerText, nameOf(selectedPlayer));
    setText(selectedPlayer2Text, nameOf(selectedStage));
    show(backgroundImage, false);

    // 5.
    const bool twoPlayers = gamePlayStyle == 2;
    // One of the two is up at a time: player2Controls for the two-player style, player1Controls
    // for all the others.
    show(player1Controls, !twoPlayers);
    show(player2Controls, twoPlayers);

    // 6.
    if (activatedOnce) setUpRound();
    // Switched on after setUpRound, so that the controller does not run on a half-built round.
    // While activatedOnce is false this method has not called setUpRound.
    gameObject()->setActive(true);

    // 7.
    show(gameCanvas, true);
    hideAll({&nextLevelScreen, &stageCompleted, &mainMenuScreen, &characterSelectionScreen, &modeSelectionScreen,
             &versusScreen, &optionsScreen, &onlineScreenSelection});
}

// ---- Pause, restart, intro, quitting ----------------------------------------------------

void GameController::pauseGame() {
    show(pauseScreen, true);
    // Scale 0 also holds back a pending startGameAfterDelay, so a pause between two rounds delays
    // the next one.
    engine().time().setTimeScale(0.f);
    // The observer is told of the pause and of the scale that goes with it; resumeGame reports the
    // opposite pair.
    if (FightObserver* o = engine().shared<FightObserverSlot>().observer) o->timeScaleSet(true, 0.f);
    engine().adverts().showFullScreenAdvert();
}

// Also used by the menu screens as a plain reset, so an observer can hear of a resume with no
// pause before it. The scale goes to 1 whatever it was, which ends a slow motion too.
void GameController::resumeGame() {
    show(pauseScreen, false);
    engine().time().setTimeScale(1.f);
    if (FightObserver* o = engine().shared<FightObserverSlot>().observer) o->timeScaleSet(false, 1.f);
}

void GameController::restartGame() {
    // Read by CheckVideoPlayback when the scene comes up again: it skips the intro once and sets
    // the flag back to 0. It has to be written before the load.
    engine().prefs().setInt(keys::HasComeBack, 1);
    // The time scale belongs to the engine, not the scene: a restart from
    // the pause screen (scale 0) or in a slow motion must not carry it over.
    engine().time().setTimeScale(1.f);
    if (scene().currentSceneIndex() < 0)
        engine().log().line("restartGame: no scene to load again");
    else
        scene().loadScene(scene().currentSceneIndex());
}

// The same reload serves here, because without its intro the scene opens at the menus.
void GameController::quitToMenu() { restartGame(); }

void GameController::skipIntroVideo() {
    if (GameObject* v = introVideoComponent.get()) scene().destroy(v);
    // Cleared so that a second skip finds nothing to destroy.
    introVideoComponent.reset();
    show(mainCamera, true);
    replay(startScreen.get());
}

void GameController::quitApplication() { engine().device().quit(); }

// Leaves the time scale alone, so a paused fight stays paused underneath. FlowInput looks for this
// list before the pause screen, so Back closes the list first.
void GameController::openComboListInGame() { show(comboList, true); }

void GameController::closeComboList() { show(comboList, false); }

void GameController::setVibrationMode(bool on) {
    // Stored the other way round: 0 is on and 1 is off, while vibrateMode holds the plain value.
    // Code that reads the key has to turn it over.
    engine().prefs().setInt(keys::Vibration, on ? 0 : 1);
    wide().vibrateMode = on;
}

}  // namespace vk
