// Placeholder until the SDL front end exists: runs the engine headless.
#include <cstdio>

#include "app/options.h"

namespace vk::app {

int runWindowed(const Options& o) {
    std::fprintf(stderr, "vornakeltrix: no window in this build yet; running headless\n");
    return runHeadless(o);
}

}  // namespace vk::app
