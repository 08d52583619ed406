/*
 * Builds the training session's object with its set-up screen, its window inside the pause menu
 * and its bar on the fight canvas, and can also start a session straight away. Buttons name an
 * operation as text together with the object that receives it: mostly the TrainingMode object, and
 * the match controller for resuming, pausing and the combo list. Widgets whose text changes are
 * created blank and handed to TrainingMode's references, so it can label them later. The
 * controller and its pause screen must exist before the building starts, because the menu window
 * hangs under that screen.
 */
#include "flow/training/training_screens.h"

#include <cctype>
#include <iterator>
#include <string>

#include "common/deactive_after_time.h"
#include "flow/game_scene.h"
#include "flow/screens/screens.h"
#include "flow/training/training_mode.h"
#include "flow/training/training_overlays.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace vk {

namespace {

// "StageCrystalCave" -> "Crystal Cave".
std::string stageName(const std::string& tpl) {
    // The prefix goes only when something follows it, so a template called just "Stage" keeps its
    // name instead of becoming blank.
    std::string s = tpl.rfind("Stage", 0) == 0 && tpl.size() > 5 ? tpl.substr(5) : tpl;
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A space goes in only where a capital follows a character that is not one, so a run of
        // capitals stays together: "StageABCave" gives "ABCave". The casts matter because isupper
        // is undefined for negative char values.
        if (i > 0 && std::isupper(static_cast<unsigned char>(s[i])) && !std::isupper(static_cast<unsigned char>(s[i - 1])))
            out += ' ';
        out += s[i];
    }
    return out;
}

// Lays out the set-up screen and stores in the session the widgets it has to update: the two name
// lines, the stage name, the tiles and the lock note.
void buildSetupScreen(GameScene& g, TrainingMode& m, GameObject* self) {
    kit::Kit& k = g.kit;
    GameObject* screen = k.screen("TrainingSetupScreen", kit::kScrim);
    m.setupScreen = screen;
    k.title(screen, "TRAINING");
    k.panel("TrainingSetupBacking", screen, kit::at({0.5f, 0.f}, {1256.f, 340.f}, {0.f, 270.f}),
            {0.02f, 0.03f, 0.06f, 0.6f});
    k.panel("TrainingStageBacking", screen, kit::at({0.5f, 1.f}, {620.f, 92.f}, {0.f, -204.f}),
            {0.02f, 0.03f, 0.06f, 0.6f});
    // Start first: a pad walking the screen reaches it in one move.
    k.button("TrainingStartButton", screen, kit::at({0.5f, 1.f}, {300.f, 64.f}, {0.f, -118.f}), "<b>START TRAINING</b>",
             self, "startTraining");
    k.button("TrainingStagePrev", screen, kit::at({0.5f, 1.f}, {60.f, 44.f}, {-250.f, -190.f}), "<", self,
             "previousStage");
    k.button("TrainingStageNext", screen, kit::at({0.5f, 1.f}, {60.f, 44.f}, {250.f, -190.f}), ">", self, "nextStage");
    k.button("TrainingSetupBack", screen, kit::at({0.5f, 1.f}, {200.f, 44.f}, {0.f, -48.f}), "Back", self,
             "backFromSetup");
    k.text("TrainingStageLabel", screen, kit::at({0.5f, 1.f}, {200.f, 22.f}, {0.f, -222.f}), "STAGE", 16.f,
           kit::kMuted);
    m.setupStage = k.text("TrainingStageName", screen, kit::at({0.5f, 1.f}, {400.f, 36.f}, {0.f, -190.f}), "", 26.f);

    // Two rows of tiles: you, then the dummy.
    const int n = static_cast<int>(g.config.characters.size());
    const float tileW = 80.f, tileH = 92.f, gap = 8.f;
    // Width of a centred row: 12 fighters give 12 * 80 + 11 * 8 = 1048. The backing panel is 1256
    // wide, which holds 14 tiles (1224) but not 15 (1312).
    const float rowW = n * tileW + (n > 0 ? (n - 1) * gap : 0.f);
    for (int side = 0; side < 2; ++side) {
        // Each row hangs from its heading, with the tile centres 78 below it: 196 for the player
        // and 368 for the dummy.
        const float top = side == 0 ? 118.f : 290.f;
        Text* who = k.text(side == 0 ? "TrainingYou" : "TrainingDummy", screen,
                           kit::at({0.5f, 0.f}, {600.f, 28.f}, {0.f, top}), "", 22.f, kit::kTitle);
        (side == 0 ? m.setupYou : m.setupDummy) = who;
        for (int i = 0; i < n; ++i) {
            // Centre of tile i, measured from the middle of the screen. With 12 fighters the first
            // is at -524 + 40 = -484 and the last at -484 + 11 * 88 = 484.
            const float x = -rowW * 0.5f + tileW * 0.5f + static_cast<float>(i) * (tileW + gap);
            const std::string name = std::string(side == 0 ? "TrainingP1Fighter" : "TrainingP2Fighter") +
                                     std::to_string(i) + "Button";
            Button* b = screens::fighterTile(g, screen, name, i, kit::at({0.5f, 0.f}, {tileW, tileH}, {x, top + 78.f}),
                                             "", 13.f);
            // The tile calls the training session, not the controller.
            b->bindings().clear();
            // The fighter index travels with the binding as the operation's argument. Tiles are
            // appended in the same order, so a tile's place in tiles1 or tiles2 is its fighter
            // index too.
            b->bind(self, side == 0 ? "pickFighter1" : "pickFighter2", i);
            (side == 0 ? m.tiles1 : m.tiles2).emplace_back(b);
        }
    }
    GameObject* note = k.panel("TrainingLockNote", screen, kit::at({0.5f, 0.f}, {640.f, 50.f}, {0.f, 440.f}),
                               {0.25f, 0.05f, 0.05f, 0.95f});
    note->getComponent<Image>()->order = 5;
    k.text("TrainingLockNoteText", note, kit::fill(), "That fighter is locked: complete its ladder first.", 22.f);
    note->addComponent<DeactiveAfterTime>()->time = 2.5f;
    note->setActive(false);
    m.lockNote = note;

    // Kept in the order of the configured stages, so one stage index serves both lists.
    std::vector<std::string> names;
    for (const std::string& s : g.config.stages) names.push_back(stageName(s));
    m.stageNames = names;
}

