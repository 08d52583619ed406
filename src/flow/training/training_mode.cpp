/*
 * Runs practice fights: a set-up screen picks two fighters and a stage, then a session drives the
 * second fighter as a dummy and keeps the fight going without knock-outs. The settings are the
 * shared source: button handlers change and save them, and the refresh and apply methods carry
 * them to labels, overlays and the live fighters. During a session, update looks for new fighters,
 * takes keys and writes the dummy's axes; lateUpdate then follows combos, refills health and sets
 * the guard for the next frame. Recording and playback are one state, tapeState_, which decides
 * who drives the dummy. beginSession and endSession must pair, because playback rate, virtual axes
 * and parts of the game controller are changed in between.
 */
#include "flow/training/training_mode.h"

#include <array>
#include <iterator>
#include <cstdio>

#include "common/fighter_axes.h"
#include "common/play_styles.h"
#include "fighter/fighter_controller.h"
#include "flow/menu_sounds.h"
#include "flow/training/training_overlays.h"
#include "match/game_controller.h"
#include "match/match_helpers.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace vk {

using namespace match;

namespace {

// The dummy's inputs and the player's own, by the tape's order.
const std::array<std::string, TrainingTape::kAxes>& inputNames(bool dummy) {
    // Both lists are built on the first call and kept, so the returned reference stays valid and
    // the per-frame loops build no strings.
    static const auto player = fighterAxisNames("");
    static const auto second = fighterAxisNames("2");
    return dummy ? second : player;
}

// What a human fighter's input stage reads from a name: a direction's
// hardware value, else its virtual one; a button pressed either way.
float readInput(const Input& in, const std::string& name, bool button) {
    // Either source above zero gives exactly 1; a negative value counts as not pressed.
    if (button) return in.virtualAxis(name) > 0.f || in.getAxis(name) > 0.f ? 1.f : 0.f;
    // The virtual value is used only when the hardware reads exactly 0: hardware 0.2 with virtual
    // -1 gives 0.2.
    const float hw = in.getAxis(name);
    return hw != 0.f ? hw : in.virtualAxis(name);
}

void setLabel(const Ref<Button>& b, const std::string& words) {
    if (Button* x = b.get()) x->label = words;
}

std::string onOff(bool on) { return on ? "On" : "Off"; }

std::string seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
}

// These tables are indexed straight from the settings, without a range check, so their order and
// length must follow the choices in TrainingSettings.
const char* const kDummyNames[] = {"Stand", "Crouch", "Jump", "Computer"};
const char* const kGuardNames[] = {"None", "Block all", "After the first hit"};
const char* const kLevelNames[] = {"Easy", "Medium", "Hard", "Hardest", "Insane"};
// Shares speedIndex_ with kSpeeds: both arrays need the same length and order, or the label names
// another speed than the one applied.
const char* const kSpeedNames[] = {"1x", "0.5x", "0.25x"};

constexpr Color kTileChosen{0.85f, 0.55f, 0.1f, 1.f};
constexpr Color kTileNormal{0.2f, 0.25f, 0.35f, 1.f};

}  // namespace

const OpTable& TrainingMode::opTable() {
    using T = TrainingMode;
    static const OpTable t = OpTable()
                                 .add("openTrainingSetup", &T::openTrainingSetup)
                                 .add("pickFighter1", &T::pickFighter1)
                                 .add("pickFighter2", &T::pickFighter2)
                                 .add("nextStage", &T::nextStage)
                                 .add("previousStage", &T::previousStage)
                                 .add("startTraining", &T::startTraining)
                                 .add("backFromSetup", &T::backFromSetup)
                                 .add("cycleDummy", &T::cycleDummy)
                                 .add("cycleGuard", &T::cycleGuard)
                                 .add("cycleLevel", &T::cycleLevel)
                                 .add("toggleLoop", &T::toggleLoop)
                                 .add("toggleKeepDamage", &T::toggleKeepDamage)
                                 .add("toggleFullPower", &T::toggleFullPower)
                                 .add("toggleFullRage", &T::toggleFullRage)
                                 .add("toggleVolumes", &T::toggleVolumes)
                                 .add("toggleInputs", &T::toggleInputs)
                                 .add("toggleCombo", &T::toggleCombo)
                                 .add("toggleFrameData", &T::toggleFrameData)
                                 .add("toggleAllOverlays", &T::toggleAllOverlays)
                                 .add("toggleRecording", &T::toggleRecording)
                                 .add("togglePlayback", &T::togglePlayback)
                                 .add("toggleFreeze", &T::toggleFreeze)
                                 .add("stepFrame", &T::stepFrame)
                                 .add("cycleSpeed", &T::cycleSpeed)
                                 .add("resetPositions", &T::resetPositions)
                                 .add("quitTraining", &T::quitTraining)
                                 .add("menuStep", &T::menuStep)
                                 .add("menuReset", &T::menuReset)
                                 .add("menuRecord", &T::menuRecord)
                                 .add("menuPlay", &T::menuPlay);
    return t;
}

