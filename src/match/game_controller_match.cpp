// The match half of GameController: the op table, set-up of a round and the
// layer and tag assignment.
#include "match/game_controller.h"

#include <algorithm>
#include <string>

#include "camera/camera_control.h"
#include "common/fight_rules.h"
#include "common/game_wide_state.h"
#include "common/play_styles.h"
#include "fighter/fighter_controller.h"
#include "common/saved_keys.h"
#include "common/saved_settings.h"
#include "match/increase_beam.h"
#include "match/look_at_opponent.h"
#include "match/match_helpers.h"
#include "platform/adverts.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace vk {

namespace {
using namespace match;
// Identifier of this game at the advertising service (a build setting).
constexpr const char* kAdvertGameId = "vornakeltrix";

}  // namespace

const OpTable& GameController::opTable() {
    static const OpTable t = [] {
        OpTable table;
        table.add("setUpRound", &GameController::setUpRound)
            .add("checkImpact", &GameController::checkImpact)
            .add("disablePlayer1Fighter", &GameController::disablePlayer1Fighter)
            .add("disablePlayer2Fighter", &GameController::disablePlayer2Fighter)
            .add("DisablePlayer1Beam", &GameController::DisablePlayer1Beam)
            .add("DisablePlayer2Beam", &GameController::DisablePlayer2Beam);
        addFlowOps(table);
        return table;
    }();
    return t;
}

GameWideState& GameController::wide() const { return engine().shared<GameWideState>(); }

void FightState::visitRefs(RefVisitor& v) {
    v(player1);
    v(player2);
    v(player1FighterController);
    v(player2FighterController);
    v(stage);
    v(detectedImpact);
    v(detectedImpactPart);
}

void FightDisplay::visitRefs(RefVisitor& v) {
    v(player1Parent);
    v(player2Parent);
    v(cameraControl);
    v(impactPunchParticles);
    v(impactKickParticles);
    v(impactPowerParticles);
    v(blockParticles);
    for (Ref<Text>* r : {&player1Hits, &player2Hits, &player1CounterText, &player2CounterText, &nextRoundValue,
                         &drawText, &lastBestSurvivalTime, &lastBestSurvivalLevel, &upgradedCharacterNamePlayer1,
                         &upgradedCharacterNamePlayer2, &healthPlayer1Text, &healthPlayer2Text, &timeCounter,
                         &inGameMainPower1, &inGameMainPower2, &gameOverText, &survivalTimeText, &survivalLevel,
                         &whoWonOnline})
        v(*r);
    for (ObjRef* r : {&rageModePlayer1, &rageModePlayer2, &perfectText, &fightText, &beamBackgroundEffect,
                      &powerButtonEffect, &beamStruggleBox, &gameOverScreen, &victoryBadge, &defeatBadge,
                      &victoryPlayer1Scroll, &victoryPlayer2Scroll, &youWonScreen, &youLooseScreen,
                      &youLooseSurvivalScreen, &youOnlineScreen})
        v(*r);
    for (Ref<Image>* r : {&healthBarPlayer1, &healthBarPlayer2, &rushBar1, &rushBar2}) v(*r);
}

void GameController::visitRefs(RefVisitor& v) {
    FightState::visitRefs(v);
    FightDisplay::visitRefs(v);
    FighterPresentation::visitRefs(v);
    LadderState::visitRefs(v);
    FlowScreens::visitRefs(v);
    OnlineResultPanel::visitRefs(v);
    OnlineChoice::visitRefs(v);
}

void GameController::start() { setUpRound(); }

void GameController::setChildObjsLayer(GameObject* obj, int layer, int tag) {
    if (!obj) return;
    // Children first, then the object itself.
    for (GameObject* ch : obj->children()) setChildObjsLayer(ch, layer, tag);
    obj->setLayer(layer);
    obj->setTag(std::to_string(tag));
}

void GameController::setUpRound() {
    resetRoundDisplay();
    freshRoundState();
    FighterController* f1 = nullptr;
    FighterController* f2 = nullptr;
    if (!makeFighters(f1, f2)) return;
    putFightersOnTheirLayers(*f1, *f2);
    setOpponentStrength(*f2);
    setHealth(*f1, *f2);
    setRolesAndBalls(*f1, *f2);
    setComboWindow(*f1, *f2);
    setTheScene(*f1, *f2);
}

