#pragma once
// The behaviour that runs a fight. One class in three halves:
//   the match half (src/match: game_controller_match.cpp round set-up,
//     game_controller_hits.cpp hit resolution, game_controller_round.cpp the
//     running round, its end and the fight's outcome);
//   the flow half (src/flow: game_controller_flow.cpp its op table and shared
//     helpers, game_controller_screens.cpp screens, play styles, pause,
//     game_controller_ladder.cpp ladders, survival, the result panel);
//   the online half (src/online/game_controller_online.cpp: the online
//     screen, the opponent's choice, the result of an online fight).
// Its fields sit in plain structs, one per concern, each saying which half
// writes it; the class takes them all in, so every field keeps its name
// (gc.player1Wins). The game-wide values other behaviours read live in
// GameWideState (engine().shared<GameWideState>()).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/fight_rules.h"
#include "common/online_player_record.h"
#include "common/play_styles.h"
#include "match/fight_observer.h"
#include "platform/audio.h"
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

// What fight is fought. The flow writes it before round 1 (play style,
// fighters, stage, difficulty, rounds), the online half picks the opponent
// (and the replays set it all when they play a fight back); the match only
// reads it. `characters` and `allStages` are the scene's lists (the fight
// scene builder fills them).
struct FightChoice {
    std::vector<std::string> characters;  // fighter names = template names, by fighter index
    std::vector<std::string> allStages;   // stage template names
    int selectedPlayer = -1;              // fighter index of fighter 1
    int currentStage = -1;                // fighter index of fighter 2
    int selectedStage = 0;
    bool singlePlayerGame = true;
    int gamePlayStyle = play_style::kArcade;
    int difficulty = 0;
    int totalRounds = 2;
    std::optional<OnlinePlayerRecord> opdCurrentPlayer;  // the online opponent; none offline
    // Training: a hit that would empty a fighter's health leaves 1 (no knock-out).
    bool noKnockOut = false;
    // Main powers each fighter carries into the next round of an arcade or
    // survival run (the flow keeps them from round to round).
    int arcadePowerCountPlayer1 = 0, arcadePowerCountPlayer2 = 0;
};

// The fight as it runs: the match writes all of it, round by round and step
// by step. Between fights the flow clears what a new fight starts from
// (currentRound, the wins, gameOver, the hit streaks: startGameAfterDelay,
// resetAllValues). A plain value, so a fight's state can be kept and put back.
struct FightState {
    ObjRef player1, player2;  // this round's fighters (the match makes them, the flow removes them)
    Ref<FighterController> player1FighterController, player2FighterController;
    ObjRef stage;  // lasts from round to round
    int currentRound = 1;
    int player1Wins = 0, player2Wins = 0;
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
    float heroSurvivalHealth = kFullHealth;
    int totalSurvivedLevels = 0;
    int survivalTime = 0;
    std::string gameID;
    // Contacts that entered a hurt volume since the last frame step (DetectImpact
    // records them, the frame step resolves them): the colliders and the hurt
    // volumes, in the same order.
    std::vector<Ref<Collider>> detectedImpact;
    std::vector<ObjRef> detectedImpactPart;
    // How the fight has gone so far: each round's end, the beam struggles;
    // handed to the fight's observers once the fight is decided.
    FightOutcome fightOutcome;
    bool beamStruggleSeen = false;  // the game-wide beam struggle as the last physics step saw it

    void visitRefs(RefVisitor& v);
};

// The fight's scene objects the match shows and writes to. The fight scene
// builder (match/fight_scene.cpp) sets them; the announcer's voices come
// with the game scene (flow/game_scene.cpp).
struct FightDisplay {
    ObjRef player1Parent, player2Parent;  // anchors "Fighter1", "Fighter2"
    Ref<CameraControl> cameraControl;
    std::vector<ObjRef> impactPunchParticles, impactKickParticles, impactPowerParticles;  // by fighter index
    ObjRef blockParticles;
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
    ObjRef youWonScreen, youLooseScreen, youLooseSurvivalScreen;
    ObjRef youOnlineScreen;  // the online half shows it, with whoWonOnline
    Ref<Text> survivalTimeText, survivalLevel;
    Ref<Text> whoWonOnline;
    std::vector<ClipRef> heroVoices;  // announcement voice by fighter index (UpdateVoice)
    // Said on the struck fighter's own sound source when a strike or a power
    // lands, and when a strike is blocked (the swing has its own, as it starts).
    ClipRef impactSound, blockSound;

    void visitRefs(RefVisitor& v);
};

