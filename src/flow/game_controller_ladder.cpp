// Ladders, survival and fighter progression: what a won or lost fight leads
// to, clearing a finished fight, and the online result panel's refresh.
#include <cmath>
#include <cstdio>

#include "common/play_styles.h"
#include "fighter/fighter_controller.h"
#include "common/deactive_after_time.h"
#include "common/saved_keys.h"
#include "match/game_controller.h"
#include "common/game_wide_state.h"
#include "match/match_helpers.h"
#include "platform/adverts.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace vk {

using namespace match;

namespace {
// Fighter 2's own ending of the closing sequence: it lies in its defeat pose
// for a while, then leaves the scene. The sequence polls for that from 10 s
// on, so the cinematic camera (a child of fighter 2) is never gone before.
constexpr float kEndingSeconds = 10.2f;

// A label that is not there is skipped, so callers need not test for it.
void setText(const Ref<Text>& t, const std::string& s) {
    if (Text* x = t.get()) x->text = s;
}

// A rounded value as the panel shows it: no trailing zeros ("0.95", "1").
std::string decimalText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    // For 1 the buffer holds "1.00", which the next steps cut to "1." and then "1". The two forced
    // decimals matter for 10: the zeros are stripped from "10.00" only as far as the point, so the
    // ten keeps its own zero.
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.001 prints as "-0.00" and is trimmed to "-0", which is shown as
    // plain zero.
    return s == "-0" ? "0" : s;
}
}  // namespace

// ---- Ladder advance ------------------------------------------------------------------

void GameController::levelOver() {
    // The count goes up in every play style, before the style is checked: fightNextLevel relies on
    // it in survival. The saving and the closing sequence below are for arcade alone.
    ++currentSubLevel;
    if (gamePlayStyle != play_style::kArcade) return;
    PreferenceStore& p = engine().prefs();
    if (currentSubLevel == kLadderLength) {
        p.setInt(keys::CurrentLevel, 0);
        p.setInt(keys::CurrentStage, 0);
        stageOver();
        FighterController* f2 = player2FighterController.get();
        // The closing shot uses fighter 2's own cinematic camera. Without a fighter 2 the
        // reference is empty.
        gameOverCamera = f2 ? f2->cinematic : ObjRef();
        show(stageCompleted, true);
        show(mainCamera, false);
        show(gameOverCamera, true);
        show(stageCompleteScreen, true);
        p.setInt(keys::gameplayKey(difficulty), 1);
        // The reward of a first completed ladder: the fast game speed.
        p.setInt(keys::Difficulty1, 1);
        if (GameObject* loser = player2.get()) loser->addComponent<DeactiveAfterTime>()->time = kEndingSeconds;
        // The first poll comes after 10 s, a little before the loser leaves at 10.2 s, and then
        // every 0.1 s until lastStageGameOver finds it gone and cancels the repeat.
        invokeRepeating("lastStageGameOver", 10.f, 0.1f);
    } else {
        p.setInt(keys::CurrentLevel, currentSubLevel);
        p.setInt(keys::CurrentStage, wide().gameMODE);
        show(stageCompleted, false);
        // The count is already raised here, so the advert follows the third win and not the first
        // two.
        if (currentSubLevel % 3 == 0) engine().adverts().showFullScreenAdvert();
    }
    // Stands after both branches so that the last win is stored as well: the full ladder length
    // lands under the key that fighterUnlocked reads.
    p.setInt(keys::difficultyKey(difficulty), currentSubLevel);
}

// Marks that no game is under way any more and puts up the completion screen. It leaves the
// cameras to its caller, levelOver.
void GameController::stageOver() {
    engine().prefs().setInt(keys::OnGoingGame, 0);
    show(stageCompleteScreen, true);
}

