// Training: the walk into a session and out, the dummy, health and the
// clock, record and playback, the time controls and their keys, the
// settings across program starts, and the overlays' figures.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/play_styles.h"
#include "fighter/fighter_controller.h"
#include "flow/training/training_mode.h"
#include "common/saved_keys.h"
#include "flow/training/training_overlays.h"
#include "flow/training/training_screens.h"
#include "flow/training/training_settings.h"
#include "flow_fixture.h"
#include "match/detect_impact.h"
#include "common/game_wide_state.h"
#include "platform/animation.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "support/temp_dir.h"

namespace vk::test {
namespace {

TrainingMode& trainingOf(GameRun& g) {
    GameObject* o = g.engine.scene().findByName("TrainingMode");
    if (!o) throw std::runtime_error("no TrainingMode in the game scene");
    return *o->getComponent<TrainingMode>();
}

TrainingOverlays& overlaysOf(GameRun& g) {
    GameObject* o = g.engine.scene().findByName("TrainingOverlays");
    if (!o) throw std::runtime_error("no TrainingOverlays in the game scene");
    return *o->getComponent<TrainingOverlays>();
}

// From the main menu through the play styles and the set-up screen, by the buttons' names.
void enterTraining(GameRun& g, int p1, int p2) {
    g.click("PlayButton");
    g.click("TrainingButton");
    g.click("TrainingP1Fighter" + std::to_string(p1) + "Button");
    g.click("TrainingP2Fighter" + std::to_string(p2) + "Button");
    g.click("TrainingStartButton");
    g.seconds(1.f);  // the fighters arrive and settle
}

class TrainingTest : public FlowTest {
protected:
    TrainingMode& mode() { return trainingOf(*this); }
    TrainingOverlays& overlays() { return overlaysOf(*this); }
    FighterController& f1() { return *gc->player1FighterController.get(); }
    FighterController& f2() { return *gc->player2FighterController.get(); }
    Animator& anim(FighterController& f) { return *f.gameObject()->getComponent<Animator>(); }
    void toTraining(int p1 = 0, int p2 = 1) {
        toMainMenu();
        enterTraining(*this, p1, p2);
        ASSERT_TRUE(mode().active());
        ASSERT_TRUE(gc->player1FighterController && gc->player2FighterController);
    }
    // A strike of `attacker` that touches the victim's torso, resolved by the
    // match's own hit path in the next frame.
    void land(FighterController& attacker, FighterController& victim, bool kick = true) {
        GameObject* limb = (kick ? attacker.rightFoot : attacker.rightHand).get();
        GameObject* hurt = victim.gameObject()->findDescendant("HurtTorso");
        ASSERT_TRUE(limb && hurt);
        limb->setActive(true);
        hurt->getComponent<DetectImpact>()->onTriggerEnter(*limb->getComponent<Collider>());
        step();
    }
    // Runs frames until `s` seconds of game time passed (the impact slow motion makes that more frames).
    void gameSeconds(float s) {
        const double end = engine.time().time() + s - 1e-6;
        for (int i = 0; i < 100000 && engine.time().time() < end; ++i) step();
    }
    // Fighter 1 walks up to the dummy and lets the spacing settle: in reach of a plain strike.
    void closeIn() {
        engine.input().setKey("d", true);
        step(110);
        engine.input().setKey("d", false);
        step(60);
    }
};

// ---- The walk ------------------------------------------------------------------------

TEST_F(TrainingTest, FromThePlayStylesIntoASessionAndBackToTheMenu) {
    toMainMenu();
    click("PlayButton");
    click("TrainingButton");
    ASSERT_TRUE(shown(mode().setupScreen));
    EXPECT_FALSE(shown(gc->gameSelectionScreen));
    click("TrainingP1Fighter3Button");
    click("TrainingP2Fighter5Button");
    click("TrainingStageNext");
    click("TrainingStageNext");
    EXPECT_EQ(mode().setupYou->text, "You: " + gc->nameOf(3));
    EXPECT_EQ(mode().setupDummy->text, "Dummy: " + gc->nameOf(5));
    click("TrainingStartButton");
    step(2);
    EXPECT_FALSE(shown(mode().setupScreen));
    EXPECT_EQ(gc->gamePlayStyle, play_style::kTraining);
    EXPECT_EQ(gc->selectedPlayer, 3);
    EXPECT_EQ(gc->currentStage, 5);
    ASSERT_TRUE(gc->stage);
    EXPECT_EQ(gc->selectedStage, 2) << "the chosen stage, not the dummy's own";
    EXPECT_EQ(gc->stage.get(), engine.scene().findByName(gc->allStages[2]));
    EXPECT_TRUE(shown(mode().hud));
    EXPECT_TRUE(f2().isPlayer) << "a standing dummy reads the second player's axes";

    // No round clock.
    seconds(5.f);
    EXPECT_EQ(gc->gameTimeCounter, 99);
    EXPECT_EQ(gc->timeCounter->text, "∞");
    EXPECT_FALSE(gc->gameOver);

    // The pause input opens the training window of the pause menu.
    tapKey("escape");
    ASSERT_TRUE(shown(gc->pauseScreen));
    EXPECT_TRUE(shown(mode().menuWindow));
    EXPECT_FALSE(shown(mode().pauseWindow));
    click("TrainingDummyButton");
    EXPECT_EQ(mode().dummyButton->label, "Dummy: Crouch");
    click("TrainingResumeButton");
    EXPECT_FALSE(shown(gc->pauseScreen));
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.f);

