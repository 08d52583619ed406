#pragma once
// The rollback core: what a netplay fight does each frame, without knowing
// what the fight is. The game gives it this side's input once a frame and
// four callbacks; it answers with what happened and, through the
// callbacks, runs the frames:
//   - both sides' inputs for each frame: this side's from `inputDelay`
//     frames ago (the first frames neutral), the peer's as received or,
//     while it has not come, predicted (its last received input repeated);
//   - when a received input differs from the prediction a frame ran with:
//     load the state saved at that frame and run again from there to now
//     (at most kMaxRollbackFrames frames);
//   - when the peer's inputs are more than kMaxRollbackFrames behind: wait
//     ("waiting for opponent"), run nothing, and ask again next frame;
//   - when this side runs ahead of the peer (frameAdvantage of the
//     session): let one frame go by, at most one in kSkipSpacing;
//   - every kHashInterval frames, once the frame is confirmed, its state
//     hash goes to the peer; a different hash from the peer is a desync.
//
// The game keeps saves of at least the last kMaxRollbackFrames + 1 frames.
//
// Frame numbers start at 0 with each fight. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/netplay_session.h"

namespace vk {

// Side 0 is the host's fighter, side 1 the joiner's, on both machines.
struct FrameInputs {
    uint32_t frame = 0;
    std::array<NetplayInput, 2> bySide{};
    bool remotePredicted = false;  // the peer's input is a guess
};

struct RollbackCallbacks {
    // The state at the start of `frame` (before advance runs it).
    std::function<void(uint32_t frame)> save;
    // Puts back what save(frame) kept.
    std::function<void(uint32_t frame)> load;
    // Runs one frame. `resimulating`: a frame run again after a load, which
    // shows and sounds nothing.
    std::function<void(const FrameInputs& inputs, bool resimulating)> advance;
    // A digest of the whole current state.
    std::function<uint64_t()> hash;
};

enum class FrameAction {
    Advanced,  // one new frame ran (after any re-run)
    Waiting,   // "waiting for opponent": nothing new ran
    Skipped,   // a frame let go by for time synchronisation
    Desync,    // the peer's state hash differs: stop the match
    Ended,     // the session ended (left, lost, refused), or the game ended the fight
};
const char* frameActionText(FrameAction a);

struct FrameReport {
    FrameAction action = FrameAction::Waiting;
    uint32_t frame = 0;          // the frame that ran (Advanced) or would have
    int rolledBack = 0;          // frames run again before it this call
    uint32_t rollbackFrom = 0;   // the first of them
    FrameInputs inputs;          // what the new frame ran with (Advanced)
};

struct RollbackCounters {
    int inputDelay = 0;
    uint64_t framesAdvanced = 0;
    uint64_t rollbacks = 0;          // times it loaded a save
    uint64_t framesRolledBack = 0;   // frames run again in all
    int longestRollback = 0;
    uint64_t stalls = 0;             // runs of waiting frames
    uint64_t framesWaited = 0;
    uint64_t framesSkipped = 0;      // for time synchronisation
    uint64_t hashesCompared = 0;
};

class RollbackCore {
public:
    static constexpr int kMaxRollbackFrames = 8;
    static constexpr uint32_t kHashInterval = 60;
    static constexpr int kSkipSpacing = 10;
    static constexpr const char* kWaitingText = "waiting for opponent";

    // For the session's current fight (FightStarts came).
    RollbackCore(NetplaySession& session, RollbackCallbacks game);

    // One frame of the game loop with this side's input as it stands now.
    FrameReport step(const NetplayInput& local);

    uint32_t frame() const { return frame_; }  // the next new frame to run
    // Frames below this ran with both sides' real inputs: final.
    uint32_t confirmedFrame() const;
    int localSide() const { return local_; }
    const RollbackCounters& counters() const { return counters_; }
    std::optional<uint32_t> desyncFrame() const { return desync_; }

private:
    void runFrame(uint32_t f, bool resimulating);
    NetplayInput remoteFor(uint32_t f, bool& predicted) const;
    void checkHashes();

    NetplaySession& session_;
    RollbackCallbacks game_;
    int local_ = 0;
    int fight_ = 0;
    int delay_ = 0;
    uint32_t frame_ = 0;
    uint32_t seenRemote_ = 0;  // remote frames already compared with what ran
    // This side's input and the peer's as each recent frame ran, by frame % kRing.
    static constexpr uint32_t kRing = 64;
    std::array<NetplayInput, kRing> localAt_{};
    std::array<NetplayInput, kRing> remoteRan_{};
    // The latest checkpoint's hash, until its frame is confirmed and it is sent.
    struct Checkpoint {
        uint32_t frame = 0;
        uint64_t hash = 0;
        bool compared = true;
    };
    Checkpoint pending_;
    bool hasPending_ = false;
    // Sent ones, until the peer's arrive to compare.
    std::array<Checkpoint, 8> sent_{};
    size_t sentNext_ = 0;
    FrameInputs lastInputs_;
    bool waiting_ = false;
    int sinceSkip_ = 0;
    std::optional<uint32_t> desync_;
    RollbackCounters counters_;
};

}  // namespace vk