void GameController::lastStageGameOver() {
    GameObject* f2 = player2.get();
    // Fighter 2 still lying in the scene means the sequence is not over, so this poll does
    // nothing. A fighter that is inactive or already destroyed lets it go on.
    if (f2 && f2->activeInHierarchy()) return;
    show(gameOverCamera, false);
    show(stageCompleteScreen, true);
    show(mainCamera, true);
    for (const ObjRef* r : {&youLooseSurvivalScreen, &gameOverScreen, &youWonScreen, &youLooseScreen, &youOnlineScreen,
                            &nextLevelScreen, &stageCompleted, &mainMenuScreen, &modeSelectionScreen, &versusScreen,
                            &gameSelectionScreen, &onlineScreenSelection, &optionsScreen, &characterSelectionScreen,
                            &multipleCharacterSelectionScreen})
        show(*r, false);
    // Without this the poll would run again every 0.1 s and keep hiding whichever of these screens
    // the player had opened since.
    cancelInvoke("lastStageGameOver");
}

void GameController::endClosingSequence() {
    // Leaving the completion screen before the closing sequence is over:
    // the sequence must not come back later over whatever screen is up.
    if (isInvoking("lastStageGameOver") || shown(gameOverCamera)) {
        cancelInvoke("lastStageGameOver");
        show(gameOverCamera, false);
        show(mainCamera, true);
    }
    // The camera belongs to fighter 2, who is about to be replaced, so the reference is dropped
    // even when no sequence was running. The main camera is switched on above only if one was, and
    // otherwise stays as it is.
    gameOverCamera.reset();
    show(stageCompleteScreen, false);
    show(stageCompleted, false);
}

// ---- After a fight -------------------------------------------------------------------

void GameController::resetAllValues() {
    // Clears a finished fight: wins, closing sequence, stage, fighters, win marks and the online
    // opponent's record. The closing sequence ends before the fighters are removed, so the view is
    // back on the main camera by the time fighter 2 and its cinematic camera go.
    player1Wins = player2Wins = 0;
    endClosingSequence();
    if (GameObject* st = stage.get()) scene().destroy(st);
    stage.reset();
    removeFighters();
    for (const ObjRef* row : {&victoryPlayer1Scroll, &victoryPlayer2Scroll})
        if (GameObject* r = row->get())
            for (GameObject* mark : r->children()) scene().destroy(mark);
    opdCurrentPlayer.reset();
    opponentRow.reset();
}

void GameController::fightNextLevel() {
    if (gamePlayStyle == play_style::kSurvival) {
        currentRound = 1;
        // Survival alternates hard and hardest (and wraps round its ladder).
        difficulty = (difficulty + 1) % 2 == 1 ? difficulty + 1 : 0;
        // levelOver has already counted the win, so a multiple of the ladder's length means the
        // last entry was just beaten and the ladder starts again from its first.
        if (currentSubLevel % kLadderLength == 0) currentSubLevel = 0;
    }
    resetAllValues();
    gameObject()->setActive(false);
    gameOver = false;
    applyPlayerChoice(selectedPlayer);
    currentRound = 1;
    setText(selectedPlayerText, nameOf(selectedPlayer));
    // selectedStage serves as a roster index here: it names the opponent, not a place.
    setText(selectedPlayer2Text, nameOf(selectedStage));
    goToVersusScreen();
}

void GameController::reMatchLevel() {
    currentRound = 1;
    resetAllValues();
    gameObject()->setActive(false);
    gameOver = false;
    // With two players both sides were picked by hand, so each pick is applied again. In the other
    // styles only the player's own choice is passed on.
    if (gamePlayStyle == play_style::kTwoPlayers) {
        applyPlayer1Choice(selectedPlayer);
        applyPlayer2Choice(selectedStage);
    } else {
        applyPlayerChoice(selectedPlayer);
    }
    setText(selectedPlayerText, nameOf(selectedPlayer));
    setText(selectedPlayer2Text, nameOf(selectedStage));
    goToVersusScreen();
}

void GameController::fightCharacterSelectionLevel() {
    resetAllValues();
    gameObject()->setActive(false);
    gameOver = false;
    goToCharacterSelection();
    // Runs after goToCharacterSelection, so the lock boxes are hidden whatever state that call
    // left them in.
    hideLockBoxes();
}

void GameController::saveGame() {
    // The fraction is cut off, not rounded: 87.9 is saved as 87. With no fighter 1 the earlier
    // saved value stays.
    if (FighterController* f1 = player1FighterController.get())
        engine().prefs().setInt(keys::Fighter1Health, static_cast<int32_t>(std::trunc(f1->health)));
}

// ---- Online result panel ---------------------------------------------------------------