void TrainingMode::visitRefs(RefVisitor& v) {
    v(gc);
    v(overlays);
    v(setupScreen);
    v(menuWindow);
    v(pauseWindow);
    v(hud);
    v(lockNote);
    v(status);
    v(setupYou);
    v(setupDummy);
    v(setupStage);
    v(tiles1);
    v(tiles2);
    // Looping over pointers hands the visitor the members themselves; a loop over Ref values would
    // hand it copies.
    for (Ref<Button>* b : {&dummyButton, &guardButton, &levelButton, &loopButton, &healthButton, &powerButton,
                           &rageButton, &speedButton, &volumesButton, &inputsButton, &comboButton, &frameDataButton,
                           &recordButton, &playButton, &barFreeze, &barSpeed, &barRecord, &barPlay})
        v(*b);
}

// Side 0 is the player's fighter, any other value the dummy. Null comes back without a controller
// or while that fighter is absent, so callers check the result.
FighterController* TrainingMode::fighter(int side) const {
    GameController* c = gc.get();
    if (!c) return nullptr;
    return (side == 0 ? c->player1FighterController : c->player2FighterController).get();
}

// Reads the preferences once per component; later calls return early, so changes made since then
// are not overwritten. Without a controller both counts are passed as 0.
void TrainingMode::loadSettings() {
    if (settingsLoaded_) return;
    settingsLoaded_ = true;
    GameController* c = gc.get();
    settings = TrainingSettings::load(engine().prefs(), c ? static_cast<int>(c->characters.size()) : 0,
                                      c ? static_cast<int>(c->allStages.size()) : 0);
}

void TrainingMode::start() { loadSettings(); }

// Undoes less than endSession: windows, labels and controller flags are left alone. After
// endSession there is nothing to do, since active_ is already false.
void TrainingMode::onDestroy() {
    // The engine outlives the scene: leave its time and the dummy's axes as a fight expects them.
    if (!active_) return;
    engine().time().setPlaybackRate(1.f);
    writeDummy({});
}

void TrainingMode::saveSettings() { settings.save(engine().prefs()); }

// ---- Set-up screen ---------------------------------------------------------------

void TrainingMode::openTrainingSetup() {
    GameController* c = gc.get();
    if (!c) return;
    // A fighter stored from a run that has since been reset stays pickable only when unlocked.
    if (!c->fighterUnlocked(settings.fighter1)) settings.fighter1 = 0;
    // The fallback to fighter 0 is held in memory at first; it reaches the preferences with the
    // next pick, stage change or start.
    if (!c->fighterUnlocked(settings.fighter2)) settings.fighter2 = 0;
    show(c->backgroundImage, true);
    show(setupScreen, true);
    refreshSetup();
}

// An index outside the character list is ignored. A locked fighter brings up the lock note and
// leaves the earlier choice, saved and shown, as it was.
void TrainingMode::pickFighter1(int i) {
    GameController* c = gc.get();
    if (!c || i < 0 || i >= static_cast<int>(c->characters.size())) return;
    if (!c->fighterUnlocked(i)) {
        showAgain(lockNote.get());
        return;
    }
    settings.fighter1 = i;
    saveSettings();
    refreshSetup();
}

// Follows the same rules as pickFighter1, for the dummy's side; both sides may hold the same
// fighter.
void TrainingMode::pickFighter2(int i) {
    GameController* c = gc.get();
    if (!c || i < 0 || i >= static_cast<int>(c->characters.size())) return;
    if (!c->fighterUnlocked(i)) {
        showAgain(lockNote.get());
        return;
    }
    settings.fighter2 = i;
    saveSettings();
    refreshSetup();
}