// The banners and texts of the last round put back as a round starts.
void GameController::resetRoundDisplay() {
    PreferenceStore& prefs = engine().prefs();
    const int i = selectedPlayer;
    // Vibration: a stored 0 means on.
    wide().vibrateMode = prefs.getInt(keys::Vibration, defaults::Vibration) == 0;

    // The streak texts' own colours: captured once, restored after.
    const Color unset{0.f, 0.f, 1.f, 1.f};
    if (!(player1HitsColor == unset)) {
        if (Text* t = player1Hits.get()) t->color = player1HitsColor;
        if (Text* t = player2Hits.get()) t->color = player2HitsColor;
    } else {
        if (Text* t = player1Hits.get()) player1HitsColor = t->color;
        if (Text* t = player2Hits.get()) player2HitsColor = t->color;
    }

    // Banners of the last round off; the round number plays anew.
    show(rageModePlayer1, false);
    show(rageModePlayer2, false);
    show(perfectText, false);
    if (Text* t = nextRoundValue.get()) {
        showAgain(t->gameObject());
        t->text = "Round " + std::to_string(currentRound);
    }

    // Streak panels, streak texts and call-outs hidden.
    for (const Ref<Text>* r : {&player1Hits, &player2Hits}) {
        if (Text* t = r->get()) {
            if (GameObject* panel = t->gameObject()->parent()) panel->setActive(false);
            t->gameObject()->setActive(false);
        }
    }
    for (const Ref<Text>* r : {&player1CounterText, &player2CounterText})
        if (Text* t = r->get()) t->gameObject()->setActive(false);

    // Fighter 1's survival records.
    {
        const int t = prefs.getInt(keys::survivalTimeKey(i), 0);
        if (Text* x = lastBestSurvivalTime.get())
            x->text = std::to_string(t / 60) + " mins : " + std::to_string(t % 60) + " secs";
        if (Text* x = lastBestSurvivalLevel.get())
            x->text = std::to_string(prefs.getInt(keys::survivalWinsKey(i), 0)) + " Wins";
    }

    show(beamBackgroundEffect, false);
}

void GameController::freshRoundState() {
    PreferenceStore& prefs = engine().prefs();
    GameWideState& w = wide();
    const int i = selectedPlayer;
    // Progression keys written back, so every one of them exists.
    prefs.setInt(keys::fighterPowerKey(i), prefs.getInt(keys::fighterPowerKey(i), 4));
    prefs.setInt(keys::fighterStrengthKey(i), prefs.getInt(keys::fighterStrengthKey(i), 1));
    prefs.setFloat(keys::fighterSpeedKey(i), prefs.getFloat(keys::fighterSpeedKey(i), 1.f));
    prefs.setInt(keys::fighterMainPowerKey(i), prefs.getInt(keys::fighterMainPowerKey(i), 0));
    prefs.setInt(keys::fighterLevelKey(i), prefs.getInt(keys::fighterLevelKey(i), 1));

    // Fresh round state.
    gameTimeCounter = 99;
    w.beamStruggle = false;
    w.beamStruggleCounter = 0.f;
    w.DistanceBetweenPlayers = 0.f;
    activatedOnce = true;
    internalSlowMoTime = slowMoTime;
    beamStruggleSeen = false;
    if (currentRound == 1) fightOutcome = FightOutcome();  // a new fight
}

// Fighter 1 and fighter 2 from their templates, under their anchors. Bad
// indices or a missing template are reported and leave the round unbuilt
// rather than crashing.
bool GameController::makeFighters(FighterController*& f1, FighterController*& f2) {
    Engine& e = engine();
    const int i = selectedPlayer;
    const int n = static_cast<int>(characters.size());
    if (i < 0 || i >= n || currentStage < 0 || currentStage >= n) {
        e.log().line("setUpRound: fighter indices " + std::to_string(i) + " and " + std::to_string(currentStage) +
                     " are not both in the list of " + std::to_string(n) + " fighters");
        return false;
    }
    GameObject* t1 = scene().loadTemplate(characters[i]);
    GameObject* t2 = scene().loadTemplate(characters[currentStage]);
    if (!t1 || !t2) {
        e.log().line("setUpRound: no fighter template for \"" + characters[t1 ? currentStage : i] + "\"");
        return false;
    }
    GameObject* p1 = scene().instantiate(*t1, player1Parent.get());
    GameObject* p2 = scene().instantiate(*t2, player2Parent.get());
    player1 = p1;
    player2 = p2;

    // Root tags, input suffixes, controller.
    p1->setTag(std::to_string(i));
    p2->setTag(std::to_string(currentStage));
    f1 = p1->getComponent<FighterController>();
    f2 = p2->getComponent<FighterController>();
    if (!f1 || !f2) {
        e.log().line("setUpRound: a fighter template has no FighterController");
        return false;
    }
    f1->playerNumber = "";
    f2->playerNumber = "2";
    f1->gc = this;
    f2->gc = this;
    return true;
}

