#pragma once
// Re-simulates a replay headless and checks it: every checkpoint against
// the state the replay reaches, and the outcome against the recorded one.
// `vornakeltrix --headless --replay FILE --verify` and the corpus test both
// come here.
#include <functional>
#include <string>

#include "match/fight_observer.h"

namespace vk {

struct VerifyResult {
    enum Status { Matched = 0, Unreadable = 1, Desynced = 3 };
    Status status = Unreadable;
    std::string problem;      // why it could not be read, or the first desync
    std::string outcome;      // the replayed outcome, FightOutcome::describe()
    std::string recordedOutcome;
    std::string finalHash;    // state hash at the end, 8 hex digits
    size_t frames = 0;
    double seconds = 0.0;
    int checkpoints = 0, matched = 0;
};

// `print` hears the lines a person reads (the fight, the outcome, the verdict).
VerifyResult verifyReplay(const std::string& path, const std::string& contentDir,
                          const std::function<void(const std::string&)>& print = {});

}  // namespace vk