void TrainingMode::nextStage() {
    GameController* c = gc.get();
    const int n = c ? static_cast<int>(c->allStages.size()) : 0;
    if (n == 0) return;
    // Wraps past the end: with 3 stages, 2 goes to 0. The check for n above also keeps the
    // remainder from dividing by zero.
    settings.stage = (settings.stage + 1) % n;
    saveSettings();
    refreshSetup();
}

void TrainingMode::previousStage() {
    GameController* c = gc.get();
    const int n = c ? static_cast<int>(c->allStages.size()) : 0;
    if (n == 0) return;
    // Adding n first keeps the left side from going negative: stage 0 of 3 gives (0 + 3 - 1) % 3 =
    // 2, where -1 % 3 would be -1 in C++.
    settings.stage = (settings.stage + n - 1) % n;
    saveSettings();
    refreshSetup();
}

// Repaints the whole screen from the settings, so a handler changes a setting first and calls this
// after. A tile's position in its list is the fighter's index, and a stage beyond the name list
// shows an empty text.
void TrainingMode::refreshSetup() {
    GameController* c = gc.get();
    if (!c) return;
    if (Text* t = setupYou.get()) t->text = "You: " + c->nameOf(settings.fighter1);
    if (Text* t = setupDummy.get()) t->text = "Dummy: " + c->nameOf(settings.fighter2);
    if (Text* t = setupStage.get())
        t->text = settings.stage < static_cast<int>(stageNames.size()) ? stageNames[settings.stage] : std::string();
    for (int side = 0; side < 2; ++side) {
        const std::vector<Ref<Button>>& tiles = side == 0 ? tiles1 : tiles2;
        const int chosen = side == 0 ? settings.fighter1 : settings.fighter2;
        for (size_t i = 0; i < tiles.size(); ++i)
            if (Button* b = tiles[i].get()) b->normalColor = static_cast<int>(i) == chosen ? kTileChosen : kTileNormal;
    }
}

void TrainingMode::backFromSetup() {
    show(setupScreen, false);
    if (GameController* c = gc.get()) c->goToGameSelectionScreen();
}

void TrainingMode::startTraining() {
    GameController* c = gc.get();
    if (!c || c->characters.empty() || c->allStages.empty()) return;
    saveSettings();
    show(setupScreen, false);
    // Nothing of an earlier fight stays: its stage, fighters and round marks go.
    c->resetAllValues();
    // Set after the reset, so that nothing it clears can undo them. One round in total, with the
    // fight counted as single-player although the dummy is often steered through input axes.
    c->gamePlayStyle = play_style::kTraining;
    c->singlePlayerGame = true;
    c->currentSubLevel = 0;
    c->totalRounds = 1;
    c->currentRound = 1;
    c->difficulty = settings.level;
    // Names and pictures of both sides, as the two-player choice shows them.
    c->player1Selected(settings.fighter1);
    c->player2Selected(settings.fighter2);
    c->selectedStage = settings.stage;
    // Stays on for the whole session; endSession switches it off again.
    c->noKnockOut = true;
    // Comes before the fight is started: it forgets the old fighter ids, so watchFighters takes
    // the fighters that appear next as new and gives them their roles.
    beginSession();
    c->startGameAfterDelay();
}

// ---- Session ---------------------------------------------------------------------

void TrainingMode::beginSession() {
    GameController* c = gc.get();
    // Must be set before applyRate and applyOverlays below: both read it, and would otherwise
    // choose normal speed and hidden overlays.
    active_ = true;
    // Only the state goes back to idle. The tape itself is kept, so a recording from an earlier
    // session can still be played in this one.
    tapeState_ = TapeState::Idle;
    frozen_ = false;
    speedIndex_ = 0;
    applyRate();
    // Zero stands for no fighter seen yet, which makes the next watchFighters call with both
    // present apply the roles.
    fighters_[0] = fighters_[1] = 0;
    for (ComboTracker& t : combos_) t.reset();
    show(hud, true);
    // Training's own entries take the place of the usual pause window; endSession swaps them back.
    show(pauseWindow, false);
    show(menuWindow, true);
    moveStreaksAside(true);
    // No round clock in training.
    if (Text* t = c ? c->timeCounter.get() : nullptr) t->text = "∞";
    applyOverlays();
    refreshLabels();
    refreshStatus();
}

