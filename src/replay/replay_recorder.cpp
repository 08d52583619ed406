#include "replay/replay_recorder.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/play_styles.h"
#include "flow/attract_mode.h"
#include "common/saved_keys.h"
#include "match/game_controller.h"
#include "common/game_wide_state.h"
#include "online/online_player_data.h"
#include "platform/engine.h"
#include "platform/hash.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "replay/replay_setup.h"
#include "replay/state_snapshot.h"

#ifndef VK_VERSION
#define VK_VERSION "unknown"
#endif

namespace vk {

namespace {

// FNV-1a started from this number rather than from its basis (a digit
// short of it): every replay stores the digest and compares it, so the
// number stays.
constexpr uint64_t kContentDigestStart = 1469598103934665603ull;

// The date a replay is stamped with: the wall clock (not gameplay: only
// the list shows it), or SOURCE_DATE_EPOCH when a build or script fixes it.
int64_t replayDate() {
    if (const char* e = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        const long long v = std::strtoll(e, &end, 10);
        if (end && *end == '\0' && v >= 0) return v;
    }
    return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace

std::string fightContentHash(const std::string& contentDir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const char* sub : {"fighters", "animation", "stages"}) {
        std::error_code ec;
        for (fs::directory_iterator it(fs::path(contentDir) / sub, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    uint64_t h = kContentDigestStart;
    for (const fs::path& p : files) {
        const std::string rel = p.parent_path().filename().string() + "/" + p.filename().string();
        h = fnv1a64(rel.data(), rel.size() + 1, h);
        std::ifstream f(p, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        h = fnv1a64(bytes.data(), bytes.size(), h);
    }
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

ReplayRecorder::~ReplayRecorder() {
    // A fight still running when the engine goes (the window closed) is
    // kept as far as it went.
    if (rec_) finish(false);
    if (engine_.input().tap() == this) engine_.input().setTap(next_);
}

void ReplayRecorder::roundStarting(GameController& gc) {
    if (gc.currentRound != 1 || !enabled_) return;
    // Not the player's fights: the title's demo (which must leave no trace,
    // nor push the player's own fights out of the last fifty) and training
    // (its dummy, guard, refills and holds are not on the tape).
    if (engine_.shared<AttractState>().running || gc.gamePlayStyle == play_style::kTraining) {
        if (rec_) finish(false);
        return;
    }
    if (rec_) finish(false);
    begin(gc);
}

void ReplayRecorder::describeSetUp(GameController& gc, ReplayHeader& h) {
    Engine& e = engine_;
    h.set("game", VK_VERSION);
    h.set("content", ReplaySetup::contentHash(e));
    h.set("date", replayDate());
    ReplaySetup::describe(e, gc, h);
}

void ReplayRecorder::begin(GameController& gc) {
    Engine& e = engine_;
    auto rec = std::make_unique<Recording>();
    rec->gc = &gc;
    // The fight's own seed: whatever the menus drew, the fight replays from it.
    Random& r = e.random();
    const uint64_t high = r.nextU32();
    const uint64_t seed = (high << 32) | r.nextU32();
    r.reseed(seed);
    ReplayHeader& h = rec->file.header;
    h.set("seed", static_cast<int64_t>(seed));
    describeSetUp(gc, h);
    const Time::Clock c = e.time().clock();
    h.set("clock.time", c.time);
    h.set("clock.accumulator", c.fixedAccumulator);
    h.set("clock.scale", c.timeScale);
    h.set("clock.delta", c.deltaTime);
    h.set("clock.unscaledDelta", c.unscaledDeltaTime);
    const FramePhase phase = e.framePhase();
    h.set("start", static_cast<int>(phase));
    if (phase != FramePhase::BetweenFrames) {
        // This frame is frame 0: its beginning has passed, its duration is known.
        rec->started = true;
        rec->file.durations.push_back(e.time().unscaledDeltaTime());
        rec->seconds = e.time().unscaledDeltaTime();
    }
    rec_ = std::move(rec);
    Input& in = e.input();
    if (in.tap() != this) {
        next_ = in.tap();
        in.setTap(this);
    }
}

void ReplayRecorder::timeScaleSet(bool pause, float scale) {
    if (!rec_) return;
    Recording& r = *rec_;
    ReplayFile::Op op{0, pause ? OpKind::Pause : OpKind::Resume, OpPoint::BeforeFrame, scale};
    if (r.started && engine_.framePhase() == FramePhase::BeforeDelayedCalls) {
        op.frame = r.frame;
        op.point = OpPoint::FrameStart;
    } else {
        op.frame = r.started ? r.frame + 1 : 0;
    }
    r.file.ops.push_back(op);
}

void ReplayRecorder::checkpoint() {
    Recording& r = *rec_;
    r.file.checkpoints.push_back({r.frame, StateSnapshot::take(engine_, r.gc.get())});
}

void ReplayRecorder::frameBegins() {
    if (next_) next_->frameBegins();
    if (!rec_) return;
    Recording& r = *rec_;
    Engine& e = engine_;
    if (!r.started) {
        r.started = true;
    } else {
        ++r.frame;
    }
    GameController* gc = r.gc.get();
    // Leaving the fight deactivates the controller (or reloads the scene).
    if (!gc || !gc->gameObject()->activeSelf()) {
        finish(false);
        return;
    }
    if (!r.opponentNoted) {
        // The flow picks an arcade or survival opponent from its ladder
        // inside the round's start: it is known from the first frame on.
        r.opponentNoted = true;
        ReplayHeader& h = r.file.header;
        h.set("p2", gc->currentStage);
        h.set("p2Name", gc->nameOf(gc->currentStage));
        h.set("stage", gc->selectedStage);
    }
    if (r.decided && r.decidedAt < 0.0) r.decidedAt = r.seconds;
    if ((r.decidedAt >= 0.0 && r.seconds - r.decidedAt >= kTailSeconds) || r.seconds >= kMaxSeconds ||
        r.frame + 1 >= kMaxReplayFrames) {
        finish(true);
        return;
    }
    if (r.frame > 0 || r.file.durations.empty()) {
        const float d = e.time().unscaledDeltaTime();
        r.file.durations.push_back(d);
        r.seconds += d;
    }
    if (r.frame > 0 && r.frame % 60 == 0) checkpoint();
}

AxisReading ReplayRecorder::read(std::string_view name, const AxisReading& live) {
    const AxisReading seen = next_ ? next_->read(name, live) : live;
    if (!rec_ || !rec_->started) return seen;
    Recording& r = *rec_;
    auto it = r.slots.find(name);
    if (it == r.slots.end()) {
        auto& axes = r.file.axes;
        if (axes.size() + 2 > 0xFFFF) return seen;
        const auto hw = static_cast<uint16_t>(axes.size());
        axes.push_back({std::string(name), 0});
        axes.push_back({std::string(name), 1});
        it = r.slots.emplace(std::string(name), Slot{hw, static_cast<uint16_t>(hw + 1), AxisReading{}}).first;
    }
    Slot& s = it->second;
    // By their bits: -0 is not 0 to a fighter that keeps the value (the
    // demo pad's "no push" toward a fighter on the left is -0).
    auto differs = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) != 0; };
    if (differs(seen.hardware, s.last.hardware)) r.file.axisEvents.push_back({r.frame, s.hardware, seen.hardware});
    if (differs(seen.virtualValue, s.last.virtualValue))
        r.file.axisEvents.push_back({r.frame, s.virtualAxis, seen.virtualValue});
    s.last = seen;
    return seen;
}

void ReplayRecorder::roundEnded(GameController& gc, const FightOutcome& soFar) {
    if (rec_ && rec_->gc.get() == &gc) rec_->outcome = soFar;
}

void ReplayRecorder::fightDecided(GameController& gc, const FightOutcome& outcome) {
    if (!rec_ || rec_->gc.get() != &gc) return;
    rec_->outcome = outcome;
    rec_->decided = true;
}

void ReplayRecorder::finishNow() {
    if (rec_) finish(false);
}

void ReplayRecorder::finish(bool withFinalCheckpoint) {
    std::unique_ptr<Recording> rec = std::move(rec_);
    if (engine_.input().tap() == this) {
        engine_.input().setTap(next_);
        next_ = nullptr;
    }
    ReplayFile& f = rec->file;
    if (withFinalCheckpoint) {
        f.checkpoints.push_back({static_cast<uint32_t>(f.durations.size()),
                                 StateSnapshot::take(engine_, rec->gc.get())});
    }
    const FightOutcome& o = rec->outcome;
    ReplaySetup::describeOutcome(o, f.durations.size(), rec->seconds, f.header);
    if (f.durations.empty()) return;  // nothing was played
    last_ = f;
    if (onFinished) onFinished(*last_);
}

}  // namespace vk