// How the flow presents the fighters, by fighter index (the game scene
// builder fills it from the roster and the pictures).
struct FighterPresentation {
    std::vector<std::string> charactersPromo;       // large picture names
    std::vector<std::string> charactersInGameIcon;  // small icon names
    // Colour of each fighter's picture: the placeholder tile while the
    // picture file does not exist, white once it does.
    std::vector<Color> charactersTint;
    // Fighters whose template can be built, by fighter index (empty: all).
    // One that cannot (a broken file) is never picked: its tile says so and
    // a pick shows `unavailableNotice` (its text in `unavailableNoticeText`).
    std::vector<bool> charactersAvailable;
    ObjRef unavailableNotice;
    Ref<Text> unavailableNoticeText;
    std::vector<std::string> badgePictures;  // one picture per badge index 0 to 4

    void visitRefs(RefVisitor& v);
};

// The flow's run through ladders and survival; the flow writes it.
struct LadderState {
    std::vector<int> easyArcade{0, 2, 3, 4, 5, 1, 6, 8};
    std::vector<int> mediumArcade{4, 0, 3, 2, 5, 6, 1, 8};
    std::vector<int> hardArcade{3, 5, 4, 2, 0, 7, 9, 8};
    std::vector<int> hardestArcade{3, 5, 4, 2, 0, 7, 9, 8};
    std::vector<int> insaneArcade{6, 4, 0, 2, 3, 7, 9, 8};
    int currentSubLevel = 0;  // position in the ladder: index of the next opponent
    bool player1Ready = false, player2Ready = false;
    // A stage chosen apart from fighter 2 (the attract demo); -1: in
    // two-player play the stage is fighter 2's own, as the design has it.
    int forcedStage = -1;
    ObjRef gameOverCamera;  // the closing sequence's camera (fighter 2's cinematic)

    void visitRefs(RefVisitor& v);
};

// The screens and other scene objects the flow shows and hides, and the
// texts and pictures its choices fill. Each screen's builder sets its own
// (flow/screens/, and the online, link and replay builders theirs).
struct FlowScreens {
    ObjRef startScreen, introVideoComponent, mainCamera;
    ObjRef mainMenuScreen, gameSelectionScreen, modeSelectionScreen;
    ObjRef characterSelectionScreen, multipleCharacterSelectionScreen;
    ObjRef onlineScreenSelection, optionsScreen, versusScreen, versusBG, backgroundImage;
    ObjRef gameCanvas, pauseScreen, nextLevelScreen, stageCompleted, stageCompleteScreen, comboList;
    ObjRef player1Controls, player2Controls;
    ObjRef singlePlayerHard, singlePlayerHardest, singlePlayerInsane;  // lock boxes, one-player screen
    ObjRef multiPlayerHard, multiPlayerHardest, multiPlayerInsane;     // lock boxes, two-player screen
    ObjRef replaysScreen;  // the list of recorded fights (built by the replays, when the game has them)
    ObjRef trainingMode;   // the training session's object (play style 4, flow/training)
    Ref<Text> selectedPlayerText, selectedPlayer2Text, inGamePlayer1Name, inGamePlayer2Name;
    Ref<Text> selectionScreenText1, selectionScreenText1Multi, selectionScreenText2Multi;
    Ref<Image> fighter1Versus, fighter2Versus, fighter1MainGameplay, fighter2MainGameplay;
    Ref<Image> fighter1ImageOnlineSelection, fighter2ImageOnlineSelection;
    Ref<Image> selectionScreenPlayer1Image, selectionScreenPlayer1ImageMultiplayer, selectionScreenPlayer2Image;

    void visitRefs(RefVisitor& v);
};

// The result panel of an online fight: the flow's updateFighterValues and
// updateComputerValues write it (the online half calls them).
struct OnlineResultPanel {
    Ref<Text> upgradedPowerValuePlayer1, upgradedStrengthValuePlayer1, upgradedSpeedValuePlayer1, upgradedLevelPlayer1;
    Ref<Text> upgradedPowerValuePlayer2, upgradedStrengthValuePlayer2, upgradedSpeedValuePlayer2, upgradedLevelPlayer2;
    Ref<Image> upgradedBadgePlayer1, upgradedBadgePlayer2;
    int oldPowerValuePlayer1 = 0, oldStrengthValuePlayer1 = 0, oldLevelValuePlayer1 = 0, oldBadgeValuePlayer1 = 0;
    float oldSpeedPlayer1 = 0.f;
    int oldPowerValuePlayer2 = 0, oldStrengthValuePlayer2 = 0, oldLevelValuePlayer2 = 0, oldBadgeValuePlayer2 = 0;
    float oldSpeedPlayer2 = 0.f;

    void visitRefs(RefVisitor& v);
};

// The online half's own: the versus names of an online fight (the online
// screen's builder sets them) and the list row the opponent came from.
struct OnlineChoice {
    Ref<Text> player1VersusFighterName, player2VersusFighterName;  // names on the versus screen
    // The list row the opponent was picked from: the result goes back into its record.
    Ref<OnlinePlayerData> opponentRow;