void TrainingMode::endSession() {
    if (!active_) return;
    // Stopping first matters for more than the tape: stopRecording goes through applyRoles, which
    // enables fighter 1 again after it was held still for the recording.
    stopRecording();
    stopPlayback();
    // Cleared before applyRate and applyOverlays, which then fall back to rate 1 and to overlays
    // off, whatever the settings say.
    active_ = false;
    frozen_ = false;
    speedIndex_ = 0;
    applyRate();
    // Releases what the dummy's stance held down: a crouching dummy would otherwise leave -1 on
    // its axis for the next fight to read.
    writeDummy({});
    GameController* c = gc.get();
    if (c) {
        c->noKnockOut = false;
        // What the clock shows until a fight's first tick.
        if (Text* t = c->timeCounter.get()) t->text = std::to_string(c->gameTimeCounter);
    }
    show(hud, false);
    show(menuWindow, false);
    show(pauseWindow, true);
    moveStreaksAside(false);
    applyOverlays();
}

void TrainingMode::moveStreaksAside(bool aside) {
    // Puts back what an earlier call moved before doing anything else, so shifts never add up: an
    // offset of 20 becomes 200, and on a second call goes back to 20 and then to 200 again.
    for (auto& [obj, rect] : moved_)
        if (GameObject* o = obj.get())
            if (auto* w = o->getComponent<Widget>()) w->rect = rect;
    moved_.clear();
    GameController* c = gc.get();
    if (!aside || !c) return;
    constexpr float kInward = 180.f;  // past the input displays' width
    auto move = [this](GameObject* o, float dx) {
        if (!o) return;
        auto* w = o->getComponent<Widget>();
        if (!w) return;
        // The rectangle is saved before the shift, as this copy is what the next call restores.
        // Moving both offsets by the same amount keeps the width.
        moved_.emplace_back(ObjRef(o), w->rect);
        w->rect.offsetMin.x += dx;
        w->rect.offsetMax.x += dx;
    };
    // The hit counts move with their parent object, the counter texts by themselves. Side 1 goes
    // right and side 2 left, both toward the middle.
    if (Text* t = c->player1Hits.get()) move(t->gameObject()->parent(), kInward);
    if (Text* t = c->player2Hits.get()) move(t->gameObject()->parent(), -kInward);
    if (Text* t = c->player1CounterText.get()) move(t->gameObject(), kInward);
    if (Text* t = c->player2CounterText.get()) move(t->gameObject(), -kInward);
}

void TrainingMode::quitTraining() {
    endSession();
    if (GameController* c = gc.get()) c->goToMainMenu();
}

// Notices fighters that were replaced, at the start of a session or after resetPositions, by
// comparing object ids. While either one is absent nothing is stored, so the check is simply
// repeated in the next frame.
void TrainingMode::watchFighters() {
    FighterController* f1 = fighter(0);
    FighterController* f2 = fighter(1);
    if (!f1 || !f2) return;
    if (f1->gameObject()->id() == fighters_[0] && f2->gameObject()->id() == fighters_[1]) return;
    fighters_[0] = f1->gameObject()->id();
    fighters_[1] = f2->gameObject()->id();
    // Both trackers start over even if one fighter changed, since each tracker pairs one side's
    // health with the other side's streak.
    for (ComboTracker& t : combos_) t.reset();
    applyRoles();
}

// Brings the live fighters in line with the settings and the tape state. Call it after changing
// either, as it reads both and keeps nothing of its own; without two fighters it does nothing, and
// watchFighters calls it once they exist.
void TrainingMode::applyRoles() {
    GameController* c = gc.get();
    FighterController* f1 = fighter(0);
    FighterController* f2 = fighter(1);
    if (!c || !f1 || !f2) return;
    c->difficulty = settings.level;
    // The tape outranks the dummy setting: while recording or playing, even a "Computer" dummy
    // becomes a human one, because the tape works through the input axes that a human fighter
    // reads.
    const bool computer = settings.dummy == TrainingSettings::Computer && tapeState_ == TapeState::Idle;
    f2->isPlayer = !computer;
    if (computer) f2->periodBrainSlowness = GameController::kBrainPeriods[settings.level];
    const bool still = tapeState_ == TapeState::Recording;
    // The enabled check limits this to the moment fighter 1 is switched off; later calls during
    // the same recording leave its animator alone.
    if (still && f1->enabled()) {
        // Standing still: no walk left running for the root motion to carry on.
        setFloat(f1, "Forward", 0.f);
        if (Animator* a = animatorOf(f1)) a->setBool("Running", false);
    }
    // While recording, the player's controls steer the dummy, so fighter 1 must not act on them as
    // well. Any other state enables it again.
    f1->setEnabled(!still);
}

