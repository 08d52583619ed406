// The flow half of GameController: its operations in the controller's op
// table, its scene references, and the helpers its two source files share
// (game_controller_screens.cpp: screens and modes; game_controller_ladder.cpp: ladders, survival,
// progression).
#include "camera/camera_control.h"
#include "common/play_styles.h"
#include "fighter/fighter_controller.h"
#include "flow/fighter_unlocks.h"
#include "common/saved_keys.h"
#include "match/game_controller.h"
#include "match/match_helpers.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace vk {

using namespace match;

// Binds the flow's operations to the names they are called by, so that code holding only a string
// can start them: levelOver, for one, schedules its poll of lastStageGameOver by that name. The
// key and the method are two separate spellings, so renaming a method means keeping its key or
// changing each string that uses it. The entries chain because add hands back a table to add to.
void addFlowOps(OpTable& t) {
    using G = GameController;
    t.add("goToMainMenu", &G::goToMainMenu)
        .add("goToGameSelectionScreen", &G::goToGameSelectionScreen)
        .add("gamePlaySelection", &G::gamePlaySelection)
        .add("goToModeSelection", &G::goToModeSelection)
        .add("setDifficulty", &G::setDifficulty)
        .add("setMode", &G::setMode)
        .add("goToCharacterSelection", &G::goToCharacterSelection)
        .add("selectPlayer", &G::selectPlayer)
        .add("player1Selected", &G::player1Selected)
        .add("player2Selected", &G::player2Selected)
        .add("startGame", &G::startGame)
        .add("startGame2Player", &G::startGame2Player)
        .add("startMultiplayerGame", &G::startMultiplayerGame)
        .add("goToVersusScreen", &G::goToVersusScreen)
        .add("startGameAfterDelay", &G::startGameAfterDelay)
        .add("goToOptionsScreen", &G::goToOptionsScreen)
        .add("goToReplaysScreen", &G::goToReplaysScreen)
        .add("pauseGame", &G::pauseGame)
        .add("resumeGame", &G::resumeGame)
        .add("restartGame", &G::restartGame)
        .add("quitToMenu", &G::quitToMenu)
        .add("skipIntroVideo", &G::skipIntroVideo)
        .add("quitApplication", &G::quitApplication)
        .add("openComboListInGame", &G::openComboListInGame)
        .add("closeComboList", &G::closeComboList)
        .add("setVibrationMode", &G::setVibrationMode)
        .add("hideBanner", &G::hideBanner)
        .add("RequestBanner", &G::RequestBanner)
        .add("levelOver", &G::levelOver)
        .add("stageOver", &G::stageOver)
        .add("lastStageGameOver", &G::lastStageGameOver)
        .add("fightNextLevel", &G::fightNextLevel)
        .add("reMatchLevel", &G::reMatchLevel)
        .add("fightCharacterSelectionLevel", &G::fightCharacterSelectionLevel)
        .add("resetAllValues", &G::resetAllValues)
        .add("saveGame", &G::saveGame)
        .add("updateFighterValues", &G::updateFighterValues)
        .add("updateComputerValues", &G::updateComputerValues)
        .add("onlineResultUpdate", &G::onlineResultUpdate)
        .add("goToOnlineScreen", &G::goToOnlineScreen)
        .add("selectOnlineFighter", &G::selectOnlineFighter)
        .add("goBackOnline", &G::goBackOnline);
}

void FighterPresentation::visitRefs(RefVisitor& v) {
    v(unavailableNotice);
    v(unavailableNoticeText);
}

void LadderState::visitRefs(RefVisitor& v) { v(gameOverCamera); }

// Each field is passed through a pointer, so the visitor works on the member itself and not on a
// copy. The fields are split over three loops because a braced list needs one element type. A
// reference added to the screens must also go into the matching list, or this visit passes it by.
void FlowScreens::visitRefs(RefVisitor& v) {
    for (ObjRef* r : {&startScreen, &introVideoComponent, &mainCamera, &mainMenuScreen, &gameSelectionScreen,
                      &modeSelectionScreen, &characterSelectionScreen, &multipleCharacterSelectionScreen,
                      &onlineScreenSelection, &optionsScreen, &versusScreen, &versusBG, &backgroundImage, &gameCanvas,
                      &pauseScreen, &nextLevelScreen, &stageCompleted, &stageCompleteScreen, &comboList,
                      &player1Controls, &player2Controls, &singlePlayerHard, &singlePlayerHardest,
                      &singlePlayerInsane, &multiPlayerHard, &multiPlayerHardest, &multiPlayerInsane, &replaysScreen,
                      &trainingMode})
        v(*r);
    for (Ref<Text>* r : {&selectedPlayerText, &selectedPlayer2Text, &inGamePlayer1Name, &inGamePlayer2Name,
                         &selectionScreenText1, &selectionScreenText1Multi, &selectionScreenText2Multi})
        v(*r);
    for (Ref<Image>* r : {&fighter1Versus, &fighter2Versus, &fighter1MainGameplay, &fighter2MainGameplay,
                          &fighter1ImageOnlineSelection, &fighter2ImageOnlineSelection, &selectionScreenPlayer1Image,
                          &selectionScreenPlayer1ImageMultiplayer, &selectionScreenPlayer2Image})
        v(*r);
}

