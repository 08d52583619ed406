// GameController's online operations: opening the online screen, taking a
// listed fighter as the opponent, what a decided online match changes and
// uploads, and the way back to the fighter choice. The requests are the
// fight camera's (camera_control_online.cpp); the rules of the result are
// online_progression.h.
#include <string>

#include "camera/camera_control.h"
#include "common/play_styles.h"
#include "fighter/fighter_controller.h"
#include "common/saved_keys.h"
#include "match/game_controller.h"
#include "match/match_helpers.h"
#include "online/online_player_data.h"
#include "online/online_progression.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace vk {

using namespace match;

namespace {

// Seconds after the result before each half of the panel is refreshed.
constexpr float kOwnRefresh = 2.f;
constexpr float kOpponentRefresh = 4.f;

void hideAll(std::initializer_list<const ObjRef*> list) {
    for (const ObjRef* r : list) show(*r, false);
}

// "Alias (Fighter)" as the versus screen and the fight show the player.
std::string aliasAndFighter(const std::string& alias, const std::string& fighter) {
    std::string s = alias;
    s += " (";
    s += fighter;
    s += ")";
    return s;
}

}  // namespace

void GameController::goToOnlineScreen() {
    resetZoom();
    show(versusBG, false);
    show(backgroundImage, true);
    hideAll({&gameCanvas, &gameOverScreen, &youLooseSurvivalScreen, &youWonScreen, &youLooseScreen, &youOnlineScreen,
             &nextLevelScreen, &stageCompleted, &mainMenuScreen, &characterSelectionScreen, &modeSelectionScreen,
             &versusScreen, &optionsScreen, &gameSelectionScreen});
    show(onlineScreenSelection, true);
    show(multipleCharacterSelectionScreen, false);
    // The error box of an earlier visit goes before this visit's requests
    // start, not after: a request that fails at once (no registry set)
    // shows it again at once, and hiding it afterwards would leave the
    // player before an empty list with no word why.
    CameraControl* cc = cameraControl.get();
    if (!cc) {
        engine().log().line("goToOnlineScreen: no fight camera to ask the registry with");
        return;
    }
    show(cc->onlineErrorBox, false);
    cc->listPlayers();
    cc->getLivePlayerData();
}

void OnlineChoice::visitRefs(RefVisitor& v) {
    v(player1VersusFighterName);
    v(player2VersusFighterName);
    v(opponentRow);
}

void GameController::selectOnlineFighter(GameObject* row) {
    OnlinePlayerData* opd = row ? row->getComponent<OnlinePlayerData>() : nullptr;
    if (!opd) {
        engine().log().line("selectOnlineFighter: the row holds no fighter record");
        return;
    }
    CameraControl* cc = cameraControl.get();
    // The own record's counters must be in before the own fighter goes up:
    // an upload with counters below the registry's totals is refused.
    if (cc && cc->ownRecordLoading()) {
        engine().log().line("selectOnlineFighter: still waiting for the own fighter's record");
        return;
    }
    // A record names its fighter by index: one the game does not have
    // cannot be fought (the round set-up would find no fighter to build).
    const int them = opd->fighterNum;
    if (them < 0 || them >= static_cast<int>(characters.size()) || selectedPlayer < 0 ||
        selectedPlayer >= static_cast<int>(characters.size())) {
        engine().log().line("selectOnlineFighter: fighter " + std::to_string(them) + " of \"" + opd->alias +
                            "\" is not one of the game's " + std::to_string(characters.size()) + " fighters");
        return;
    }

    // The row's record is the opponent; its fighter is fighter 2 and picks the stage.
    singlePlayerGame = true;
    opdCurrentPlayer = static_cast<const OnlinePlayerRecord&>(*opd);
    opponentRow = opd;
    selectedStage = currentStage = them;

    // Both names on the versus screen and in the fight, and the opponent's
    // picture. Registry texts go on plain labels: markup in an alias is
    // never read.
    const std::string mine = nameOf(selectedPlayer), theirs = nameOf(them);
    showPlainText(player2VersusFighterName.get(), aliasAndFighter(opd->alias, theirs));
    const std::string me =
        aliasAndFighter(engine().prefs().getString(keys::Alias, defaults::Alias), mine);
    showPlainText(player1VersusFighterName.get(), me);
    showPlainText(inGamePlayer1Name.get(), me);
    std::string inGame2 = "(";
    inGame2 += theirs;
    inGame2 += ") ";
    inGame2 += opd->alias;
    showPlainText(inGamePlayer2Name.get(), inGame2);
    showPicture(fighter2Versus, charactersPromo, them);
    // The versus screen's own names of the two fighters, as every other
    // start gives them (the fight's set-up writes them again).
    if (Text* t = selectedPlayerText.get()) t->text = mine;
    if (Text* t = selectedPlayer2Text.get()) t->text = theirs;

    if (cc) {
        // The registry client uploads the player's own fighter.
        cc->selectedPlayer = selectedPlayer;
        cc->selectedFighter = mine;
        // The fight's badges: the row's for the opponent, the own panel's for the player.
        if (Image* b = cc->inGamePlayer2Badge.get()) {
            Image* rowBadge = opd->badgeImage.get();
            b->picture = rowBadge ? rowBadge->picture : badgePicture(cc->badge, opd->level);
        }
        if (Image* b = cc->inGamePlayer1Badge.get()) {
            const Image* own = cc->fighterBadge.get();
            b->picture = own ? own->picture : std::string();
        }
        // The own fighter goes up before the fight. The fight's set-up stores the fighter's values (with their
        // defaults where none are kept yet) before the first round. The
        // upload here must carry the same values: the registry measures the
        // upload after the match against this one, and a first fighter sent
        // with the upload's own defaults (strength 0, where the fight keeps
        // 1) would come back two steps stronger after a win and be refused.
        PreferenceStore& p = engine().prefs();
        const int n = selectedPlayer;
        p.setInt(keys::fighterPowerKey(n), p.getInt(keys::fighterPowerKey(n), defaults::FighterPower));
        p.setInt(keys::fighterStrengthKey(n), p.getInt(keys::fighterStrengthKey(n), defaults::FighterStrength));
        p.setFloat(keys::fighterSpeedKey(n), p.getFloat(keys::fighterSpeedKey(n), defaults::FighterSpeed));
        p.setInt(keys::fighterMainPowerKey(n), p.getInt(keys::fighterMainPowerKey(n), defaults::FighterMainPower));
        p.setInt(keys::fighterLevelKey(n), p.getInt(keys::fighterLevelKey(n), defaults::FighterLevel));
        cc->addNewOnlineFighter();
    }
    goToVersusScreen();
}