void TrainingMode::update() {
    GameController* c = gc.get();
    if (!c) return;
    if (!active_) return;
    // Comes first, so that fighters new in this frame have their roles before the keys and the
    // dummy's axes are handled.
    watchFighters();
    // Keys wait while the pause menu is open, and in the frame it closes
    // (the press that closed it is not also a training key).
    if (!shown(c->pauseScreen) && !menuWasOpen_) handleKeys();
    driveDummy();
}

// The checks are independent, so several keys in one frame all act, in this order. Freeze and step
// pressed together during a hold release it, then hold again and step.
void TrainingMode::handleKeys() {
    const Input& in = engine().input();
    if (in.getButtonDown("TrainingFreeze")) toggleFreeze();
    if (in.getButtonDown("TrainingStep")) stepFrame();
    if (in.getButtonDown("TrainingSpeed")) cycleSpeed();
    if (in.getButtonDown("TrainingReset")) resetPositions();
    if (in.getButtonDown("TrainingRecord")) toggleRecording();
    if (in.getButtonDown("TrainingPlay")) togglePlayback();
    if (in.getButtonDown("TrainingOverlays")) toggleAllOverlays();
}

// Writes the full set of axes, zeros included, so a press from the frame before is released. An
// empty argument lets go of everything.
void TrainingMode::writeDummy(const TrainingTape::Values& v) {
    Input& in = engine().input();
    const auto& names = inputNames(true);
    for (int k = 0; k < TrainingTape::kAxes; ++k) in.setVirtualAxis(names[k], v[k]);
}

// Picks one source for the dummy's axes per frame: the player's controls while recording, the tape
// while playing, otherwise the chosen stance.
void TrainingMode::driveDummy() {
    FighterController* f2 = fighter(1);
    if (!f2) return;
    Input& in = engine().input();
    const float dt = engine().time().deltaTime();
    TrainingTape::Values v{};
    if (tapeState_ == TapeState::Recording) {
        // The player's controls drive the dummy; the tape keeps what the
        // dummy reads (a second player's keys on top included).
        const auto& mine = inputNames(false);
        const auto& its = inputNames(true);
        for (int k = 0; k < TrainingTape::kAxes; ++k) v[k] = readInput(in, mine[k], TrainingTape::isButton(k));
        // Must come before the second read: what is recorded is read back from the dummy's axes,
        // which carry the player's input only once it is written here.
        writeDummy(v);
        TrainingTape::Values seen{};
        for (int k = 0; k < TrainingTape::kAxes; ++k) seen[k] = readInput(in, its[k], TrainingTape::isButton(k));
        if (!tape_.record(dt, seen)) stopRecording();  // full: the last frame stays off the tape
        return;
    }
    if (tapeState_ == TapeState::Playing) {
        bool got = tape_.at(cursor_, v);
        // Looping restarts at exactly 0 and reads again in the same frame, so no frame is left
        // without input between two rounds of the tape. The duration test keeps a tape without
        // length from being rewound over and over.
        if (!got && settings.loop && tape_.duration() > 0.0) {
            cursor_ = 0.0;
            got = tape_.at(cursor_, v);
        }
        if (got) {
            writeDummy(v);
            // Advanced after the write, so the first frame of a playback uses the tape's position
            // 0.
            cursor_ += dt;
            return;
        }
        // The tape has run out. This returns the state to idle and restores the dummy's role, so
        // the stance below already applies in this frame.
        stopPlayback();
    }
    v = {};
    // Entry 1 is the axis that crouches at -1 and jumps at 1; standing leaves it at 0. A computer
    // dummy gets zeros throughout, as it decides for itself.
    if (f2->isPlayer) {
        if (settings.dummy == TrainingSettings::Crouch) v[1] = -1.f;
        if (settings.dummy == TrainingSettings::Jump) v[1] = 1.f;
    }
    writeDummy(v);
}

