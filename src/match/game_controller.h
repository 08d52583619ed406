#pragma once
// The behaviour that runs a fight. One class in two halves: the match half
// (src/match: round set-up, hit resolution, round clock and outcome) and the
// flow half (src/flow: screens, ladders, survival, pause), with its online
// operations in src/online/online_flow.cpp. The game-wide
// values other behaviours read live in GameWideState
// (engine().shared<GameWideState>()).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/play_styles.h"
#include "platform/audio.h"
#include "common/fight_rules.h"
#include "common/online_player_record.h"
#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/ui.h"

namespace vk {

class Collider;
class FighterController;
class CameraControl;
class OnlinePlayerData;
class DetectImpact;
struct GameWideState;

class GameController : public ComponentOf<GameController, Behaviour> {
public:
    static constexpr const char* kTypeName = "GameController";
    VK_DECLARE_OPS

    // ---- Match set-up --------------------------------------------------
    std::vector<std::string> characters;  // fighter names = template names, by fighter index
    int selectedPlayer = -1;              // fighter index of fighter 1
    int currentStage = -1;                // fighter index of fighter 2
    std::vector<std::string> allStages;   // stage template names
    int selectedStage = 0;
    ObjRef player1Parent, player2Parent;  // anchors "Fighter1", "Fighter2"
    ObjRef player1, player2;
    Ref<FighterController> player1FighterController, player2FighterController;
    ObjRef stage;  // lasts from round to round
    Ref<CameraControl> cameraControl;
    std::vector<ObjRef> impactPunchParticles, impactKickParticles, impactPowerParticles;  // by fighter index
    bool singlePlayerGame = true;
    int gamePlayStyle = play_style::kArcade;  // common/play_styles.h
    // Seconds from the versus screen's opening to round 1 (its countdown shows them).
    static constexpr float kVersusSeconds = 5.f;
    int difficulty = 0;
    // Computer tick period (periodBrainSlowness) by difficulty 0 to 4.
    static constexpr float kBrainPeriods[] = {1.2f, 0.4f, 0.1f, 0.05f, 0.02f};
    std::optional<OnlinePlayerRecord> opdCurrentPlayer;  // the online opponent; none offline
    int totalRounds = 2;
    int currentRound = 1;
    int player1Wins = 0, player2Wins = 0;
    // Training: a hit that would empty a fighter's health leaves 1 (no knock-out).
    bool noKnockOut = false;
    int gameTimeCounter = 99;
    float count = 0.f, period = 1.f;  // clock accumulator and tick length
    bool gameOver = false;
    bool activatedOnce = false;
    float periodBeamStruggle = 5.f;
    bool slowMoImpact = false;
    float slowMoCounter = 0.f;
    float slowMoPeriod = 0.3f;
    float slowMoTime = 0.1f;
    float internalSlowMoTime = 0.f;
    int continuosHits1 = 0, continuosHits2 = 0;
    int currentHits1 = 0, currentHits2 = 0;
    // Pure blue marks the streak texts' own colours as not captured yet.
    Color player1HitsColor{0.f, 0.f, 1.f, 1.f}, player2HitsColor{0.f, 0.f, 1.f, 1.f};
    int arcadePowerCountPlayer1 = 0, arcadePowerCountPlayer2 = 0;
    float heroSurvivalHealth = kFullHealth;
    int totalSurvivedLevels = 0;
    int survivalTime = 0;
    std::string gameID;

    // ---- Hit resolution ------------------------------------------------
    std::vector<Ref<Collider>> detectedImpact;  // colliders that entered a hurt volume
    std::vector<ObjRef> detectedImpactPart;     // the hurt volumes, same order
    ObjRef blockParticles;

