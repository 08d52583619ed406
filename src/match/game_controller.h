#pragma once
// The behaviour that runs a fight. One class in two halves: the match half
// (src/match: round set-up, hit resolution, round clock and outcome) and the
// flow half (src/flow: screens, ladders, survival, pause). The game-wide
// values other behaviours read live in GameWideState
// (engine().shared<GameWideState>()).
#include <functional>
#include <string>
#include <vector>

#include "common/fight_rules.h"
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
    int gamePlayStyle = 0;  // 0 arcade, 1 survival, 2 two players, 3 online
    int difficulty = 0;
    Ref<OnlinePlayerData> opdCurrentPlayer;  // the online opponent; none offline
    int totalRounds = 2;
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

    // ---- Hand-over to the screen flow (built by the flow and online issues)
    void startGameAfterDelay();
    void levelOver();
    // Online result update after an online match is decided.
    void onlineResultUpdate(bool playerWon);

    // The match-wide values.
    GameWideState& wide() const;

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
    void startSlowMo(float factor);
    void callOut(const Ref<Text>& text, const std::string& words);
    void playEffectAt(const ObjRef& effect, const Vec3& where);
    ObjRef effectOf(const std::vector<ObjRef>& list, const std::string& tag) const;

    float shownHealth1_ = -1.f, shownHealth2_ = -1.f;  // last health written to the texts
    int shownBalls1_ = -1, shownBalls2_ = -1;          // last main-power counts written
};

// The flow half's operations in the controller's op table: the flow issue
// replaces src/match/flow_placeholders.cpp, which defines this.
void addFlowOps(OpTable& table);

}  // namespace vk