void TrainingMode::lateUpdate() {
    GameController* c = gc.get();
    if (!c) return;
    if (!active_) {
        // Back from the set-up screen. In the late step: the menus' own back
        // (FlowInput) must not take the same press on the screen it leads to.
        const Input& in = engine().input();
        if (shown(setupScreen) && (in.getButtonDown("Cancel") || in.getButtonDown("Cancel2"))) {
            backFromSetup();
            MenuSounds::wentBack(scene());
        }
        return;
    }
    // Kept for the next frame's update, which thereby still sees the menu as open in the frame
    // after it closed.
    menuWasOpen_ = shown(c->pauseScreen);
    // The bar's buttons step aside for the pause menu: a pad walking the
    // menu walks its entries alone.
    if (GameObject* h = hud.get(); h && h->activeSelf() == menuWasOpen_) h->setActive(!menuWasOpen_);
    FighterController* f1 = fighter(0);
    FighterController* f2 = fighter(1);
    if (!f1 || !f2) return;
    const float dt = engine().time().deltaTime();
    // Tracker 0 follows the combo fighter 1 lands, so it takes fighter 2's health with streak 1;
    // tracker 1 is the reverse. The blocked argument is fixed at false, so these two trackers
    // count no blocked hits.
    combos_[0].observe(f2->health, c->continuosHits1, false, dt);
    combos_[1].observe(f1->health, c->continuosHits2, false, dt);
    // Runs after both observations. endedNow holds for a single observation, so the refill happens
    // once, a quiet second (ComboTracker::kGap) after the last hit; the next observation sees
    // health rise, which it does not count as damage.
    if (!settings.keepDamage) {
        if (combos_[0].endedNow()) f2->health = kFullHealth;
        if (combos_[1].endedNow()) f1->health = kFullHealth;
    }
    // The guard, read by the next frame's hit resolution. A human fighter
    // standing still guards by itself: the dummy's setting decides instead.
    // A computer dummy keeps its own way of guarding.
    if (f2->isPlayer) {
        // With "After the first hit" the opening strike finds the guard down. It makes the combo
        // active above, the guard goes up for the next frame, and it drops again when the combo
        // ends.
        const int g = settings.guard;
        f2->blocked = g == TrainingSettings::GuardAll || (g == TrainingSettings::GuardAfterFirstHit && combos_[0].active());
        // A dummy left standing would drift into its long-wait idle every few
        // seconds, and a fighter guards only from "Idle": it stays ready instead.
        if (tapeState_ == TapeState::Idle) f2->waitingTime = 0.f;
    }
    // Before the fighters' own late steps, which switch rage mode by "Rage".
    for (FighterController* f : {f1, f2}) {
        Animator* a = animatorOf(f);
        if (!a) continue;
        // Raises an empty count to 1 and leaves a higher one as it is. The loop covers both
        // fighters, so the dummy gets full power and rage too.
        if (settings.fullPower && a->getInteger("MainAttacks") < 1) a->setInteger("MainAttacks", 1);
        if (settings.fullRage) a->setFloat("Rage", 1.f);
    }
    refreshStatus();
}

// ---- Recording and playback ----------------------------------------------------------

void TrainingMode::startRecording() {
    if (!active_ || !fighter(0) || !fighter(1)) return;
    // Playback ends before the tape is cleared, since both use the same tape; starting a recording
    // discards the previous one.
    stopPlayback();
    tape_.clear();
    // Set before applyRoles, which reads it to make the dummy human and hold fighter 1 still.
    tapeState_ = TapeState::Recording;
    applyRoles();
    refreshLabels();
}

void TrainingMode::stopRecording() {
    // Doing nothing in any other state lets callers use it freely, as endSession and startPlayback
    // do. The tape keeps what was recorded.
    if (tapeState_ != TapeState::Recording) return;
    tapeState_ = TapeState::Idle;
    writeDummy({});
    applyRoles();
    refreshLabels();
}

void TrainingMode::startPlayback() {
    if (!active_ || tape_.empty() || tape_.duration() <= 0.0) return;
    // Asking for playback during a recording ends the recording and plays it at once. A tape with
    // nothing on it was turned down above, and in that case a running recording goes on.
    stopRecording();
    tapeState_ = TapeState::Playing;
    cursor_ = 0.0;
    applyRoles();
    refreshLabels();
}

void TrainingMode::stopPlayback() {
    if (tapeState_ != TapeState::Playing) return;
    tapeState_ = TapeState::Idle;
    writeDummy({});
    applyRoles();
    refreshLabels();
}

void TrainingMode::toggleRecording() {
    if (tapeState_ == TapeState::Recording)
        stopRecording();
    else
        startRecording();
}

void TrainingMode::togglePlayback() {
    if (tapeState_ == TapeState::Playing)
        stopPlayback();
    else
        startPlayback();
}