    // ---- Display (scene references) --------------------------------------
    Ref<Text> player1Hits, player2Hits;                // hit-streak texts (their parents are the panels)
    Ref<Text> player1CounterText, player2CounterText;  // call-outs
    ObjRef rageModePlayer1, rageModePlayer2;
    ObjRef perfectText;
    Ref<Text> nextRoundValue;
    ObjRef fightText;
    Ref<Text> drawText;
    ObjRef beamBackgroundEffect;
    Ref<Text> lastBestSurvivalTime, lastBestSurvivalLevel;
    Ref<Text> upgradedCharacterNamePlayer1, upgradedCharacterNamePlayer2;
    Ref<Image> healthBarPlayer1, healthBarPlayer2, rushBar1, rushBar2;
    Ref<Text> healthPlayer1Text, healthPlayer2Text;
    Ref<Text> timeCounter;
    Ref<Text> inGameMainPower1, inGameMainPower2;
    ObjRef powerButtonEffect;
    ObjRef beamStruggleBox;
    ObjRef gameOverScreen;
    Ref<Text> gameOverText;
    ObjRef victoryBadge, defeatBadge;  // templates of the round marks
    ObjRef victoryPlayer1Scroll, victoryPlayer2Scroll;
    ObjRef youWonScreen, youLooseScreen, youLooseSurvivalScreen, youOnlineScreen;
    Ref<Text> survivalTimeText, survivalLevel;
    Ref<Text> whoWonOnline;
    std::vector<ClipRef> heroVoices;  // announcement voice by fighter index (UpdateVoice)

    // Told of every call-out as it is shown (side 1 or 2, its words): lets a
    // headless run or a test follow the fight without reading the canvas.
    std::function<void(int side, const std::string& words)> onCallOut;

    // ---- Callbacks -------------------------------------------------------
    void start() override;
    void update() override;       // frame step
    void fixedUpdate() override;  // physics step
    void visitRefs(RefVisitor& v) override;

    // ---- Match operations ------------------------------------------------
    void setUpRound();
    void setChildObjsLayer(GameObject* obj, int layer, int tag);
    void checkImpact();
    void disablePlayer1Fighter();
    void disablePlayer2Fighter();
    void DisablePlayer1Beam();
    void DisablePlayer2Beam();

    // ---- Online play (src/online/online_flow.cpp) ------------------------
    // Online result update after an online match is decided.
    void onlineResultUpdate(bool playerWon);
    void goToOnlineScreen();
    // The row's record becomes the opponent (the button of a list row).
    void selectOnlineFighter(GameObject* row);
    void goBackOnline();
    Ref<Text> player1VersusFighterName, player2VersusFighterName;  // names on the versus screen
    // The list row the opponent was picked from: the result goes back into its record.
    Ref<OnlinePlayerData> opponentRow;

    // =====================================================================
    // Flow half (src/flow): screens, play styles, ladders, survival, pause.
    // =====================================================================

    // ---- Fighter presentation, by fighter index (scene values) -----------
    std::vector<std::string> charactersPromo;       // large picture names
    std::vector<std::string> charactersInGameIcon;  // small icon names
    // Colour of each fighter's picture: the placeholder tile while the
    // picture file does not exist, white once it does.
    std::vector<Color> charactersTint;
    // Fighters whose template can be built, by fighter index (empty: all).
    // One that cannot (a broken file) is never picked: its tile says so and
    // a pick shows `unavailableNotice` (its text in `unavailableNoticeText`).
    std::vector<bool> charactersAvailable;
    // A stage chosen apart from fighter 2 (the attract demo); -1: in
    // two-player play the stage is fighter 2's own, as the design has it.
    int forcedStage = -1;
    ObjRef unavailableNotice;
    Ref<Text> unavailableNoticeText;