    tapKey("escape");
    click("TrainingQuitButton");
    EXPECT_TRUE(shown(gc->mainMenuScreen));
    EXPECT_FALSE(mode().active());
    EXPECT_FALSE(gc->noKnockOut);
    EXPECT_FALSE(shown(mode().hud));

    // The other play styles keep their own pause menu, clock and knock-outs.
    arcadeFight(0, 0);
    EXPECT_EQ(gc->timeCounter->text, "99");
    seconds(1.1f);
    EXPECT_LT(gc->gameTimeCounter, 99);
    tapKey("escape");
    EXPECT_TRUE(shown(mode().pauseWindow));
    EXPECT_FALSE(shown(mode().menuWindow));
    click("ResumeButton");
    knockOut(2);
    EXPECT_TRUE(gc->gameOver);
}

TEST_F(TrainingTest, TheSetUpScreenGoesBackAndRefusesLockedFighters) {
    toMainMenu();
    click("PlayButton");
    click("TrainingButton");
    const int before = mode().settings.fighter1;
    click("TrainingP1Fighter7Button");  // waits for the completed Hard ladder
    EXPECT_EQ(mode().settings.fighter1, before);
    EXPECT_TRUE(shown(mode().lockNote));
    tapKey("backspace");
    EXPECT_FALSE(shown(mode().setupScreen));
    EXPECT_TRUE(shown(gc->gameSelectionScreen));
}

// A quick start (the --training flag) comes before the session's first
// frame: the stored choices are read then, and only then. The engine's own
// start of the session must not read them again over the running session.
TEST_F(TrainingTest, AQuickStartReadsTheStoredChoicesOnce) {
    engine.prefs().setInt(keys::TrainingDummy, TrainingSettings::Crouch);
    startQuickTraining(*gc, 0, 1);
    ASSERT_TRUE(mode().active());
    EXPECT_EQ(mode().settings.dummy, TrainingSettings::Crouch) << "read before the first frame";
    // Another copy of the game writes the store meanwhile.
    engine.prefs().setInt(keys::TrainingDummy, TrainingSettings::Jump);
    step();
    EXPECT_EQ(mode().settings.dummy, TrainingSettings::Crouch) << "the session keeps what it started with";
    bool jumped = false;
    for (int i = 0; i < 2 * 64; ++i) {
        step();
        jumped = jumped || f2().jumping;
    }
    EXPECT_FALSE(jumped);
    EXPECT_TRUE(anim(f2()).getBool("IsCrouched"));
}

// ---- Health --------------------------------------------------------------------------

TEST_F(TrainingTest, HealthRefillsWhenACombosEndsAndNeverReachesZero) {
    toTraining();
    const float kick = f1().kickAttack;
    land(f1(), f2());
    EXPECT_FLOAT_EQ(f2().health, 100.f - kick) << "a standing dummy does not guard";
    gameSeconds(0.6f);
    EXPECT_LT(f2().health, 100.f) << "the combo may go on";
    gameSeconds(0.6f);
    EXPECT_FLOAT_EQ(f2().health, 100.f) << "a second without a hit ends it";

    // However hard it is hit, no knock-out.
    f2().health = 3.f;
    for (int i = 0; i < 6; ++i) {
        land(f1(), f2());
        EXPECT_GE(f2().health, 1.f);
        gameSeconds(0.3f);
    }
    EXPECT_FALSE(gc->gameOver);
    EXPECT_FALSE(anim(f2()).isInState(0, "Dead"));
    gameSeconds(1.2f);
    EXPECT_FLOAT_EQ(f2().health, 100.f);

    // Keeping damage: no refill, still no knock-out.
    mode().toggleKeepDamage();
    land(f1(), f2());
    gameSeconds(2.f);
    EXPECT_FLOAT_EQ(f2().health, 100.f - kick);
    f2().health = 2.f;
    land(f1(), f2());
    gameSeconds(2.f);
    EXPECT_FLOAT_EQ(f2().health, 1.f);
    EXPECT_FALSE(gc->gameOver);

    // The dummy's hits on fighter 1 refill the same way.
    mode().toggleKeepDamage();
    land(f2(), f1());
    EXPECT_LT(f1().health, 100.f);
    gameSeconds(1.2f);
    EXPECT_FLOAT_EQ(f1().health, 100.f);
}

// ---- The dummy --------------------------------------------------------------------------

TEST_F(TrainingTest, TheDummyStandsCrouchesJumpsOrFightsAsTheComputer) {
    toTraining();
    struct Case {
        int dummy;
        bool player;
        bool crouched;
        bool jumps;
    };
    const Case cases[] = {{TrainingSettings::Stand, true, false, false},
                          {TrainingSettings::Crouch, true, true, false},
                          {TrainingSettings::Jump, true, false, true},
                          {TrainingSettings::Computer, false, false, false}};
    for (const Case& c : cases) {
        while (mode().settings.dummy != c.dummy) mode().cycleDummy();
        mode().resetPositions();
        bool crouched = false, jumped = false;
        for (int i = 0; i < 3 * 64; ++i) {
            step();
            crouched = crouched || anim(f2()).getBool("IsCrouched");
            jumped = jumped || f2().jumping;
        }
        EXPECT_EQ(f2().isPlayer, c.player) << "dummy " << c.dummy;
        EXPECT_EQ(crouched, c.crouched) << "dummy " << c.dummy;
        EXPECT_EQ(jumped, c.jumps) << "dummy " << c.dummy;
    }
    // The computer at the chosen level ticks at that level's period.
    mode().cycleLevel();
    mode().cycleLevel();
    EXPECT_FLOAT_EQ(f2().periodBrainSlowness, GameController::kBrainPeriods[2]);
    mode().resetPositions();
    step();
    EXPECT_FLOAT_EQ(f2().periodBrainSlowness, GameController::kBrainPeriods[2]) << "kept over a reset";
}

TEST_F(TrainingTest, TheDummyGuardsNeverAlwaysOrAfterTheFirstHit) {
    toTraining();
    const float kick = f1().kickAttack;
    struct Case {
        int guard;
        bool firstBlocked;
        bool laterBlocked;
    };
    const Case cases[] = {{TrainingSettings::NoGuard, false, false},
                          {TrainingSettings::GuardAll, true, true},
                          {TrainingSettings::GuardAfterFirstHit, false, true}};
    for (const Case& c : cases) {
        while (mode().settings.guard != c.guard) mode().cycleGuard();
        mode().resetPositions();
        seconds(1.f);
        // A blocked kick costs two less; the second kick of a chain one more.
        land(f1(), f2());
        EXPECT_FLOAT_EQ(100.f - f2().health, c.firstBlocked ? kick - 2.f : kick) << "guard " << c.guard;
        const float before = f2().health;
        gameSeconds(0.7f);  // the dummy is back on its feet, the combo still on
        land(f1(), f2());
        EXPECT_FLOAT_EQ(before - f2().health, c.laterBlocked ? kick - 2.f : kick + 1.f) << "guard " << c.guard;
        gameSeconds(1.5f);
    }
}

// ---- Record and playback ----------------------------------------------------------------

struct DummyFrame {
    std::vector<std::string> keys;
    Vec3 position;
    std::string state;
};

TEST_F(TrainingTest, APlaybackDrivesTheDummyFrameForFrameAsRecorded) {
    toTraining();
    // The player's own keys, by frame: walk back, a low kick, a jump, a
    // forward high kick (a combo), a low punch.
    struct Press {
        int from, to;
        const char* key;
    };
    const Press script[] = {{0, 40, "d"},    {60, 63, "j"},   {100, 104, "w"},
                            {150, 176, "a"}, {160, 163, "h"}, {230, 233, "g"}};
    const int frames = 300;
    auto snapshot = [this] {
        DummyFrame d;
        for (const auto& e : f2().keys) d.keys.push_back(e.first);
        d.position = f2().gameObject()->localPosition;
        d.state = anim(f2()).currentStateName(0);
        return d;
    };

    mode().resetPositions();
    seconds(1.f);
    const Vec3 f1Start = f1().gameObject()->position();
    mode().toggleRecording();
    ASSERT_EQ(mode().tapeState(), TrainingMode::TapeState::Recording);
    std::vector<DummyFrame> recorded;
    bool moved = false;
    for (int i = 0; i < frames; ++i) {
        for (const Press& p : script) engine.input().setKey(p.key, i >= p.from && i < p.to);
        step();
        recorded.push_back(snapshot());
        moved = moved || recorded.back().position != recorded.front().position;
        EXPECT_FALSE(f1().enabled()) << "fighter 1 stands still while the dummy is recorded";
    }
    mode().toggleRecording();
    EXPECT_TRUE(moved);
    EXPECT_EQ(f1().gameObject()->position(), f1Start) << "fighter 1 did not follow the keys";
    EXPECT_TRUE(f1().enabled());
    EXPECT_NEAR(mode().tape().duration(), frames * kFlowDt, 1e-6);

    // The same start, and nobody presses anything: the tape alone drives the dummy.
    mode().resetPositions();
    seconds(1.f);
    mode().togglePlayback();
    ASSERT_EQ(mode().tapeState(), TrainingMode::TapeState::Playing);
    size_t withKeys = 0;
    for (int i = 0; i < frames; ++i) {
        step();
        const DummyFrame d = snapshot();
        const DummyFrame& r = recorded[i];
        ASSERT_EQ(d.keys, r.keys) << "frame " << i;
        ASSERT_EQ(d.state, r.state) << "frame " << i;
        ASSERT_NEAR(glm::distance(d.position, r.position), 0.f, 1e-5f) << "frame " << i;
        withKeys += !d.keys.empty();
    }
    EXPECT_GT(withKeys, 20u) << "the script buffered moves";
    step();
    EXPECT_EQ(mode().tapeState(), TrainingMode::TapeState::Idle) << "played once";
    EXPECT_EQ(engine.input().virtualAxis("Horizontal2"), 0.f);

    // In a loop it starts over.
    mode().toggleLoop();
    mode().togglePlayback();
    gameSeconds(static_cast<float>(mode().tape().duration()) * 1.5f);
    EXPECT_EQ(mode().tapeState(), TrainingMode::TapeState::Playing);
}

TEST_F(TrainingTest, ARecordingStopsAtTenSeconds) {
    toTraining();
    mode().toggleRecording();
    engine.input().setKey("a", true);
    gameSeconds(11.f);
    engine.input().setKey("a", false);
    EXPECT_EQ(mode().tapeState(), TrainingMode::TapeState::Idle);
    EXPECT_GE(mode().tape().duration(), TrainingTape::kMaxSeconds);
    EXPECT_LT(mode().tape().duration(), TrainingTape::kMaxSeconds + 2 * kFlowDt);
    EXPECT_TRUE(f1().enabled());
    EXPECT_EQ(engine.input().virtualAxis("Horizontal2"), 0.f) << "the player's key no longer drives the dummy";
}

// ---- Time --------------------------------------------------------------------------------

TEST_F(TrainingTest, HoldStepAndSlowMotionComposeWithTheImpactSlowMotion) {
    toTraining();
    Time& t = engine.time();
    mode().toggleFreeze();
    step();
    const double held = t.time();
    const float clip = anim(f1()).normalizedTime(0);
    step(20);
    EXPECT_EQ(t.time(), held);
    EXPECT_EQ(anim(f1()).normalizedTime(0), clip) << "the fighters are held too";

    mode().stepFrame();
    step();
    EXPECT_NEAR(t.time() - held, 1.0 / 60.0, 1e-9) << "one frame of game time";
    step(5);
    EXPECT_NEAR(t.time() - held, 1.0 / 60.0, 1e-9) << "and held again";

    mode().toggleFreeze();
    mode().cycleSpeed();
    step();
    EXPECT_FLOAT_EQ(t.deltaTime(), kFlowDt * 0.5f);
    mode().cycleSpeed();
    step();
    EXPECT_FLOAT_EQ(t.deltaTime(), kFlowDt * 0.25f);
    mode().cycleSpeed();
    mode().cycleSpeed();  // 0.5x

    // A hit slows the game on top: both factors apply, and the end of the
    // impact slow motion leaves training's own.
    land(f1(), f2());
    bool slowed = false;
    for (int i = 0; i < 2000 && (gc->slowMoImpact || !slowed); ++i) {
        const float scale = t.timeScale();  // the frame's scale: the physics step may change it for the next one
        step();
        EXPECT_FLOAT_EQ(t.deltaTime(), kFlowDt * 0.5f * scale);
        slowed = slowed || scale < 1.f;
    }
    EXPECT_TRUE(slowed);
    step();
    EXPECT_FLOAT_EQ(t.timeScale(), 1.f);
    EXPECT_FLOAT_EQ(t.deltaTime(), kFlowDt * 0.5f);

    // The pause menu over a hold: resuming keeps the hold.
    mode().toggleFreeze();
    tapKey("escape");
    click("TrainingResumeButton");
    EXPECT_TRUE(mode().frozen());
    EXPECT_FLOAT_EQ(t.playbackRate(), 0.f);
    // Leaving gives the engine its normal time back.
    tapKey("escape");
    click("TrainingQuitButton");
    EXPECT_FLOAT_EQ(t.playbackRate(), 1.f);
}

TEST_F(TrainingTest, DirectKeysAndPadButtonsReachTheTimeAndTapeControls) {
    toTraining();
    tapKey("f5");
    EXPECT_TRUE(mode().frozen());
    const double held = engine.time().time();
    tapKey("f6");
    EXPECT_NEAR(engine.time().time() - held, 1.0 / 60.0, 1e-9);
    tapPad("back");
    EXPECT_FALSE(mode().frozen());
    tapPad("rightstick");
    EXPECT_TRUE(mode().frozen());
    tapKey("f5");
    tapKey("f7");
    EXPECT_FLOAT_EQ(mode().speed(), 0.5f);
    tapKey("f7");
    tapKey("f7");
    EXPECT_FLOAT_EQ(mode().speed(), 1.f);

    const ObjectId before = gc->player1->id();
    tapKey("f8");
    EXPECT_NE(gc->player1->id(), before) << "fresh fighters at the round's start";
    const ObjectId again = gc->player1->id();
    tapPad("leftstick");
    EXPECT_NE(gc->player1->id(), again);

    tapKey("f9");
    EXPECT_EQ(mode().tapeState(), TrainingMode::TapeState::Recording);
    seconds(0.5f);
    tapKey("f9");
    EXPECT_EQ(mode().tapeState(), TrainingMode::TapeState::Idle);
    tapKey("f10");
    EXPECT_EQ(mode().tapeState(), TrainingMode::TapeState::Playing);
    tapKey("f10");
    EXPECT_EQ(mode().tapeState(), TrainingMode::TapeState::Idle);

    tapKey("f4");
    EXPECT_FALSE(overlays().showVolumes() || overlays().showInputs() || overlays().showCombo() ||
                 overlays().showFrameData());
    tapKey("f4");
    EXPECT_TRUE(overlays().showVolumes() && overlays().showInputs() && overlays().showCombo() &&
                overlays().showFrameData());

    // With the pause menu open the keys are the menu's.
    tapKey("escape");
    tapKey("f5");
    EXPECT_FALSE(mode().frozen());
}

TEST_F(TrainingTest, ThePadWalksTheTrainingMenu) {
    toTraining();
    tapPad("start");
    ASSERT_TRUE(shown(mode().menuWindow));
    step(40);  // the menus' pad control has found the window
    engine.input().setPadButton(0, "dpdown", true);
    step();
    engine.input().setPadButton(0, "dpdown", false);
    ASSERT_EQ(engine.ui().currentSelected(), mode().dummyButton->gameObject()) << "the first entry after Resume";
    step(20);
    tapPad("a");
    EXPECT_EQ(mode().settings.dummy, TrainingSettings::Crouch);
    step(20);
    tapPad("start");
    EXPECT_FALSE(shown(gc->pauseScreen));
    EXPECT_TRUE(shown(mode().hud));
}

// ---- Settings ------------------------------------------------------------------------------

TEST(TrainingSettingsStore, OutOfRangeValuesFallBackToTheirDefaults) {
    MemoryPreferenceStore p;
    const TrainingSettings d;
    struct Case {
        const char* key;
        int value;
    };
    const Case cases[] = {{"TrainingFighter1", 14}, {"TrainingFighter2", -1}, {"TrainingStage", 99},
                          {"TrainingDummy", 4},     {"TrainingGuard", -3},    {"TrainingLevel", 5},
                          {"TrainingLoop", 2},      {"TrainingVolumes", 7}};
    for (const Case& c : cases) p.setInt(c.key, c.value);
    p.setFloat("TrainingCombo", 1.f);  // another type: not an int
    EXPECT_EQ(TrainingSettings::load(p, 14, 14), d);

    TrainingSettings s;
    s.fighter1 = 13;
    s.fighter2 = 6;
    s.stage = 13;
    s.dummy = TrainingSettings::Computer;
    s.guard = TrainingSettings::GuardAfterFirstHit;
    s.level = 4;
    s.loop = s.keepDamage = s.fullPower = s.fullRage = true;
    s.volumes = s.inputs = s.combo = s.frameData = false;
    s.save(p);
    EXPECT_EQ(TrainingSettings::load(p, 14, 14), s);
    EXPECT_EQ(TrainingSettings::load(p, 10, 10).fighter1, d.fighter1) << "a smaller roster: back to the default";
}

TEST(TrainingAcrossRestarts, ChoicesSurviveTheProgram) {
    const TempDir dir("vk-training");
    const std::string store = (dir / "prefs.db").string();
    TrainingSettings chosen;
    {
        GameRun first(store);
        first.toMainMenu();
        first.click("PlayButton");
        first.click("TrainingButton");
        first.click("TrainingP1Fighter4Button");
        first.click("TrainingP2Fighter6Button");
        first.click("TrainingStagePrev");
        first.click("TrainingStartButton");
        first.seconds(1.f);
        first.tapKey("escape");
        for (const char* b : {"TrainingDummyButton", "TrainingDummyButton", "TrainingDummyButton", "TrainingGuardButton",
                              "TrainingLevelButton", "TrainingLoopButton", "TrainingHealthButton",
                              "TrainingPowerButton", "TrainingRageButton", "TrainingVolumesButton",
                              "TrainingFrameDataButton"})
            first.click(b);
        chosen = trainingOf(first).settings;
        EXPECT_EQ(chosen.dummy, TrainingSettings::Computer);
        EXPECT_EQ(chosen.stage, static_cast<int>(first.gc->allStages.size()) - 1);
    }
    {
        GameRun second(store);
        second.toMainMenu();
        EXPECT_EQ(trainingOf(second).settings, chosen);
        second.click("PlayButton");
        second.click("TrainingButton");
        EXPECT_EQ(trainingOf(second).setupYou->text, "You: " + second.gc->nameOf(4));
        second.click("TrainingStartButton");
        second.seconds(1.f);
        EXPECT_EQ(second.gc->selectedPlayer, 4);
        EXPECT_EQ(second.gc->currentStage, 6);
        EXPECT_FALSE(second.gc->player2FighterController->isPlayer) << "the computer dummy";
        EXPECT_EQ(trainingOf(second).dummyButton->label, "Dummy: Computer");
        EXPECT_FALSE(overlaysOf(second).showVolumes());
        EXPECT_TRUE(overlaysOf(second).showInputs());
    }
}

// ---- Overlays' figures ----------------------------------------------------------------------

// Start-up from the frame the strike's event fires in, and the frames the
// move keeps the fighter busy from the clip's exit time and its blend back
// to "Idle", all from the fighter's own state machine; the advantage from
// the reaction the defender plays (its clip on a hit, its reaction time on
// a block). Frames are sixtieths of game time; the figures quantise by a frame or two.
TEST_F(TrainingTest, FrameDataOfAHighPunchFollowsItsClip) {
    toTraining();
    auto ctrl = engine.animation().loadController("fighter");
    ASSERT_TRUE(ctrl);
    auto stateOf = [&](const std::string& name) -> const AnimState& {
        for (const AnimState& s : ctrl->layers.front().states)
            if (s.name == name) return s;
        throw std::runtime_error("no state " + name);
    };
    auto exitOf = [&](const AnimState& s) {  // clip seconds until the state has blended back to "Idle"
        const AnimClip& c = ctrl->clips.at(s.clip);
        for (const AnimTransition& t : s.transitions)
            if (t.to == "Idle" && t.exitTime) return *t.exitTime * c.length + t.duration;
        throw std::runtime_error(s.name + " has no way back to Idle");
    };
    const AnimState& punch = stateOf("HighPunch");
    float event = -1.f;
    for (const ClipEvent& e : ctrl->clips.at(punch.clip).events)
        if (e.op == "enableRHand") event = e.time;
    ASSERT_GT(event, 0.f);
    const float speed = anim(f1()).speed;  // the game speed
    const double perFrame = kFlowDt * speed;
    const int startup = static_cast<int>(std::lround((std::floor(event / perFrame) + 1) * kFlowDt * 60.0));
    const int total = static_cast<int>(std::lround(exitOf(punch) / speed * 60.0)) - 1;
    const double hitRecovery = exitOf(stateOf("GotPunched")) / speed;  // the defender's reaction plays out
    const double blockRecovery = f2().punchImpactedPeriod;              // a block: the reaction time alone

    for (int guard : {TrainingSettings::NoGuard, TrainingSettings::GuardAll}) {
        while (mode().settings.guard != guard) mode().cycleGuard();
        mode().resetPositions();
        seconds(1.f);
        closeIn();
        tapKey("f");
        gameSeconds(2.f);
        const FrameData& d = overlays().frameData(0);
        EXPECT_EQ(d.move, "HighPunch");
        ASSERT_EQ(d.contact, guard == TrainingSettings::NoGuard ? FrameData::Contact::Hit : FrameData::Contact::Block)
            << "the punch must reach the dummy from where fighter 1 stopped";
        EXPECT_NEAR(d.startup, startup, 1);
        EXPECT_NEAR(d.total, total, 2);
        EXPECT_EQ(d.startup + d.active + d.recovery - 1, d.total);
        // The hit lands in the frame after the volume comes out (the next physics step finds it).
        const double hit = (d.startup + 1) / 60.0;
        const double recovery = guard == TrainingSettings::NoGuard ? hitRecovery : blockRecovery;
        const int advantage = static_cast<int>(std::lround((hit + recovery) * 60.0)) - (d.total + 1);
        ASSERT_TRUE(d.advantageKnown);
        EXPECT_NEAR(d.advantage, advantage, 2) << "guard " << guard;
    }
    EXPECT_NE(FrameDataMeter::describe(overlays().frameData(0)).find("on block"), std::string::npos);

    // A miss: the hand stays out to the move's end, nothing to be ahead of.
    mode().resetPositions();
    seconds(1.f);
    tapKey("f");
    gameSeconds(2.f);
    const FrameData& miss = overlays().frameData(0);
    EXPECT_EQ(miss.contact, FrameData::Contact::None);
    EXPECT_TRUE(miss.outToEnd);
    EXPECT_EQ(miss.recovery, 0);
    EXPECT_NEAR(miss.total, total, 2);
    EXPECT_EQ(miss.startup + miss.active - 1, miss.total);
}

// The start-up also counted from the press: the key buffer's quiet time,
// the combo window chosen in the settings (a reset takes a new choice), on
// top of the clip's own start-up.
TEST_F(TrainingTest, FrameDataCountsTheStartUpFromThePressWithTheChosenWindow) {
    toTraining();
    int startup[2] = {}, fromPress[2] = {};
    const int windows[2] = {500, 250};
    for (int k = 0; k < 2; ++k) {
        engine.prefs().setInt("ComboWindow", windows[k]);
        mode().resetPositions();
        seconds(1.f);
        tapKey("f");
        gameSeconds(2.f);
        const FrameData& d = overlays().frameData(0);
        ASSERT_EQ(d.move, "HighPunch");
        startup[k] = d.startup;
        fromPress[k] = FrameDataMeter::startupFromPress(d);
        EXPECT_NE(FrameDataMeter::describe(d).find("(" + std::to_string(fromPress[k]) + " from the press)"),
                  std::string::npos)
            << FrameDataMeter::describe(d);
    }
    EXPECT_EQ(startup[0], startup[1]) << "the clip is the same";
    // The press's frame and the wait: 0.5 s is 30 sixtieths, 0.25 s 15.
    EXPECT_EQ(fromPress[0], startup[0] + 30);
    EXPECT_EQ(fromPress[1], startup[1] + 15);

    // No press made it: a move's figures without the press part.
    FrameData none;
    none.move = "HighPunch";
    none.startup = 9;
    EXPECT_EQ(FrameDataMeter::startupFromPress(none), 0);
    EXPECT_EQ(FrameDataMeter::describe(none).find("from the press"), std::string::npos);
}

TEST_F(TrainingTest, TheInputDisplayAndTheComboCounterFollowThePlayer) {
    toTraining();
    engine.input().setKey("d", true);
    step(10);
    engine.input().setKey("j", true);
    step(5);
    engine.input().setKey("d", false);
    engine.input().setKey("j", false);
    step(3);
    const auto& e = overlays().inputs(0).entries();
    ASSERT_GE(e.size(), 3u);
    EXPECT_EQ(e[0].direction, 5);
    EXPECT_EQ(e[1].direction, 6) << "toward the opponent";
    EXPECT_EQ(e[1].buttons, InputHistory::LowKick);
    EXPECT_EQ(e[1].frames(), static_cast<int>(std::lround(5 * kFlowDt * 60.0)));
    EXPECT_EQ(e[2].direction, 6);
    EXPECT_EQ(e[2].buttons, 0u);
    EXPECT_EQ(e[2].frames(), static_cast<int>(std::lround(10 * kFlowDt * 60.0)));
    EXPECT_EQ(InputHistory::describe(e[1]), "→ LK");
    EXPECT_EQ(overlays().inputKeys[0][1]->text, "→ LK") << "the panel shows it";
    // Only the last twenty.
    for (int i = 0; i < 30; ++i) tapKey(i % 2 ? "w" : "s", 1);
    EXPECT_EQ(overlays().inputs(0).entries().size(), InputHistory::kEntries);
    // The dummy's side: a crouching dummy holds down.
    mode().cycleDummy();
    step(3);
    EXPECT_EQ(overlays().inputs(1).entries().front().direction, 2);

    const float kick = f1().kickAttack;
    mode().resetPositions();
    seconds(1.f);
    land(f1(), f2());
    gameSeconds(0.5f);
    land(f1(), f2());
    const ComboTracker& c = overlays().combo(0);
    EXPECT_TRUE(c.active());
    EXPECT_EQ(c.hits(), 2);
    EXPECT_FLOAT_EQ(c.damage(), kick + kick + 1.f);
    gameSeconds(1.2f);
    EXPECT_FALSE(c.active());
    EXPECT_EQ(c.hits(), 2) << "the last combo stays on show";
    EXPECT_EQ(overlays().comboText[0]->text, "P1 combo  2 hits  " + std::to_string(static_cast<int>(2 * kick + 1)) + " damage");
}

// The input display shows what fighter 1 acts on, whatever gives it: a
// pad's stick and buttons, an on-screen control, a key the player rebound
// (and not the key that control had before).
TEST_F(TrainingTest, TheInputDisplayShowsEveryControlTheFighterReads) {
    toTraining();
    Input& in = engine.input();
    std::vector<InputBinding> rebound = in.bindings();
    for (InputBinding& b : rebound)
        if (b.name == "Taunt" && b.positiveKey == "y") b.positiveKey = "k";
    in.setBindings(rebound);
    struct Case {
        const char* what;
        std::function<void(bool)> hold;
        const char* shown;
    };
    const Case cases[] = {
        {"pad stick", [&](bool on) { in.setPadAxis(0, "leftx", on ? 1.f : 0.f); }, "→"},
        {"pad stick down", [&](bool on) { in.setPadAxis(0, "lefty", on ? 1.f : 0.f); }, "↓"},
        {"pad button", [&](bool on) { in.setPadButton(0, "a", on); }, "LK"},
        {"pad trigger", [&](bool on) { in.setPadAxis(0, "righttrigger", on ? 1.f : 0.f); }, "SC"},
        {"on-screen control", [&](bool on) { in.setVirtualAxis("Block", on ? 1.f : 0.f); }, "BL"},
        {"rebound key", [&](bool on) { in.setKey("k", on); }, "TA"},
        {"the key it had before", [&](bool on) { in.setKey("y", on); }, "·"},
    };
    for (const Case& c : cases) {
        c.hold(true);
        step(3);
        EXPECT_EQ(overlays().inputKeys[0][0]->text, c.shown) << c.what;
        c.hold(false);
        step(3);
        EXPECT_EQ(overlays().inputKeys[0][0]->text, "·") << c.what << " let go";
    }
}

TEST_F(TrainingTest, TheHitVolumesGoToTheRendererInTheirColours) {
    toTraining();
    mode().toggleFullPower();
    auto count = [this](const Color& c) {
        int n = 0;
        for (const WireSphere& s : engine.rendering().gatherDebugDraw().spheres()) n += s.color == c;
        return n;
    };
    const int hurt = static_cast<int>(f1().gameObject()->getComponentsInChildren<DetectImpact>().size() +
                                      f2().gameObject()->getComponentsInChildren<DetectImpact>().size());
    ASSERT_GT(hurt, 0);
    EXPECT_EQ(count(TrainingOverlays::kHurtColor), hurt);
    EXPECT_EQ(count(TrainingOverlays::kStrikeColor), 0) << "strike volumes show only while out";

    f1().rightHand->setActive(true);
    ASSERT_EQ(count(TrainingOverlays::kStrikeColor), 1);
    const auto* hand = f1().rightHand->getComponent<SphereCollider>();
    for (const WireSphere& s : engine.rendering().gatherDebugDraw().spheres())
        if (s.color == TrainingOverlays::kStrikeColor) {
            EXPECT_NEAR(glm::distance(s.center, hand->worldCenter()), 0.f, 1e-5f);
            EXPECT_FLOAT_EQ(s.radius, hand->worldRadius());
        }

    // A thrown ball (the main power kept ready).
    tapKey("r");
    bool ball = false;
    for (int i = 0; i < 4 * 64 && !ball; ++i) {
        step();
        ball = count(TrainingOverlays::kBallColor) > 0;
    }
    EXPECT_TRUE(ball);

    mode().toggleVolumes();
    EXPECT_TRUE(engine.rendering().gatherDebugDraw().spheres().empty());
}

}  // namespace
}  // namespace vk::test