// ---- Time ------------------------------------------------------------------------------

void TrainingMode::applyRate() {
    // Holding outranks the chosen speed, and no session outranks both. speedIndex_ is untouched by
    // a hold, so releasing it at 0.5x returns to 0.5x.
    engine().time().setPlaybackRate(!active_ ? 1.f : frozen_ ? 0.f : kSpeeds[speedIndex_]);
}

void TrainingMode::toggleFreeze() {
    if (!active_) return;
    frozen_ = !frozen_;
    applyRate();
    refreshLabels();
}

void TrainingMode::stepFrame() {
    if (!active_) return;
    // A step asked for while time runs first turns on the hold, then advances one frame, so time
    // stands still again afterwards.
    if (!frozen_) {
        frozen_ = true;
        applyRate();
        refreshLabels();
    }
    engine().time().stepFrame(kStepSeconds);
}

void TrainingMode::cycleSpeed() {
    if (!active_) return;
    // Goes round the list of speeds. During a hold the rate stays 0, and the new speed takes
    // effect on release.
    speedIndex_ = (speedIndex_ + 1) % static_cast<int>(std::size(kSpeeds));
    applyRate();
    refreshLabels();
}

void TrainingMode::resetPositions() {
    GameController* c = gc.get();
    if (!active_ || !c) return;
    // The tape is stopped before the fighters are set up again, which also enables fighter 1 if it
    // was held still. The recording, the hold and the speed all survive a reset.
    stopRecording();
    stopPlayback();
    for (ComboTracker& t : combos_) t.reset();
    // The round set-up again: fresh fighters where a round starts.
    c->startGameAfterDelay();
    // A reset is not a new round: no banners, no announcer.
    if (Text* t = c->nextRoundValue.get()) t->gameObject()->setActive(false);
    show(c->fightText, false);
}

void TrainingMode::resumeFromMenu() {
    GameController* c = gc.get();
    // Resumes only from an open pause screen, so the menu entries built on this work as plain
    // commands when it is closed.
    if (c && shown(c->pauseScreen)) c->resumeGame();
}

void TrainingMode::menuStep() {
    resumeFromMenu();
    stepFrame();
}

void TrainingMode::menuReset() {
    resumeFromMenu();
    resetPositions();
}

void TrainingMode::menuRecord() {
    resumeFromMenu();
    toggleRecording();
}

void TrainingMode::menuPlay() {
    resumeFromMenu();
    togglePlayback();
}

// ---- Settings ----------------------------------------------------------------------------

void TrainingMode::cycleDummy() {
    settings.dummy = (settings.dummy + 1) % TrainingSettings::kDummyChoices;
    saveSettings();
    // Needed here because moving to or from "Computer" changes who controls the dummy. The guard
    // setting has no such call, as lateUpdate reads it each frame.
    applyRoles();
    refreshLabels();
}

void TrainingMode::cycleGuard() {
    settings.guard = (settings.guard + 1) % TrainingSettings::kGuardChoices;
    saveSettings();
    refreshLabels();
}

void TrainingMode::cycleLevel() {
    settings.level = (settings.level + 1) % TrainingSettings::kLevels;
    saveSettings();
    // Carries the new level into the running fight: both the controller's difficulty and a
    // computer dummy's thinking period come from it.
    applyRoles();
    refreshLabels();
}

void TrainingMode::toggleLoop() {
    // Read when the tape runs out, so a change during playback decides how that playback ends.
    settings.loop = !settings.loop;
    saveSettings();
    refreshLabels();
}

void TrainingMode::toggleKeepDamage() {
    // Switching back to refilling heals nobody at once; health returns when the next combo ends.
    settings.keepDamage = !settings.keepDamage;
    saveSettings();
    refreshLabels();
}

void TrainingMode::toggleFullPower() {
    // Switching this off stops the topping up but takes away nothing already granted; the same
    // holds for rage.
    settings.fullPower = !settings.fullPower;
    saveSettings();
    refreshLabels();
}

void TrainingMode::toggleFullRage() {
    settings.fullRage = !settings.fullRage;
    saveSettings();
    refreshLabels();
}

void TrainingMode::toggleVolumes() {
    settings.volumes = !settings.volumes;
    saveSettings();
    applyOverlays();
    refreshLabels();
}

void TrainingMode::toggleInputs() {
    settings.inputs = !settings.inputs;
    saveSettings();
    applyOverlays();
    refreshLabels();
}