// Adds the training window beside the pause menu's own one, under the same pause screen. Without a
// pause screen it returns before making anything, and the session's menu references stay unset.
void buildMenuWindow(GameScene& g, TrainingMode& m, GameObject* self) {
    kit::Kit& k = g.kit;
    GameObject* pause = g.gc->pauseScreen.get();
    if (!pause) return;
    m.pauseWindow = pause->child("PauseWindow");
    GameObject* box = k.panel("TrainingMenu", pause, kit::at({0.5f, 0.5f}, {1180.f, 600.f}), kit::kPanel);
    // Lets the panel itself take pointer hits, so a click between its buttons does not reach what
    // lies behind it.
    box->getComponent<Image>()->raycastTarget = true;
    k.text("TrainingMenuTitle", box, kit::at({0.5f, 0.f}, {600.f, 50.f}, {0.f, 36.f}), "TRAINING", 40.f, kit::kTitle);

    const Vec2 size{360.f, 46.f};
    struct Column {
        const char* heading;
        float x;
        std::vector<std::pair<const char*, const char*>> entries;  // name, operation
    };
    // x is a fraction of the box's width: 0.18, 0.5 and 0.82 of 1180 put the centres at about 212,
    // 590 and 968, which leaves some 18 between the 360 wide buttons. Record, play, step and reset
    // use the menu operations, which close the menu before acting on the fight.
    const Column columns[] = {
        {"DUMMY", 0.18f,
         {{"TrainingDummyButton", "cycleDummy"},
          {"TrainingGuardButton", "cycleGuard"},
          {"TrainingLevelButton", "cycleLevel"},
          {"TrainingRecordButton", "menuRecord"},
          {"TrainingPlayButton", "menuPlay"},
          {"TrainingLoopButton", "toggleLoop"}}},
        {"FIGHT", 0.5f,
         {{"TrainingHealthButton", "toggleKeepDamage"},
          {"TrainingPowerButton", "toggleFullPower"},
          {"TrainingRageButton", "toggleFullRage"},
          {"TrainingSpeedButton", "cycleSpeed"},
          {"TrainingStepButton", "menuStep"},
          {"TrainingResetButton", "menuReset"}}},
        {"SHOW", 0.82f,
         {{"TrainingVolumesButton", "toggleVolumes"},
          {"TrainingInputsButton", "toggleInputs"},
          {"TrainingComboButton", "toggleCombo"},
          {"TrainingFrameDataButton", "toggleFrameData"}}},
    };
    // Maps a button's name to the session reference that should hold it. The names must match
    // those in the columns above: a button missing here is still made and works, but the session
    // gets no reference to label it by.
    auto find = [&](const char* name) -> Ref<Button>* {
        const std::pair<const char*, Ref<Button>*> slots[] = {
            {"TrainingDummyButton", &m.dummyButton},     {"TrainingGuardButton", &m.guardButton},
            {"TrainingLevelButton", &m.levelButton},     {"TrainingRecordButton", &m.recordButton},
            {"TrainingPlayButton", &m.playButton},       {"TrainingLoopButton", &m.loopButton},
            {"TrainingHealthButton", &m.healthButton},   {"TrainingPowerButton", &m.powerButton},
            {"TrainingRageButton", &m.rageButton},       {"TrainingSpeedButton", &m.speedButton},
            {"TrainingVolumesButton", &m.volumesButton}, {"TrainingInputsButton", &m.inputsButton},
            {"TrainingComboButton", &m.comboButton},     {"TrainingFrameDataButton", &m.frameDataButton}};
        // Compares the text, since two equal literals need not share an address.
        for (const auto& [n, r] : slots)
            if (std::string(n) == name) return r;
        // Reached for the step and reset buttons, which have fixed labels and no reference in the
        // session.
        return nullptr;
    };
    // Resume first, where the pause menu's own first entry is.
    k.button("TrainingResumeButton", box, kit::at({0.5f, 1.f}, {260.f, 50.f}, {-280.f, -46.f}), "Resume", g.gcObject,
             "resumeGame");
    for (const Column& c : columns) {
        k.text(std::string("TrainingMenu") + c.heading, box, kit::at({c.x, 0.f}, {size.x, 30.f}, {0.f, 92.f}),
               c.heading, 20.f, kit::kMuted);
        // Rows are 46 + 12 = 58 apart, so six entries run from 136 to 426. A seventh at 484 would
        // run into the help lines near the bottom of the box.
        float y = 136.f;
        for (const auto& [name, op] : c.entries) {
            Button* b = k.button(name, box, kit::at({c.x, 0.f}, size, {0.f, y}), "", self, op);
            if (Ref<Button>* slot = find(name)) *slot = b;
            y += size.y + 12.f;
        }
    }
    // The step and reset entries say what they are; the others say their setting.
    if (GameObject* o = box->child("TrainingStepButton")) o->getComponent<Button>()->label = "Step one frame (F6)";
    if (GameObject* o = box->child("TrainingResetButton")) o->getComponent<Button>()->label = "Reset positions (F8)";
    // Takes the fifth row of the SHOW column, 136 + 4 * 58 = 368, just below its four entries; a
    // further entry there means moving this one down. It stands outside the table because it calls
    // the controller, not the session.
    k.button("TrainingComboListButton", box, kit::at({0.82f, 0.f}, size, {0.f, 136.f + 4.f * (size.y + 12.f)}),
             "Combo list", g.gcObject, "openComboListInGame");
    k.button("TrainingQuitButton", box, kit::at({0.5f, 1.f}, {260.f, 50.f}, {280.f, -46.f}), "Quit training", self,
             "quitTraining");
    k.text("TrainingMenuHint", box, kit::at({0.5f, 1.f}, {300.f, 24.f}, {0.f, -46.f}), "Esc or Start: back to training",
           16.f, kit::kMuted);
    k.lines("TrainingMenuHelp", box, kit::at({0.5f, 1.f}, {1080.f, 70.f}, {0.f, -112.f}),
            {"Recording: your own controls drive the dummy for up to 10 s while your fighter stands still.",
             "In the fight: F4 overlays, F5 hold, F6 step, F7 speed, F8 reset, F9 record, F10 play back.",
             "A pad: Back holds, the right stick's click steps, the left stick's click resets."},
            16.f, kit::kMuted, TextAlign::Center);
    // Starts hidden, so a pause in an ordinary match shows only the pause menu's own window.
    box->setActive(false);
    m.menuWindow = box;
}

