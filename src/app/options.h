#pragma once
// Command-line flags of the vornakeltrix executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vk::app {

struct Options {
    bool headless = false;
    bool help = false;
    int frames = -1;  // -1: run until quit (headless: a default length)
    uint64_t seed = 0;
    bool seedGiven = false;
    std::string dataDir;  // empty: $VORNAKELTRIX_DATA_DIR, $XDG_DATA_HOME/vornakeltrix, ~/.local/share/vornakeltrix
};

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // why parsing failed
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usage();

// The user's data folder for these options (created by the caller).
std::string resolveDataDir(const Options& o);
// Where the content data files (data/) are.
std::string resolveContentDir();

// The whole program; returns the exit status.
int run(int argc, char** argv);

}  // namespace vk::app