void TrainingMode::toggleCombo() {
    settings.combo = !settings.combo;
    saveSettings();
    applyOverlays();
    refreshLabels();
}

void TrainingMode::toggleFrameData() {
    settings.frameData = !settings.frameData;
    saveSettings();
    applyOverlays();
    refreshLabels();
}

void TrainingMode::toggleAllOverlays() {
    // One visible overlay is enough to turn all four off; only when none is on do all come on. An
    // earlier mix is not brought back: with just the input display on, two presses end with all
    // four showing.
    const bool any = settings.volumes || settings.inputs || settings.combo || settings.frameData;
    settings.volumes = settings.inputs = settings.combo = settings.frameData = !any;
    saveSettings();
    applyOverlays();
    refreshLabels();
}

void TrainingMode::applyOverlays() {
    TrainingOverlays* o = overlays.get();
    if (!o) return;
    // Combined with active_, so that leaving a session hides the overlays while the saved choices
    // stay for the next one.
    o->setVolumes(active_ && settings.volumes);
    o->setInputs(active_ && settings.inputs);
    o->setCombo(active_ && settings.combo);
    o->setFrameData(active_ && settings.frameData);
}

// Rewrites all labels from the current state, so any change to a setting, the tape state, the hold
// or the speed has to be followed by a call.
void TrainingMode::refreshLabels() {
    const TrainingSettings& s = settings;
    setLabel(dummyButton, std::string("Dummy: ") + kDummyNames[s.dummy]);
    setLabel(guardButton, std::string("Guard: ") + kGuardNames[s.guard]);
    setLabel(levelButton, std::string("Computer level: ") + kLevelNames[s.level]);
    setLabel(loopButton, std::string("Playback: ") + (s.loop ? "Loop" : "Once"));
    setLabel(healthButton, std::string("Health: ") + (s.keepDamage ? "Keep damage" : "Refill after combos"));
    setLabel(powerButton, std::string("Main power: ") + (s.fullPower ? "Always full" : "Normal"));
    setLabel(rageButton, std::string("Rage: ") + (s.fullRage ? "Always full" : "Normal"));
    setLabel(speedButton, std::string("Speed: ") + kSpeedNames[speedIndex_]);
    setLabel(volumesButton, "Hit volumes: " + onOff(s.volumes));
    setLabel(inputsButton, "Input display: " + onOff(s.inputs));
    setLabel(comboButton, "Combo counter: " + onOff(s.combo));
    setLabel(frameDataButton, "Frame data: " + onOff(s.frameData));
    const bool recording = tapeState_ == TapeState::Recording, playing = tapeState_ == TapeState::Playing;
    setLabel(recordButton, recording ? "Stop recording (F9)" : "Record the dummy (F9)");
    setLabel(playButton, playing ? "Stop playback (F10)" : "Play the recording (F10)");
    setLabel(barFreeze, frozen_ ? "Run  F5" : "Hold  F5");
    setLabel(barSpeed, std::string(kSpeedNames[speedIndex_]) + "  F7");
    setLabel(barRecord, recording ? "Stop  F9" : "Record  F9");
    setLabel(barPlay, playing ? "Stop  F10" : "Play  F10");
}

void TrainingMode::refreshStatus() {
    // Built from up to three parts, for instance "TRAINING   SPEED 0.5x   3.2 s recorded". A hold
    // hides the speed, and the recorded length shows only while the tape is idle.
    std::string s = "TRAINING";
    if (frozen_)
        s += "   HELD: F6 steps a frame";
    else if (speedIndex_ != 0)
        s += std::string("   SPEED ") + kSpeedNames[speedIndex_];
    if (tapeState_ == TapeState::Recording)
        s += "   RECORDING " + seconds(tape_.duration()) + " / " + seconds(TrainingTape::kMaxSeconds) + " s";
    else if (tapeState_ == TapeState::Playing)
        s += "   PLAYBACK " + seconds(cursor_) + " / " + seconds(tape_.duration()) + " s" +
             (settings.loop ? " (loop)" : "");
    else if (!tape_.empty())
        s += "   " + seconds(tape_.duration()) + " s recorded";
    // lateUpdate calls this each frame because the times run on; the text object is touched only
    // when the wording has changed, at most once per tenth of a second shown.
    if (s == shownStatus_) return;
    shownStatus_ = s;
    if (Text* t = status.get()) t->text = s;
}

}  // namespace vk
