#pragma once
// A training session: fighter 1 against a dummy fighter 2 on a chosen
// stage, with no round clock and no knock-out. The dummy stands, crouches,
// jumps or fights as the computer at a chosen level, guards never, always
// or after the first hit of a combo, and plays back up to 10 s of the
// player's own inputs recorded on it. Health refills once a combo is over
// (or damage stays), main power and rage can be kept full, and time can be
// held, stepped a frame at a time, slowed to 0.5x or 0.25x and the fighters
// reset to the round's start. The overlays are TrainingOverlays.
//
// Hooks in the match and the flow: GameController::gamePlaySelection(4)
// opens the set-up screen by calling "openTrainingSetup" on the object in
// GameController::trainingMode; the round clock does not run in play style 4
// (game_controller_round.cpp); GameController::noKnockOut keeps a hit from emptying health
// (game_controller_hits.cpp); startGameAfterDelay leaves the fighters and stage training
// chose. A reset is the round set-up run again (startGameAfterDelay), so the
// fighters are as fresh as at a round's start.
//
// The dummy reads the same named axes as a second player's fighter 2
// ("Horizontal2", "HighPunch2", ...): standing, crouching, jumping and the
// playback all write those axes (as virtual axes) before the fighters'
// frame steps, so it goes through the human input stage and key buffer. To
// record, the player's own controls drive the dummy while fighter 1 stands
// still (its behaviour switched off); what the dummy read each frame goes on
// the tape.
//
// Time: holding and the slow motion are the engine's playback rate, on top
// of the time scale that the impact slow motion and the pause menu set, so
// the three compose. A step is one 1/60 s frame of game time at the time
// scale in force.
#include <string>
#include <utility>
#include <vector>

#include "flow/training/combo_tracker.h"
#include "flow/training/training_settings.h"
#include "flow/training/training_tape.h"
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace vk {

class GameController;
class FighterController;
class TrainingOverlays;

class TrainingMode : public ComponentOf<TrainingMode, Behaviour> {
public:
    static constexpr const char* kTypeName = "TrainingMode";
    VK_DECLARE_OPS

    static constexpr float kSpeeds[] = {1.f, 0.5f, 0.25f};
    static constexpr float kStepSeconds = 1.f / 60.f;

    Ref<GameController> gc;
    Ref<TrainingOverlays> overlays;
    ObjRef setupScreen;   // fighters and stage, then start
    ObjRef menuWindow;    // the pause menu's window during a session
    ObjRef pauseWindow;   // the pause menu's own window, hidden during a session
    ObjRef hud;           // status line and the bar of buttons, on the fight canvas
    ObjRef lockNote;      // flashes when a locked fighter is picked
    Ref<Text> status, setupYou, setupDummy, setupStage;
    std::vector<Ref<Button>> tiles1, tiles2;  // the set-up's fighter tiles, by fighter index
    // Buttons whose label says the setting.
    Ref<Button> dummyButton, guardButton, levelButton, loopButton, healthButton, powerButton, rageButton,
        speedButton, volumesButton, inputsButton, comboButton, frameDataButton, recordButton, playButton;
    Ref<Button> barFreeze, barSpeed, barRecord, barPlay;
    std::vector<std::string> stageNames;  // shown names, by stage index

    TrainingSettings settings;

    enum class TapeState { Idle, Recording, Playing };
    bool active() const { return active_; }
    TapeState tapeState() const { return tapeState_; }
    const TrainingTape& tape() const { return tape_; }
    bool frozen() const { return frozen_; }
    float speed() const { return kSpeeds[speedIndex_]; }

    // ---- Set-up screen -------------------------------------------------
    void openTrainingSetup();
    void pickFighter1(int fighter);
    void pickFighter2(int fighter);
    void nextStage();
    void previousStage();
    void startTraining();
    void backFromSetup();

    // ---- Session (pause menu, bar, keys) ---------------------------------
    void cycleDummy();
    void cycleGuard();
    void cycleLevel();
    void toggleLoop();
    void toggleKeepDamage();
    void toggleFullPower();
    void toggleFullRage();
    void toggleVolumes();
    void toggleInputs();
    void toggleCombo();
    void toggleFrameData();
    void toggleAllOverlays();
    void toggleRecording();
    void togglePlayback();
    void toggleFreeze();
    void stepFrame();
    void cycleSpeed();
    void resetPositions();
    void quitTraining();
    // The pause menu's entries that act on the fight: the menu closes first.
    void menuStep();
    void menuReset();
    void menuRecord();
    void menuPlay();

    // Reads the stored choices, the first time only: the engine's start and
    // a quick start (startQuickTraining, before the first frame) both ask.
    void loadSettings();

    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;
    void visitRefs(RefVisitor& v) override;

private:
    FighterController* fighter(int side) const;
    void beginSession();
    void endSession();
    void watchFighters();
    void applyRoles();
    void handleKeys();
    void driveDummy();
    void writeDummy(const TrainingTape::Values& v);
    void startRecording();
    void stopRecording();
    void startPlayback();
    void stopPlayback();
    void applyRate();
    void applyOverlays();
    void saveSettings();
    void refreshLabels();
    void refreshSetup();
    void refreshStatus();
    void resumeFromMenu();
    void moveStreaksAside(bool aside);

    bool settingsLoaded_ = false;
    bool active_ = false;
    bool menuWasOpen_ = false;
    TapeState tapeState_ = TapeState::Idle;
    TrainingTape tape_;
    double cursor_ = 0.0;
    bool frozen_ = false;
    int speedIndex_ = 0;
    ObjectId fighters_[2] = {0, 0};
    ComboTracker combos_[2];  // combos_[k]: the hits fighter k+1 lands on the other
    std::string shownStatus_;
    // The match's hit streaks and call-outs, moved in from the screen's
    // edges during a session (the input displays stand there), and where they were.
    std::vector<std::pair<ObjRef, UiRect>> moved_;
};

}  // namespace vk
