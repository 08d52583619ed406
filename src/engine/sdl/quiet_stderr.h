#pragma once
// Holds back what libraries print on standard error while the front end
// opens its devices. With no sound card ALSA prints eight lines of its own
// before SDL even reports the failure, the Wayland client one more when
// there is no display, and neither can be switched off from SDL (ALSA's
// handler is reachable only by linking ALSA itself; PulseAudio, PipeWire,
// JACK and Mesa each print in their own way). So for the length of those
// calls, and only then, file descriptor 2 points at a temporary file; what
// was written there is handed back, for the log file, and the game says in
// one line of its own what it does about the failure.
//
// Descriptor 2 is the process's: use this only while no other thread may
// write there (the front end opens before anything else starts).
#include <cstdio>
#include <string>

namespace vk {
class Log;
}

namespace vk::sdl {

class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

    // Puts standard error back and returns what was written to it meanwhile
    // (at most 64 KiB). Later calls return nothing.
    std::string finish();

private:
    int saved_ = -1;
    std::FILE* held_ = nullptr;
};

// Each line held back goes to the log file alone, after `source: `.
void keepInLogFile(Log& log, const std::string& source, const std::string& held);

}  // namespace vk::sdl