void GameController::putFightersOnTheirLayers(FighterController& f1, FighterController& f2) {
    const int i = selectedPlayer;
    GameObject* p1 = f1.gameObject();
    GameObject* p2 = f2.gameObject();
    // Layers and tags; a fighter's own balls and parts never touch it.
    setChildObjsLayer(p1, kFighter1Layer, i);
    setChildObjsLayer(p2, kFighter2Layer, currentStage);
    setChildObjsLayer(f1.mainPowerBall.get(), kFighter1BallLayer, i);
    setChildObjsLayer(f2.mainPowerBall.get(), kFighter2BallLayer, currentStage);
    PhysicsWorld& ph = engine().physics();
    for (const auto& [a, b] : kNeverColliding) ph.ignoreLayerCollision(a, b);

    // Behaviours; the beams' balls on the ball layers.
    player1FighterController = &f1;
    player2FighterController = &f2;
    auto beamBallOf = [](FighterController* f) -> GameObject* {
        GameObject* b = f->beamBall.get();
        IncreaseBeam* ib = b ? b->getComponent<IncreaseBeam>() : nullptr;
        return ib ? ib->ball.get() : nullptr;
    };
    setChildObjsLayer(beamBallOf(&f1), kFighter1BallLayer, i);
    setChildObjsLayer(beamBallOf(&f2), kFighter2BallLayer, currentStage);
}

void GameController::setOpponentStrength(FighterController& f2) {
    Engine& e = engine();
    PreferenceStore& prefs = e.prefs();
    const int i = selectedPlayer;
    Animator* a2 = animatorOf(&f2);
    // Opponent strength.
    if (const OnlinePlayerRecord* opd = opdCurrentPlayer ? &*opdCurrentPlayer : nullptr) {
        totalRounds = 2;
        // The record's speed is the brain's decision period. A record
        // without one reads 0, and a registry may send anything: a period
        // of 0 would decide every frame, far past any difficulty.
        float period = opd->speed;
        // (Speeds made of float steps may sit a hair outside the range.)
        if (!(period >= kOnlineSpeedMin - kOnlineSpeedSlack && period <= kOnlineSpeedMax + kOnlineSpeedSlack)) {
            const float clamped = period > kOnlineSpeedMax ? kOnlineSpeedMax : kOnlineSpeedMin;
            e.log().line("setUpRound: the online opponent's speed " + std::to_string(period) + " is outside " +
                         "0.05 to 1; the computer decides every " + std::to_string(clamped) + " s");
            period = clamped;
        }
        f2.periodBrainSlowness = period;
        if (a2) a2->setInteger("MainAttacks", opd->mainPowerCount);
        if (Text* x = upgradedCharacterNamePlayer1.get())
            x->text = prefs.getString(keys::Alias, defaults::Alias) + "/" + characters[i];
        if (Text* x = upgradedCharacterNamePlayer2.get()) x->text = opd->alias + "/" + characters[currentStage];
    } else {
        totalRounds = settings::totalRounds(prefs);
        if (difficulty >= 0 && difficulty <= 4) f2.periodBrainSlowness = kBrainPeriods[difficulty];
    }
}

void GameController::setHealth(FighterController& f1, FighterController& f2) {
    // Health; survival carries fighter 1's health from level to level.
    if (gamePlayStyle == play_style::kSurvival) {
        totalRounds = 1;
        f1.health = totalSurvivedLevels < 1 ? kFullHealth : std::min(kFullHealth, heroSurvivalHealth + 10.f);
    } else {
        f1.health = kFullHealth;
    }
    f2.health = kFullHealth;
    shownHealth1_ = shownHealth2_ = -1.f;  // new fighters: write the texts again
    shownBalls1_ = shownBalls2_ = -1;
}

