// --headless --replay FILE --verify: the replay re-simulated without a
// window, its outcome printed; the exit status says whether every
// checkpoint matched (0), the fight went another way (3), or the file
// could not be played (1, with its message).
#include <cstdio>

#include "app/options.h"
#include "replay/replay_verify.h"

namespace vk::app {

int runVerifyReplay(const Options& o) {
    const VerifyResult r = verifyReplay(o.replay, resolveContentDir(), [](const std::string& line) {
        std::printf("%s\n", line.c_str());
    });
    std::fflush(stdout);
    if (r.status == VerifyResult::Unreadable) std::fprintf(stderr, "vornakeltrix: %s\n", r.problem.c_str());
    return static_cast<int>(r.status);
}

}  // namespace vk::app