    void visitRefs(RefVisitor& v);
};

class GameController : public ComponentOf<GameController, Behaviour>,
                       public FightChoice,
                       public FightState,
                       public FightDisplay,
                       public FighterPresentation,
                       public LadderState,
                       public FlowScreens,
                       public OnlineResultPanel,
                       public OnlineChoice {
public:
    static constexpr const char* kTypeName = "GameController";
    VK_DECLARE_OPS

    // Seconds from the versus screen's opening to round 1 (its countdown shows them).
    static constexpr float kVersusSeconds = 5.f;
    // Computer tick period (periodBrainSlowness) by difficulty 0 to 4.
    static constexpr float kBrainPeriods[] = {1.2f, 0.4f, 0.1f, 0.05f, 0.02f};
    static constexpr int kLadderLength = 8;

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

    // ---- Online play (src/online/game_controller_online.cpp) ------------------------
    // The result of a decided online fight: the result screen, both
    // fighters' progression and the two uploads (the online half takes the
    // fight's end from the fight's observers, online_play.cpp).
    void onlineResultUpdate(bool playerWon);
    void goToOnlineScreen();
    // The row's record becomes the opponent (the button of a list row).
    void selectOnlineFighter(GameObject* row);
    void goBackOnline();

    // ---- Flow half (src/flow): screens, play styles, ladders, survival, pause
    // ---- Screen flow and modes (game_controller_screens.cpp) ------------------------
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

    // ---- Ladders, survival and progression (game_controller_ladder.cpp) -------------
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

    // Places the round marks of a row side by side (game_controller_round.cpp).
    void layOutMarks(GameObject* row, const GameObject& markTemplate);

private:
    // A round's set-up, in its order (game_controller_match.cpp).
    void resetRoundDisplay();
    void freshRoundState();  // the progression keys written back, the clock and the match-wide values reset
    bool makeFighters(FighterController*& f1, FighterController*& f2);
    void putFightersOnTheirLayers(FighterController& f1, FighterController& f2);
    void setOpponentStrength(FighterController& f2);  // the online record's, or the difficulty's
    void setHealth(FighterController& f1, FighterController& f2);
    void setRolesAndBalls(FighterController& f1, FighterController& f2);
    void setComboWindow(FighterController& f1, FighterController& f2);  // the same quiet time for both
    void setTheScene(FighterController& f1, FighterController& f2);

    // Frame and physics step pieces (game_controller_round.cpp).
    void resolvePendingContacts();
    void cameraFocus();
    void updateBars();
    void hitStreakDisplay();
    void beamStruggleTimer(float dt);
    void roundClock(float dt);
    void rageEffects();
    void impactSlowMotion(float dt);
    // The end of a round, in its order: 0 a draw; 1 or 2 the winner.
    void endRound(int winner, bool knockOut);
    void closeRound();                             // fighters down to the ground, round counted, game over
    void countRound(int winner, bool perfect);     // the perfect banner, the wins and the round marks
    bool announceWhatFollows(int winner, bool knockOut);  // the message, then a next round (true) or the fight's end
    void stopFighters(int winner);                 // the loser falls, the camera frames the winner
    void reportRound(const RoundResult& result, bool decided);  // the outcome so far, to the fight's observers
    void endSurvivalRun();
    void nextRound(const char* text);
    void fightWonByPlayer1();
    void addBadge(const ObjRef& row, const ObjRef& badge);

    // Hit resolution pieces (game_controller_hits.cpp).
    void resolveStrike(Collider& c, DetectImpact& h, bool kick);
    void resolvePowerHit(Collider& c, DetectImpact& h);
    // Takes `damage` off the victim's health; with noKnockOut it leaves at least 1.
    void applyDamage(FighterController& victim, float damage) const;
    // A hit that emptied the victim's health knocks it out (health 0, out of
    // the air, "Dead"); the slow motion then takes the knock-out's factor
    // instead of `factor`.
    float knockOutIfEmptied(FighterController& victim, float factor) const;
    static constexpr float kKnockOutSlowMo = 4.f;
    void startSlowMo(float factor);
    void callOut(const Ref<Text>& text, const std::string& words);
    void playEffectAt(const ObjRef& effect, const Vec3& where);
    // On the fighter's own sound source (an effects source: the Sfx volume).
    static void playOn(FighterController& f, const ClipRef& clip);
    ObjRef effectOf(const std::vector<ObjRef>& list, const std::string& tag) const;

    float shownHealth1_ = -1.f, shownHealth2_ = -1.f;  // last health written to the texts

    // Flow pieces (src/flow).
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
