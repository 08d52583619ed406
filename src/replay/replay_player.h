#pragma once
// Plays a replay back on an engine of its own: the game scene loaded fresh
// on an in-memory store seeded from the replay's header (the player's own
// progress is never touched), the flow set as the fight found it, the
// fight started at the same point of the same frame, the recorded clock
// and fight seed restored there; then frame by frame the recorded
// durations, axis values (the fighters read them instead of the controls)
// and pause/resume. Each checkpoint is compared as it comes; the first
// difference is kept ("desync at frame 840: fighter 2 health 57 != 61").
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "match/fight_observer.h"
#include "platform/input.h"
#include "platform/object.h"
#include "match/fight_observer.h"
#include "replay/replay_file.h"

namespace vk {

class Engine;
class GameController;

struct Desync {
    uint32_t frame = 0;
    std::string what;  // "fighter 2 health 57 != 61" (replayed != recorded)
    std::string message() const { return "desync at frame " + std::to_string(frame) + ": " + what; }
};

class ReplayPlayer final : public InputTap, public FightObserver {
public:
    // An engine for playback: no data folder (nothing written), an
    // in-memory store seeded from the header, the game's scenes registered.
    static std::unique_ptr<Engine> makeEngine(const std::string& contentDir, const ReplayHeader& h);

    ReplayPlayer(Engine& engine, ReplayFile replay);
    ~ReplayPlayer() override;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // Loads the game scene (again: also how the viewer seeks) and arms the
    // fight's start; false, with the reason, when this game cannot play it.
    bool setUp(std::string& why);

    size_t frame() const { return frame_; }
    size_t frames() const { return replay_.durations.size(); }
    bool done() const { return frame_ >= frames(); }
    // Real seconds of the frames played, and of the whole replay.
    double seconds() const { return seconds_; }
    double totalSeconds() const { return totalSeconds_; }
    float nextDuration() const { return done() ? 0.f : replay_.durations[frame_]; }

    // Plays the next recorded frame (after the last one, the final checks).
    void step();
    // Plays on to frame `until` (or the end).
    void runTo(size_t until);

    const std::optional<Desync>& desync() const { return desync_; }
    int checkpointsMatched() const { return matched_; }
    int checkpointsChecked() const { return checked_; }
    // How the played fight went (as far as it was played).
    const FightOutcome& outcome() const { return outcome_; }
    FightOutcome recordedOutcome() const;
    // The state hash at the end (of what was played), 8 hex digits.
    std::string finalHash() const { return finalHash_; }
    // The recorded fight was paused at this point.
    bool fightPaused() const;

    GameController* controller() const;
    const ReplayFile& replay() const { return replay_; }
    Engine& engine() { return engine_; }

    // ---- InputTap / FightObserver ------------------------------------------
    void frameBegins() override;
    AxisReading read(std::string_view name, const AxisReading& live) override;
    void roundStarting(GameController& gc) override;
    void roundEnded(GameController& gc, const FightOutcome& soFar) override;
    void fightDecided(GameController& gc, const FightOutcome& outcome) override;

private:
    void applyOps(OpPoint point);
    void compare(const ReplayFile::Checkpoint& c);
    void finishChecks();

    Engine& engine_;
    ReplayFile replay_;
    Ref<GameController> gc_;
    std::vector<FightObserver*> standingAside_;  // recorders of this engine, while the replay plays
    InputTap* previousTap_ = nullptr;

    struct Slot {
        uint16_t hardware = 0xFFFF, virtualAxis = 0xFFFF;
    };
    std::map<std::string, Slot, std::less<>> slots_;
    std::vector<float> values_;  // by axis index, as of the current frame

    bool armed_ = false;           // set up, the fight not yet started
    bool startAtFrameStart_ = false;
    bool inFrameStart_ = false;    // frame 0 holds the start (it began inside a frame)
    bool started_ = false;
    size_t frame_ = 0;
    size_t nextEvent_ = 0, nextOp_ = 0, nextCheckpoint_ = 0;
    double seconds_ = 0.0, totalSeconds_ = 0.0;
    FightOutcome outcome_;
    std::optional<Desync> desync_;
    int matched_ = 0, checked_ = 0;
    bool finished_ = false;
    std::string finalHash_;
};

}  // namespace vk
