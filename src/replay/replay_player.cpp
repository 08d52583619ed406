/*
 * Replays a recorded fight by feeding an engine the recorded frame lengths, axis values and
 * time-scale changes, and compares the resulting state with the recorded checkpoints. The
 * constructor hooks the object in as input tap and fight observer and the destructor unhooks it,
 * so the engine must outlive it. setUp() has to succeed before step() or runTo(), and calling it
 * again rewinds to frame 0. While the engine runs a frame it calls back into this object, and
 * frame_ still holds that frame's index.
 */
#include "replay/replay_player.h"

#include <cstdio>

#include "flow/flow_input.h"
#include "flow/game_scene.h"
#include "flow/joystick_button_control.h"
#include "common/saved_keys.h"
#include "match/game_controller.h"
#include "link/link_screens.h"
#include "match/match_helpers.h"
#include "online/online_play.h"
#include "platform/engine.h"
#include "platform/hash.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "replay/replay_recorder.h"
#include "replay/replay_setup.h"
#include "replay/state_snapshot.h"

namespace vk {

namespace {

// Frames the fresh scene runs before the fight (its behaviours start,
// the camera applies the settings), as a player's menus would.
constexpr int kWarmUpFrames = 3;

std::string hashWords(const std::vector<uint32_t>& w) {
    uint32_t h = kFnv1a32Basis;
    for (uint32_t x : w) h = fnv1a32Word(x, h);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", h);
    return buf;
}

}  // namespace

// The store is filled first because the engine takes ownership of it. The seed of 1 is
// provisional: roundStarting() reseeds from the header when the fight begins.
std::unique_ptr<Engine> ReplayPlayer::makeEngine(const std::string& contentDir, const ReplayHeader& h) {
    EngineConfig cfg;
    cfg.seed = 1;
    cfg.contentDir = contentDir;
    cfg.logToStderr = false;
    auto store = std::make_unique<MemoryPreferenceStore>();
    ReplaySetup::seedStore(h, *store);
    // Every fighter may be picked (the flow re-applies the recorded ones),
    // and a replay never shakes the pad.
    for (int d = 2; d <= 4; ++d) store->setInt(keys::difficultyKey(d), 8);
    store->setInt(keys::Vibration, 1);
    store->setInt(keys::HasComeBack, 1);
    auto e = std::make_unique<Engine>(cfg, std::move(store));
    // The game scene as the fight had it, online screens and link included.
    addOnlinePlay(*e);
    addLinkScreens(*e);
    registerGameScenes(e->scene());
    return e;
}

// Both channels of an axis are found under its name: entries 0 and 1 with the same name and
// channels 0 and 1 give the slot {0, 1}. A channel that was not recorded stays 0xFFFF, which
// read() takes as out of range.
ReplayPlayer::ReplayPlayer(Engine& engine, ReplayFile replay) : engine_(engine), replay_(std::move(replay)) {
    for (size_t i = 0; i < replay_.axes.size(); ++i) {
        Slot& s = slots_[replay_.axes[i].name];
        (replay_.axes[i].channel == 0 ? s.hardware : s.virtualAxis) = static_cast<uint16_t>(i);
    }
    for (float d : replay_.durations) totalSeconds_ += d;
    // A recorder of this engine stands aside: the replay is not a new fight.
    FightObservers& observers = engine_.shared<FightObservers>();
    for (FightObserver* o : observers.list)
        if (dynamic_cast<ReplayRecorder*>(o)) standingAside_.push_back(o);
    for (FightObserver* o : standingAside_) observers.remove(o);
    observers.add(this);
    previousTap_ = engine_.input().tap();
    engine_.input().setTap(this);
}

ReplayPlayer::~ReplayPlayer() {
    FightObservers& observers = engine_.shared<FightObservers>();
    observers.remove(this);
    for (FightObserver* o : standingAside_) observers.add(o);
    if (engine_.input().tap() == this) engine_.input().setTap(previousTap_);
}

bool ReplayPlayer::setUp(std::string& why) {
    const ReplayHeader& h = replay_.header;
    if (!h.has("seed") || !h.has("clock.time") || !h.has("p1")) {
        why = "the replay does not say how its fight began";
        return false;
    }
    // armed_ stays false through the scene load and the warm-up, so frameBegins() and
    // roundStarting() return early and use up no events, seed or clock meant for the fight.
    armed_ = started_ = finished_ = false;
    frame_ = nextEvent_ = nextOp_ = nextCheckpoint_ = 0;
    seconds_ = 0.0;
    matched_ = checked_ = 0;
    desync_.reset();
    outcome_ = FightOutcome();
    values_.assign(replay_.axes.size(), 0.f);
    finalHash_.clear();

    Scene& scene = engine_.scene();
    // A playback left during a recorded pause has the scale at 0, which would hold up the frames
    // run below.
    engine_.time().setTimeScale(1.f);
    scene.loadSceneNow(kGameSceneIndex);
    GameController* gc = findGameController(scene);
    if (!gc) {
        why = "the game scene has no GameController";
        return false;
    }
    gc_ = gc;
    // Nothing of the live controls reaches the fight: no pause key, no
    // menu navigation (the fighters read the replay through the tap).
    for (GameObject* r : scene.roots()) {
        for (auto* f : r->getComponentsInChildren<FlowInput>(true)) f->setEnabled(false);
        for (auto* j : r->getComponentsInChildren<JoystickButtonControl>(true)) j->setEnabled(false);
    }
    engine_.ui().navigationEnabled = false;
    gc->skipIntroVideo();
    show(gc->startScreen, false);
    engine_.runFrames(kWarmUpFrames, 1.f / 60.f);

    if (!ReplaySetup::apply(h, engine_, *gc, why)) return false;
    if (h.getInt("activatedOnce", 0) != 0) {
        // The recorded session had fought before: its controller was past
        // its first activation, which sets a round up one frame later than
        // the calls after it. A fight started and cleared again puts this
        // one in the same place.
        gc->startGameAfterDelay();
        engine_.runFrames(1, 1.f / 60.f);
        gc->resetAllValues();
        gc->gameObject()->setActive(false);
        gc->gameOver = false;
        engine_.runFrames(1, 1.f / 60.f);
        if (!ReplaySetup::apply(h, engine_, *gc, why)) return false;
    }
    armed_ = true;
    const auto phase = static_cast<FramePhase>(h.getInt("start", 0));
    inFrameStart_ = phase != FramePhase::BetweenFrames;
    startAtFrameStart_ = phase == FramePhase::BeforeDelayedCalls;
    engine_.time().setTimeScale(1.f);
    // Three ways in, to match the point where the recorded fight began: between frames it starts
    // right here, before the delayed calls it waits for frameBegins() of frame 0, and in a later
    // phase it is queued with no delay.
    if (phase == FramePhase::BetweenFrames)
        gc->startGameAfterDelay();
    else if (phase != FramePhase::BeforeDelayedCalls)
        gc->invoke("startGameAfterDelay", 0.f);
    return true;
}

// Acts once, on round 1 of an armed fight. Seed and clock go in at this moment because the
// recorder took them at the same one; whatever the warm-up drew or added to the clock no longer
// counts.
void ReplayPlayer::roundStarting(GameController& gc) {
    if (!armed_ || started_ || gc.currentRound != 1) return;
    started_ = true;
    const ReplayHeader& h = replay_.header;
    engine_.random().reseed(static_cast<uint64_t>(h.getInt("seed", 1)));
    Time::Clock c;
    c.time = h.getDouble("clock.time");
    c.fixedAccumulator = h.getDouble("clock.accumulator");
    c.timeScale = h.getFloat("clock.scale", 1.f);
    c.deltaTime = h.getFloat("clock.delta");
    c.unscaledDeltaTime = h.getFloat("clock.unscaledDelta");
    engine_.time().restoreClock(c);
}

// Runs twice per frame, and nextOp_ moves on in the FrameStart pass alone. With a BeforeFrame op
// of 0 and a FrameStart op of 1 on frame 10, the first pass sets 0, and the second sets 1 and
// steps over both.
void ReplayPlayer::applyOps(OpPoint point) {
    // Ops are in frame order; those of this frame at this point apply now.
    for (size_t i = nextOp_; i < replay_.ops.size() && replay_.ops[i].frame <= frame_; ++i) {
        const ReplayFile::Op& op = replay_.ops[i];
        if (op.frame == frame_ && op.point == point) engine_.time().setTimeScale(op.value);
    }
    if (point == OpPoint::FrameStart)
        while (nextOp_ < replay_.ops.size() && replay_.ops[nextOp_].frame <= frame_) ++nextOp_;
}

bool ReplayPlayer::fightPaused() const { return engine_.time().timeScale() == 0.f && started_; }

// Keeps the first difference, since later ones may just follow from it, but goes on counting. A
// checkpoint at the very end of the replay also yields the final hash.
void ReplayPlayer::compare(const ReplayFile::Checkpoint& c) {
    const std::vector<uint32_t> now = StateSnapshot::take(engine_, gc_.get());
    ++checked_;
    if (c.frame == frames()) finalHash_ = hashWords(now);
    const std::string diff = StateSnapshot::firstDifference(now, c.words, gc_.get());
    if (diff.empty()) {
        ++matched_;
    } else if (!desync_) {
        desync_ = Desync{c.frame, diff};
    }
}

void ReplayPlayer::step() {
    if (done()) {
        finishChecks();
        return;
    }
    // Comes before the checkpoint: the recorder stamps a pause made between frames 59 and 60 with
    // frame 60, and its checkpoint 60 already saw it. That checkpoint is compared once frames 0 to
    // 59 have run.
    applyOps(OpPoint::BeforeFrame);
    while (nextCheckpoint_ < replay_.checkpoints.size() && replay_.checkpoints[nextCheckpoint_].frame <= frame_) {
        if (replay_.checkpoints[nextCheckpoint_].frame == frame_) compare(replay_.checkpoints[nextCheckpoint_]);
        ++nextCheckpoint_;
    }
    const float d = replay_.durations[frame_];
    engine_.frame(d);
    seconds_ += d;
    ++frame_;
    if (done()) finishChecks();
}

// An `until` at or before the current frame plays nothing; going back takes a setUp() first.
void ReplayPlayer::runTo(size_t until) {
    while (frame_ < until && !done()) step();
    if (done()) finishChecks();
}

void ReplayPlayer::finishChecks() {
    if (finished_) return;
    finished_ = true;
    // With 300 durations the last frame is 299, and a pause after it or a closing checkpoint
    // carries frame 300, so both are handled here. A recording cut short may have no closing
    // checkpoint; the hash is then taken from the present state.
    applyOps(OpPoint::BeforeFrame);
    bool any = false;
    for (; nextCheckpoint_ < replay_.checkpoints.size(); ++nextCheckpoint_) {
        if (replay_.checkpoints[nextCheckpoint_].frame == frame_) {
            compare(replay_.checkpoints[nextCheckpoint_]);
            any = true;
        }
    }
    if (!any) finalHash_ = hashWords(StateSnapshot::take(engine_, gc_.get()));
}

GameController* ReplayPlayer::controller() const { return gc_.get(); }

FightOutcome ReplayPlayer::recordedOutcome() const { return ReplaySetup::recordedOutcome(replay_.header); }

void ReplayPlayer::frameBegins() {
    if (!armed_) return;
    // The axes as they were at this frame.
    while (nextEvent_ < replay_.axisEvents.size() && replay_.axisEvents[nextEvent_].frame <= frame_) {
        const ReplayFile::AxisEvent& e = replay_.axisEvents[nextEvent_++];
        if (e.axis < values_.size()) values_[e.axis] = e.value;
    }
    // Comes before the FrameStart ops: the start restores the recorded time scale, which would
    // wipe out an op of frame 0 applied earlier.
    if (frame_ == 0 && startAtFrameStart_ && !started_) {
        if (GameController* gc = gc_.get()) gc->startGameAfterDelay();
    }
    applyOps(OpPoint::FrameStart);
}

void ReplayPlayer::roundEnded(GameController& gc, const FightOutcome& soFar) {
    if (gc_.get() == &gc) outcome_ = soFar;
}

void ReplayPlayer::fightDecided(GameController& gc, const FightOutcome& outcome) {
    if (gc_.get() == &gc) outcome_ = outcome;
}

// Ignores the live reading, so the controls cannot leak into the fight; a name missing from the
// recording gives a default AxisReading.
AxisReading ReplayPlayer::read(std::string_view name, const AxisReading&) {
    auto it = slots_.find(name);
    if (it == slots_.end()) return {};
    AxisReading r;
    if (it->second.hardware < values_.size()) r.hardware = values_[it->second.hardware];
    if (it->second.virtualAxis < values_.size()) r.virtualValue = values_[it->second.virtualAxis];
    return r;
}

}  // namespace vk
