// Placeholder until the headless exhibition fight exists.
#include <cstdio>

#include "app/options.h"

namespace vk::app {

int runExhibition(const Options&) {
    std::fprintf(stderr, "vornakeltrix: the exhibition fight is not available in this build yet\n");
    return 1;
}

}  // namespace vk::app
