// The rollback core: predict, correct, wait, skip, and compare checkpoints.
#include "platform/netplay_rollback.h"

#include <algorithm>

namespace vk {

namespace {
// How far ahead this side must be, on average, before it lets a frame go.
constexpr double kSkipThreshold = 1.0;
}  // namespace

const char* frameActionText(FrameAction a) {
    switch (a) {
        case FrameAction::Advanced: return "advanced";
        case FrameAction::Waiting: return RollbackCore::kWaitingText;
        case FrameAction::Skipped: return "skipped";
        case FrameAction::Desync: return "desync";
        case FrameAction::Ended: return "ended";
    }
    return "?";
}

// Built once the session's fight has started, since the fight number and input delay are read here
// and kept for the whole fight.
RollbackCore::RollbackCore(NetplaySession& session, RollbackCallbacks game)
    : session_(session), game_(std::move(game)) {
    local_ = session.role() == NetplayRole::Host ? 0 : 1;
    fight_ = session.fightNumber();
    delay_ = std::clamp(session.inputDelay(), 0, 4);
    counters_.inputDelay = delay_;
    // The first `delay` frames of this side are neutral, on both machines.
    for (int f = 0; f < delay_; ++f) {
        localAt_[static_cast<uint32_t>(f) % kRing] = NetplayInput{};
        // Fills frames 0 to delay - 1, so the first step() goes on at frame delay without a gap,
        // which queueLocalInput() insists on. With a delay of 2, frames 0 and 1 are neutral and
        // the first real input is for frame 2.
        session_.queueLocalInput(static_cast<uint32_t>(f), NetplayInput{});
    }
    session_.setLocalFrame(0);
}

// Frames below seenRemote_ ran with the peer's real inputs (checked, and
// run again where they differed).
uint32_t RollbackCore::confirmedFrame() const { return seenRemote_; }

// A missing input is guessed by repeating the last one received, or as neutral before there is
// one.
NetplayInput RollbackCore::remoteFor(uint32_t f, bool& predicted) const {
    const uint32_t received = session_.remoteFramesReceived();
    if (f < received) {
        predicted = false;
        return session_.remoteInput(f);
    }
    predicted = true;
    return received > 0 ? session_.remoteInput(received - 1) : NetplayInput{};
}

void RollbackCore::runFrame(uint32_t f, bool resimulating) {
    FrameInputs in;
    in.frame = f;
    in.bySide[local_] = localAt_[f % kRing];
    in.bySide[1 - local_] = remoteFor(f, in.remotePredicted);
    // Kept so that step() can later compare what this frame ran with against what the peer really
    // sent.
    remoteRan_[f % kRing] = in.bySide[1 - local_];
    // Saved before advancing: load(f) then returns to the state in which frame f has not run yet.
    game_.save(f);
    game_.advance(in, resimulating);
    if ((f + 1) % kHashInterval == 0) {
        // The state after frame f is the checkpoint for f + 1. When a rollback runs the frame
        // again, the corrected hash takes the place of this one.
        pending_ = {f + 1, game_.hash(), false};
        hasPending_ = true;
    }
    lastInputs_ = in;
}

void RollbackCore::checkHashes() {
    // Held back until each frame below the checkpoint ran with the peer's real inputs; a hash
    // resting on a guess would report a desync that is none.
    if (hasPending_ && confirmedFrame() >= pending_.frame) {
        session_.sendStateHash(pending_.frame, pending_.hash);
        sent_[sentNext_] = pending_;
        sentNext_ = (sentNext_ + 1) % sent_.size();
        hasPending_ = false;
    }
    for (Checkpoint& c : sent_) {
        if (c.compared) continue;
        const std::optional<uint64_t> theirs = session_.remoteStateHash(c.frame);
        // The peer's hash may come later, so the checkpoint stays open for the next call.
        if (!theirs) continue;
        c.compared = true;
        ++counters_.hashesCompared;
        if (*theirs != c.hash && !desync_) desync_ = c.frame;
    }
}

// One call handles one display frame: take what arrived, correct the past, then wait, skip or run
// a new frame. The local input is used when a new frame runs and is dropped otherwise.
FrameReport RollbackCore::step(const NetplayInput& local) {
    session_.update();
    FrameReport r;
    r.frame = frame_;
    // Ended, or the game ended this fight (endFight): nothing more runs.
    if (session_.state() != NetplayState::Fight || session_.fightNumber() != fight_) {
        r.action = FrameAction::Ended;
        return r;
    }
    if (desync_) {
        r.action = FrameAction::Desync;
        r.frame = *desync_;
        return r;
    }

    // Inputs that came since the last frame, against what those frames ran with.
    const uint32_t received = session_.remoteFramesReceived();
    // The peer may be ahead; its inputs for frames not yet run here have no guess to be compared
    // with.
    const uint32_t known = std::min(received, frame_);
    for (uint32_t f = seenRemote_; f < known; ++f) {
        if (session_.remoteInput(f) == remoteRan_[f % kRing]) continue;
        // With frame_ at 10 and the first wrong guess at 7, state 7 is loaded and frames 7, 8 and
        // 9 run again, so n is 3.
        const int n = static_cast<int>(frame_ - f);
        game_.load(f);
        for (uint32_t g = f; g < frame_; ++g) runFrame(g, true);
        ++counters_.rollbacks;
        counters_.framesRolledBack += static_cast<uint64_t>(n);
        counters_.longestRollback = std::max(counters_.longestRollback, n);
        r.rolledBack = n;
        r.rollbackFrom = f;
        // The second run already used each input received, so later frames need no further
        // comparison.
        break;
    }
    seenRemote_ = std::max(seenRemote_, known);
    checkHashes();

    // Limits how many frames may rest on guesses. The flush matters here: the peer still gets this
    // side's inputs and acknowledgements, without which both could wait for each other.
    if (frame_ >= received + static_cast<uint32_t>(kMaxRollbackFrames)) {
        if (!waiting_) ++counters_.stalls;
        waiting_ = true;
        ++counters_.framesWaited;
        session_.flush();
        r.action = desync_ ? FrameAction::Desync : FrameAction::Waiting;
        return r;
    }
    waiting_ = false;

    // Giving up one frame now and then lets a peer that lags catch up; the spacing spreads these
    // pauses out.
    if (++sinceSkip_ >= kSkipSpacing && session_.frameAdvantage() >= kSkipThreshold) {
        sinceSkip_ = 0;
        ++counters_.framesSkipped;
        session_.frameSkipped();
        session_.flush();
        r.action = FrameAction::Skipped;
        return r;
    }

    const uint32_t at = frame_ + static_cast<uint32_t>(delay_);
    // Stored before runFrame(), which reads this very slot when the delay is 0.
    localAt_[at % kRing] = local;
    session_.queueLocalInput(at, local);
    runFrame(frame_, false);
    r.inputs = lastInputs_;
    ++frame_;
    seenRemote_ = std::max(seenRemote_, std::min(received, frame_));
    ++counters_.framesAdvanced;
    session_.setLocalFrame(frame_);
    // A second look, because the frame just run may have completed a checkpoint that is confirmed
    // already.
    checkHashes();
    // Last, so that the packet carries the new input, frame number and any hash queued above.
    session_.flush();
    r.action = desync_ ? FrameAction::Desync : FrameAction::Advanced;
    return r;
}

}  // namespace vk