// Puts the status line and the bar under one transparent panel that fills the canvas, so switching
// that panel on or off covers both.
void buildHud(GameScene& g, TrainingMode& m, GameObject* self) {
    kit::Kit& k = g.kit;
    GameObject* hud = k.panel("TrainingHud", g.canvas, kit::fill(), {0.f, 0.f, 0.f, 0.f});
    GameObject* line = k.panel("TrainingStatusBacking", hud, kit::at({0.5f, 0.f}, {640.f, 24.f}, {0.f, 128.f}),
                               {0.f, 0.f, 0.f, 0.45f});
    m.status = k.text("TrainingStatus", line, kit::fill(), "TRAINING", 17.f, kit::kTitle);
    // The bar: the pause menu and the direct keys, for the mouse.
    struct Entry {
        const char* name;
        const char* label;
        GameObject* target;
        const char* op;
        Ref<Button>* slot;
    };
    // An entry with a slot has a label that follows the session's state, so it starts blank and
    // its button is stored; the others keep the fixed text given here.
    const Entry entries[] = {
        {"TrainingBarMenu", "Menu  Esc", g.gcObject, "pauseGame", nullptr},
        {"TrainingBarFreeze", "", self, "toggleFreeze", &m.barFreeze},
        {"TrainingBarStep", "Step  F6", self, "stepFrame", nullptr},
        {"TrainingBarSpeed", "", self, "cycleSpeed", &m.barSpeed},
        {"TrainingBarReset", "Reset  F8", self, "resetPositions", nullptr},
        {"TrainingBarRecord", "", self, "toggleRecording", &m.barRecord},
        {"TrainingBarPlay", "", self, "togglePlayback", &m.barPlay},
    };
    const float w = 132.f, gap = 10.f;
    const int n = static_cast<int>(std::size(entries));
    // Seven buttons take 7 * 132 + 6 * 10 = 984, so their centres run from -426 to 426 in steps of
    // 142.
    const float row = n * w + (n - 1) * gap;
    for (int i = 0; i < n; ++i) {
        const float x = -row * 0.5f + w * 0.5f + static_cast<float>(i) * (w + gap);
        Button* b = k.button(entries[i].name, hud, kit::at({0.5f, 1.f}, {w, 30.f}, {x, -52.f}), entries[i].label,
                             entries[i].target, entries[i].op);
        b->normalColor = {0.1f, 0.12f, 0.18f, 0.8f};
        if (entries[i].slot) *entries[i].slot = b;
    }
    hud->setActive(false);
    m.hud = hud;
}

}  // namespace

