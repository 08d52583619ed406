#pragma once
// Records every fight, whatever its play style and whether it runs in a
// window or headless. The flow tells it where a fight begins (the first
// round's startGameAfterDelay) and of the pause and resume operations;
// everything else it takes itself: at the fight's start it draws a fight
// seed from the engine's random source and reseeds the source with it (so
// the fight replays from that seed whatever the menus drew before), notes
// the clock and the settings that shape the fight; then, sitting in
// Input's fighter door, each frame's duration, every change of an axis
// either fighter reads, and every 60 frames a checkpoint. It stops a few
// seconds after the fight is decided, or when the fight is left, and hands
// the replay over (to the data folder's replays/, see ReplayLibrary).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "match/fight_observer.h"
#include "platform/object.h"
#include "replay/replay_file.h"

namespace vk {

class Engine;
class GameController;

class ReplayRecorder final : public InputTap, public FightObserver {
public:
    explicit ReplayRecorder(Engine& engine) : engine_(engine) {}
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // ---- FightObserver: the flow's and the match's hooks ------------------------
    // Round 1 starts a recording.
    void roundStarting(GameController& gc) override;
    void timeScaleSet(bool pause, float scale) override;
    // How the fight goes: the outcome the file keeps (a fight left before
    // its end keeps what it had at its last round's end).
    void roundEnded(GameController& gc, const FightOutcome& soFar) override;
    void fightDecided(GameController& gc, const FightOutcome& outcome) override;

    // ---- Control -----------------------------------------------------------
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    bool recording() const { return rec_ != nullptr; }
    // Hands the recording over now (the fight counts as left).
    void finishNow();
    // Where finished replays go; the default keeps only the last one.
    std::function<void(const ReplayFile&)> onFinished;
    const std::optional<ReplayFile>& last() const { return last_; }

    // Seconds recorded after a fight is decided: the fall, the result.
    static constexpr double kTailSeconds = 3.0;
    // A fight recorded longer than this is cut (a run of draws, say).
    static constexpr double kMaxSeconds = 2.0 * 3600.0;

    // ---- InputTap ----------------------------------------------------------
    void frameBegins() override;
    AxisReading read(std::string_view name, const AxisReading& live) override;

private:
    struct Slot {
        uint16_t hardware, virtualAxis;
        AxisReading last;
    };
    struct Recording {
        ReplayFile file;
        Ref<GameController> gc;
        FightOutcome outcome;
        bool decided = false;  // told; the tail is counted from the next frame on
        std::map<std::string, Slot, std::less<>> slots;
        uint32_t frame = 0;
        bool started = false;  // frame 0 has begun
        bool opponentNoted = false;
        double seconds = 0.0;
        double decidedAt = -1.0;
    };
    void begin(GameController& gc);
    void finish(bool withFinalCheckpoint);
    void checkpoint();
    void describeSetUp(GameController& gc, ReplayHeader& h);

    Engine& engine_;
    std::unique_ptr<Recording> rec_;
    InputTap* next_ = nullptr;  // a tap that was there before ours (its answers are what we record)
    bool enabled_ = true;
    std::optional<ReplayFile> last_;
};

// A digest of the content that shapes a fight (fighters, animation,
// stages), the same on every machine with the same files.
std::string fightContentHash(const std::string& contentDir);

}  // namespace vk