void OnlineResultPanel::visitRefs(RefVisitor& v) {
    for (Ref<Text>* r : {&upgradedPowerValuePlayer1, &upgradedStrengthValuePlayer1, &upgradedSpeedValuePlayer1,
                         &upgradedLevelPlayer1, &upgradedPowerValuePlayer2, &upgradedStrengthValuePlayer2,
                         &upgradedSpeedValuePlayer2, &upgradedLevelPlayer2})
        v(*r);
    // The badges are pictures, not texts, so they cannot join the list above and are visited one
    // by one.
    v(upgradedBadgePlayer1);
    v(upgradedBadgePlayer2);
}

// An index outside the roster, negative or too large, gives an empty string, so callers can pass a
// selection straight to a label without checking it first.
std::string GameController::nameOf(int i) const {
    return i >= 0 && i < static_cast<int>(characters.size()) ? characters[i] : std::string();
}

// Puts the camera's field of view back to the value the camera control keeps. A missing control
// leaves cam null as well, so the single test on cam also guards the use of cc.
void GameController::resetZoom() {
    CameraControl* cc = cameraControl.get();
    Camera* cam = cc ? cc->camera.get() : nullptr;
    if (cam) cam->fieldOfView = cc->orignalZoomValue;
}

// Picture and tint are checked against their own lists, so a fighter missing from one still gets
// the other, and the part that is missing keeps what the image had before. A negative fighter
// means no choice and changes nothing.
void GameController::showPicture(const Ref<Image>& image, const std::vector<std::string>& names, int fighter) {
    Image* img = image.get();
    if (!img || fighter < 0) return;
    if (fighter < static_cast<int>(names.size())) img->picture = names[fighter];
    if (fighter < static_cast<int>(charactersTint.size())) img->color = charactersTint[fighter];
}

// A fighter with no unlock ladder (a negative result) is open from the start. Otherwise the
// ladder's saved progress decides, which levelOver writes under the same key after each arcade
// win; the test is for exactly 8, so 7 still leaves the fighter locked.
bool GameController::fighterUnlocked(int i) {
    const int d = unlockLadderOf(i);
    return d < 0 || engine().prefs().getInt(keys::difficultyKey(d), defaults::Difficulty) == 8;
}

// Ladders 2, 3 and 4 are the hard, hardest and insane ones, in the same order as the arcade list
// in currentLadder. A fighter tied to no ladder, or to another one, gets an empty reference, which
// the caller must expect.
ObjRef GameController::lockBoxOf(int i, bool twoPlayers) const {
    switch (unlockLadderOf(i)) {
        case 2:
            return twoPlayers ? multiPlayerHard : singlePlayerHard;
        case 3:
            return twoPlayers ? multiPlayerHardest : singlePlayerHardest;
        case 4:
            return twoPlayers ? multiPlayerInsane : singlePlayerInsane;
        default:
            return {};
    }
}

void GameController::hideLockBoxes() {
    for (const ObjRef* r : {&singlePlayerHard, &singlePlayerHardest, &singlePlayerInsane, &multiPlayerHard,
                            &multiPlayerHardest, &multiPlayerInsane})
        show(*r, false);
}

// Returns a pointer into the controller's own lists, so it must not outlive the controller. Null
// means there is no ladder: online, training, or a difficulty outside the list. The same
// difficulty number means different ladders by style: 0 is the hard ladder in survival but the
// easy one elsewhere, and 2 is insane in survival but hard elsewhere.
const std::vector<int>* GameController::currentLadder() const {
    if (gamePlayStyle == play_style::kOnline || gamePlayStyle == play_style::kTraining) return nullptr;
    if (gamePlayStyle == play_style::kSurvival) {
        const std::vector<int>* survival[] = {&hardArcade, &hardestArcade, &insaneArcade};
        return difficulty >= 0 && difficulty <= 2 ? survival[difficulty] : nullptr;
    }
    const std::vector<int>* arcade[] = {&easyArcade, &mediumArcade, &hardArcade, &hardestArcade, &insaneArcade};
    return difficulty >= 0 && difficulty <= 4 ? arcade[difficulty] : nullptr;
}

// Takes both fighters out of the scene and forgets them. The balls have to go first, because they
// are reached through the controllers whose references are cleared at the end. Either fighter may
// already be missing, and a second call finds nothing left to destroy.
void GameController::removeFighters() {
    Scene& s = scene();
    for (const Ref<FighterController>* f : {&player1FighterController, &player2FighterController}) {
        // Balls in flight are not under their fighter: they go with it.
        if (FighterController* fc = f->get())
            for (auto& ball : fc->mainPowerBallTemp)
                if (GameObject* b = ball.get()) s.destroy(b);
    }
    if (GameObject* p = player1.get()) s.destroy(p);
    if (GameObject* p = player2.get()) s.destroy(p);
    player1.reset();
    player2.reset();
    player1FighterController.reset();
    player2FighterController.reset();
}

}  // namespace vk