void GameController::onlineResultUpdate(bool playerWon) {
    OnlinePlayerRecord* opd = opdCurrentPlayer ? &*opdCurrentPlayer : nullptr;
    if (!opd) {
        engine().log().line("onlineResultUpdate: no online opponent");
        return;
    }
    // The result screen says who won.
    show(youOnlineScreen, true);
    showPlainText(whoWonOnline.get(), playerWon ? std::string("You Win!") : opd->alias + " Won!");

    // The panel's own half shows the values before the match.
    updateFighterValues();

    // The own fighter's progression, stored.
    PreferenceStore& p = engine().prefs();
    const int n = selectedPlayer;
    const FighterProgress before{p.getInt(keys::fighterPowerKey(n), defaults::FighterPower),
                                 p.getInt(keys::fighterStrengthKey(n), defaults::FighterStrength),
                                 p.getFloat(keys::fighterSpeedKey(n), defaults::FighterSpeed),
                                 p.getInt(keys::fighterLevelKey(n), defaults::FighterLevel)};
    const FighterProgress after = ownFighterAfterMatch(before, playerWon);
    p.setInt(keys::fighterPowerKey(n), after.power);
    p.setInt(keys::fighterStrengthKey(n), after.strength);
    p.setFloat(keys::fighterSpeedKey(n), after.speed);
    p.setInt(keys::fighterLevelKey(n), after.level);
    p.setInt(keys::fighterMainPowerKey(n), mainAttacks(player1FighterController.get()));

    CameraControl* cc = cameraControl.get();
    if (cc) {
        // The own fighter's online record counts the result and goes up.
        cc->selectedPlayer = selectedPlayer;
        cc->selectedFighter = nameOf(selectedPlayer);
        ++(playerWon ? cc->player1WinCount : cc->player1LooseCount);
        cc->addNewOnlineFighter();
    }

    // The opponent's half shows the record before the match.
    updateComputerValues();

    // The opponent's record takes the mirror of the result and goes up too
    // (the row it came from keeps the changed record).
    applyOpponentResult(*opd, playerWon, mainAttacks(player2FighterController.get()));
    if (OnlinePlayerData* row = opponentRow.get()) static_cast<OnlinePlayerRecord&>(*row) = *opd;
    if (cc) {
        cc->opd2 = *opd;
        cc->updateOnlineFighter2();
    } else {
        engine().log().line("onlineResultUpdate: no fight camera to upload the result with");
    }

    // The panel's halves refresh from the changed values, one after the other.
    invoke("updateFighterValues", kOwnRefresh);
    invoke("updateComputerValues", kOpponentRefresh);
}

void GameController::goBackOnline() {
    // Refreshes still due belong to the panel being left.
    cancelInvoke("updateFighterValues");
    cancelInvoke("updateComputerValues");
    // The finished fight goes.
    resetZoom();
    resetAllValues();
    // Online play again, with the controller waiting for the next fight.
    gamePlayStyle = play_style::kOnline;
    gameObject()->setActive(false);
    gameOver = false;
    // Back to the fighter choice, its lock boxes hidden.
    goToCharacterSelection();
    hideLockBoxes();
}

}  // namespace vk