    // ---- Ladders and run state -------------------------------------------
    std::vector<int> easyArcade{0, 2, 3, 4, 5, 1, 6, 8};
    std::vector<int> mediumArcade{4, 0, 3, 2, 5, 6, 1, 8};
    std::vector<int> hardArcade{3, 5, 4, 2, 0, 7, 9, 8};
    std::vector<int> hardestArcade{3, 5, 4, 2, 0, 7, 9, 8};
    std::vector<int> insaneArcade{6, 4, 0, 2, 3, 7, 9, 8};
    int currentSubLevel = 0;  // position in the ladder: index of the next opponent
    bool player1Ready = false, player2Ready = false;
    static constexpr int kLadderLength = 8;

    // ---- Screens and other scene objects the flow shows and hides --------
    ObjRef startScreen, introVideoComponent, mainCamera;
    ObjRef mainMenuScreen, gameSelectionScreen, modeSelectionScreen;
    ObjRef characterSelectionScreen, multipleCharacterSelectionScreen;
    ObjRef onlineScreenSelection, optionsScreen, versusScreen, versusBG, backgroundImage;
    ObjRef gameCanvas, pauseScreen, nextLevelScreen, stageCompleted, stageCompleteScreen, comboList;
    ObjRef player1Controls, player2Controls;
    ObjRef singlePlayerHard, singlePlayerHardest, singlePlayerInsane;  // lock boxes, one-player screen
    ObjRef multiPlayerHard, multiPlayerHardest, multiPlayerInsane;     // lock boxes, two-player screen
    ObjRef gameOverCamera;  // the closing sequence's camera (fighter 2's cinematic)
    ObjRef replaysScreen;   // the list of recorded fights (built by the replays, when the game has them)
    ObjRef trainingMode;    // the training session's object (play style 4, flow/training)

    // ---- Texts and pictures the selection fills --------------------------
    Ref<Text> selectedPlayerText, selectedPlayer2Text, inGamePlayer1Name, inGamePlayer2Name;
    Ref<Text> selectionScreenText1, selectionScreenText1Multi, selectionScreenText2Multi;
    Ref<Image> fighter1Versus, fighter2Versus, fighter1MainGameplay, fighter2MainGameplay;
    Ref<Image> fighter1ImageOnlineSelection, fighter2ImageOnlineSelection;
    Ref<Image> selectionScreenPlayer1Image, selectionScreenPlayer1ImageMultiplayer, selectionScreenPlayer2Image;

    // ---- Result panel of an online fight ---------------------------------
    Ref<Text> upgradedPowerValuePlayer1, upgradedStrengthValuePlayer1, upgradedSpeedValuePlayer1, upgradedLevelPlayer1;
    Ref<Text> upgradedPowerValuePlayer2, upgradedStrengthValuePlayer2, upgradedSpeedValuePlayer2, upgradedLevelPlayer2;
    Ref<Image> upgradedBadgePlayer1, upgradedBadgePlayer2;
    int oldPowerValuePlayer1 = 0, oldStrengthValuePlayer1 = 0, oldLevelValuePlayer1 = 0, oldBadgeValuePlayer1 = 0;
    float oldSpeedPlayer1 = 0.f;
    int oldPowerValuePlayer2 = 0, oldStrengthValuePlayer2 = 0, oldLevelValuePlayer2 = 0, oldBadgeValuePlayer2 = 0;
    float oldSpeedPlayer2 = 0.f;
    std::vector<std::string> badgePictures;  // one picture per badge index 0 to 4

    // ---- Screen flow and modes (flow_screens.cpp) ------------------------
    void goToMainMenu();
    void goToGameSelectionScreen();
    void gamePlaySelection(int playStyle);
    void goToModeSelection();
    void setDifficulty(int d);
    void setMode(int m);
    void goToCharacterSelection();
    void selectPlayer(int fighter);
    void player1Selected(int fighter);
    void player2Selected(int fighter);
    void startGame();
    void startGame2Player();
    void startMultiplayerGame();
    void goToVersusScreen();
    void startGameAfterDelay();
    void goToOptionsScreen();
    void goToReplaysScreen();
    void pauseGame();
    void resumeGame();
    void restartGame();
    void quitToMenu();
    void skipIntroVideo();
    void quitApplication();
    void openComboListInGame();
    void closeComboList();
    void setVibrationMode(bool on);
    void hideBanner() {}
    void RequestBanner() {}