float GameController::Round(float value, int decimals) {
    // Rounds halves to the even neighbour. With two decimals 0.125 becomes 12.5, whose whole part
    // 12 is even, and gives 0.12; 0.375 becomes 37.5, whose whole part 37 is odd, and gives 0.38.
    const float f = std::pow(10.f, static_cast<float>(decimals));
    const float v = value * f;
    const double vd = v;
    double w = 0.0;
    const double r = std::modf(vd, &w);
    const bool odd = std::fmod(w, 2.0) != 0.0;
    double out;
    // Negative values mirror positive ones: modf gives both parts the sign of the value, so -37.5
    // splits into -37 and -0.5 and goes to -38. Anything that is not an exact half goes to the
    // nearest whole number.
    if (vd >= 0.0)
        out = r == 0.5 ? (odd ? w + 1.0 : w) : std::floor(vd + 0.5);
    else
        out = r == -0.5 ? (odd ? w - 1.0 : w) : std::ceil(vd - 0.5);
    return static_cast<float>(out / f);
}

void GameController::updateFighterValues() {
    for (const Ref<Text>* t : {&upgradedPowerValuePlayer1, &upgradedStrengthValuePlayer1, &upgradedSpeedValuePlayer1,
                               &upgradedLevelPlayer1})
        if (Text* x = t->get()) showAgain(x->gameObject());
    PreferenceStore& p = engine().prefs();
    const int i = selectedPlayer;
    // The figures come from the saved values of the selected fighter, with the defaults for one
    // that has none yet, and are kept in the fields as well as shown.
    oldPowerValuePlayer1 = p.getInt(keys::fighterPowerKey(i), defaults::FighterPower);
    oldStrengthValuePlayer1 = p.getInt(keys::fighterStrengthKey(i), defaults::FighterStrength);
    oldSpeedPlayer1 = p.getFloat(keys::fighterSpeedKey(i), defaults::FighterSpeed);
    oldLevelValuePlayer1 = p.getInt(keys::fighterLevelKey(i), defaults::FighterLevel);
    setText(upgradedPowerValuePlayer1, std::to_string(oldPowerValuePlayer1));
    setText(upgradedStrengthValuePlayer1, std::to_string(oldStrengthValuePlayer1));
    setText(upgradedSpeedValuePlayer1, decimalText(Round(oldSpeedPlayer1, 2)));
    setText(upgradedLevelPlayer1, std::to_string(oldLevelValuePlayer1));
    oldBadgeValuePlayer1 = badgeIndex(oldLevelValuePlayer1);
    if (Image* b = upgradedBadgePlayer1.get()) {
        showAgain(b->gameObject());
        b->picture = badgePicture(badgePictures, oldLevelValuePlayer1);
    }
}

void GameController::updateComputerValues() {
    // The record goes when the player leaves the online result screen; a
    // refresh due after that has nothing to show.
    const OnlinePlayerRecord* opd = opdCurrentPlayer ? &*opdCurrentPlayer : nullptr;
    if (!opd) return;
    for (const Ref<Text>* t : {&upgradedPowerValuePlayer2, &upgradedStrengthValuePlayer2, &upgradedSpeedValuePlayer2,
                               &upgradedLevelPlayer2})
        if (Text* x = t->get()) showAgain(x->gameObject());
    // Unlike the player's side, these figures come from the opponent's record and not from the
    // preferences.
    oldPowerValuePlayer2 = opd->power;
    oldStrengthValuePlayer2 = opd->strength;
    oldSpeedPlayer2 = opd->speed;
    oldLevelValuePlayer2 = opd->level;
    setText(upgradedPowerValuePlayer2, std::to_string(oldPowerValuePlayer2));
    setText(upgradedStrengthValuePlayer2, std::to_string(oldStrengthValuePlayer2));
    setText(upgradedSpeedValuePlayer2, decimalText(Round(oldSpeedPlayer2, 2)));
    setText(upgradedLevelPlayer2, std::to_string(oldLevelValuePlayer2));
    oldBadgeValuePlayer2 = badgeIndex(oldLevelValuePlayer2);
    if (Image* b = upgradedBadgePlayer2.get()) {
        showAgain(b->gameObject());
        b->picture = badgePicture(badgePictures, oldLevelValuePlayer2);
    }
}

}  // namespace vk