// Goes through the same calls a player's clicks would make: open the set-up, pick both fighters,
// start. It only logs and returns when the controller has no training object or that object lacks
// the component.
void startQuickTraining(GameController& gc, int p1, int p2) {
    GameObject* o = gc.trainingMode.get();
    TrainingMode* m = o ? o->getComponent<TrainingMode>() : nullptr;
    if (!m) {
        gc.engine().log().line("training: the game scene has no training session to start");
        return;
    }
    gc.skipIntroVideo();
    if (GameObject* title = gc.startScreen.get()) title->setActive(false);
    // Before the session's own start has run: its stored choices come first.
    m->loadSettings();
    // Opened before the picks, so that they act on a set-up already open.
    m->openTrainingSetup();
    for (int side = 0; side < 2; ++side) {
        const int f = side == 0 ? p1 : p2;
        // Each side is checked by itself: a locked fighter is logged and skipped, the other side's
        // pick still counts, and the session starts either way.
        if (!gc.fighterUnlocked(f)) {
            gc.engine().log().line("training: fighter " + std::to_string(f) + " is still locked; the last choice stays");
            continue;
        }
        if (side == 0)
            m->pickFighter1(f);
        else
            m->pickFighter2(f);
    }
    m->startTraining();
}

// Creates the session and links it with the controller both ways: the session calls the match
// through gc, and the controller finds the session through trainingMode. The builders come after
// that, since they fill in the component's references and bind buttons to its object.
TrainingMode* buildTrainingScreens(GameScene& g) {
    GameObject* self = g.scene.createObject("TrainingMode");
    auto* m = self->addComponent<TrainingMode>();
    m->gc = g.gc;
    g.gc->trainingMode = self;
    m->overlays = attachTrainingOverlays(g.scene, *g.gc);
    buildSetupScreen(g, *m, self);
    buildMenuWindow(g, *m, self);
    buildHud(g, *m, self);
    return m;
}

}  // namespace vk