void GameController::setRolesAndBalls(FighterController& f1, FighterController& f2) {
    PreferenceStore& prefs = engine().prefs();
    const int i = selectedPlayer;
    Animator* a1 = animatorOf(&f1);
    Animator* a2 = animatorOf(&f2);
    // Roles and main-power counts.
    const bool firstRound = player1Wins <= 0 && player2Wins < 1;
    auto setBalls = [](Animator* a, int count) {
        if (a) a->setInteger("MainAttacks", count);
    };
    if (singlePlayerGame) {
        f1.isPlayer = true;
        f2.isPlayer = false;
        if (gamePlayStyle == play_style::kSurvival || gamePlayStyle == play_style::kOnline) {
            if (firstRound) {
                setBalls(a1, prefs.getInt(keys::fighterMainPowerKey(i), 0));
            } else {
                setBalls(a2, arcadePowerCountPlayer2);
                setBalls(a1, arcadePowerCountPlayer1);
            }
        } else if (firstRound) {
            setBalls(a1, 0);
            setBalls(a2, 0);
        } else {
            setBalls(a2, arcadePowerCountPlayer2);
            setBalls(a1, arcadePowerCountPlayer1);
        }
    } else {
        f1.isPlayer = true;
        f2.isPlayer = true;
        setBalls(a1, gamePlayStyle == play_style::kTwoPlayers ? arcadePowerCountPlayer1 : 0);
        setBalls(a2, gamePlayStyle == play_style::kTwoPlayers ? arcadePowerCountPlayer2 : 0);
    }
}

// The key buffer's quiet time is the player's choice, and a fight's: both
// fighters (a computer one too) wait the same time after a press, so the
// quicker window favours neither side. It overrides the templates' own.
void GameController::setComboWindow(FighterController& f1, FighterController& f2) {
    PreferenceStore& prefs = engine().prefs();
    const float window = settings::comboWindow(prefs);
    if (currentRound == 1 && !settings::comboWindowValid(prefs))
        engine().log().line("setUpRound: the stored combo window " +
                            std::to_string(prefs.getInt(keys::ComboWindow, defaults::ComboWindow)) +
                            " ms is neither 500 nor 250; presses wait 0.5 s");
    f1.delayInButton = window;
    f2.delayInButton = window;
}

// The impact effects, the stage, the camera's targets, the round's banners.
void GameController::setTheScene(FighterController& f1, FighterController& f2) {
    Engine& e = engine();
    const int i = selectedPlayer;
    GameObject* p1 = f1.gameObject();
    GameObject* p2 = f2.gameObject();
    // Impact effects of both fighter indices switched on.
    for (auto* list : {&impactKickParticles, &impactPunchParticles, &impactPowerParticles})
        for (int idx : {i, currentStage})
            if (idx < static_cast<int>(list->size())) show((*list)[idx], true);

    // The stage lasts from round to round.
    if (!stage) {
        if (selectedStage >= 0 && selectedStage < static_cast<int>(allStages.size())) {
            if (GameObject* st = scene().loadTemplate(allStages[selectedStage])) stage = scene().instantiate(*st);
        } else {
            e.log().line("setUpRound: stage index " + std::to_string(selectedStage) + " is not in the list of " +
                         std::to_string(allStages.size()) + " stages");
        }
    }
    show(stage, true);

    // Camera: fighter 2, then fighter 1.
    if (CameraControl* cam = cameraControl.get()) {
        cam->targets.clear();
        cam->targets.emplace_back(p2);
        cam->targets.emplace_back(p1);
        // Their hits, jumps and grunts follow the effects volume.
        cam->addEffectSources(p1);
        cam->addEffectSources(p2);
    }

    // A mirror match tells the two apart by look.
    if (i == currentStage) {
        show(f2.secondaryMat, true);
        show(f2.primaryMat, false);
        show(f1.primaryMat, true);
        show(f1.secondaryMat, false);
    }

    // "Fight!" plays anew; the last round's draw text goes.
    showAgain(fightText.get());
    if (Text* d = drawText.get()) d->gameObject()->setActive(false);

    // The advertising service, told which game this is.
    gameID = kAdvertGameId;
    e.adverts().initialise(gameID, false);
}

void GameController::disablePlayer1Fighter() {
    if (FighterController* f = player1FighterController.get()) f->setEnabled(false);
    if (GameObject* p = player1.get())
        if (auto* l = p->getComponent<LookAtOpponent>()) l->setEnabled(false);
}

void GameController::disablePlayer2Fighter() {
    if (FighterController* f = player2FighterController.get()) f->setEnabled(false);
    if (GameObject* p = player2.get())
        if (auto* l = p->getComponent<LookAtOpponent>()) l->setEnabled(false);
}

void GameController::DisablePlayer1Beam() {
    if (FighterController* f = player1FighterController.get()) f->disableBeam();
}

void GameController::DisablePlayer2Beam() {
    if (FighterController* f = player2FighterController.get()) f->disableBeam();
}

GameController* findGameController(Scene& scene) {
    for (GameObject* root : scene.roots())
        if (auto* c = root->getComponent<GameController>()) return c;
    return nullptr;
}

}  // namespace vk