    // ---- Ladders, survival and progression (flow_ladder.cpp) -------------
    void levelOver();
    void stageOver();
    void lastStageGameOver();
    void fightNextLevel();
    void reMatchLevel();
    void fightCharacterSelectionLevel();
    void resetAllValues();
    void saveGame();
    void updateFighterValues();
    void updateComputerValues();
    // Rounds half to even at `decimals` places (of the value scaled in single precision).
    static float Round(float value, int decimals);

    // Whether fighter i may be picked now (five fighters wait for a completed ladder).
    bool fighterUnlocked(int i);
    bool fighterAvailable(int i) const;
    // Shows the notice for fighter i and says whether it was unavailable.
    bool refuseUnavailable(int i);
    // The ladder of the play style and difficulty in force; null when there is none.
    const std::vector<int>* currentLadder() const;
    // An arcade run that has beaten its eighth opponent.
    bool ladderCompleted() const { return gamePlayStyle == play_style::kArcade && currentSubLevel >= kLadderLength; }
    // The fighter's name, or an empty text for an index outside the list.
    std::string nameOf(int i) const;

    // The match-wide values.
    GameWideState& wide() const;
    // The match is decided: its last round is over and no next round is on
    // its way (false before the first round).
    bool fightDecided() const { return activatedOnce && gameOver && !isInvoking("startGameAfterDelay"); }

    // Places the round marks of a row side by side (round.cpp).
    void layOutMarks(GameObject* row, const GameObject& markTemplate);

private:
    // Frame and physics step pieces (round.cpp).
    void resolvePendingContacts();
    void cameraFocus();
    void updateBars();
    void hitStreakDisplay();
    void beamStruggleTimer(float dt);
    void roundClock(float dt);
    void rageEffects();
    void impactSlowMotion(float dt);
    // 0: draw; 1 or 2: the winner.
    void endRound(int winner, bool knockOut);
    void endSurvivalRun();
    void nextRound(const char* text);
    void fightWonByPlayer1();
    void addBadge(const ObjRef& row, const ObjRef& badge);

    // Hit resolution pieces (impact.cpp).
    void resolveStrike(Collider& c, DetectImpact& h, bool kick);
    void resolvePowerHit(Collider& c, DetectImpact& h);
    // Takes `damage` off the victim's health; with noKnockOut it leaves at least 1.
    void applyDamage(FighterController& victim, float damage) const;
    void startSlowMo(float factor);
    void callOut(const Ref<Text>& text, const std::string& words);
    void playEffectAt(const ObjRef& effect, const Vec3& where);
    ObjRef effectOf(const std::vector<ObjRef>& list, const std::string& tag) const;

    float shownHealth1_ = -1.f, shownHealth2_ = -1.f;  // last health written to the texts

    // Flow pieces (src/flow).
    void visitFlowRefs(RefVisitor& v);
    void resetZoom();
    // The choice of fighter 1 / 2 without the lock: for the fighter a run
    // already uses, which a ladder win may have locked again meanwhile.
    void applyPlayerChoice(int fighter);
    void applyPlayer1Choice(int fighter);
    void applyPlayer2Choice(int fighter);
    void showPicture(const Ref<Image>& image, const std::vector<std::string>& names, int fighter);
    void removeFighters();
    void hideLockBoxes();
    ObjRef lockBoxOf(int fighter, bool twoPlayers) const;
    void endClosingSequence();
    int shownBalls1_ = -1, shownBalls2_ = -1;          // last main-power counts written
};

// The flow half's operations in the controller's op table (src/flow).
void addFlowOps(OpTable& table);

// The game scene's controller (on a root object), or null.
GameController* findGameController(Scene& scene);

}  // namespace vk
