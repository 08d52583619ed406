#pragma once
// Command-line flags of the vornakeltrix executable.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vk {
class Engine;
}

namespace vk::app {

struct Options {
    bool headless = false;
    bool help = false;
    bool listFighters = false;  // print the roster and stop
    int frames = -1;  // -1: run until quit (headless: a default length)
    uint64_t seed = 0;
    bool seedGiven = false;
    std::string dataDir;  // empty: $VORNAKELTRIX_DATA_DIR, $XDG_DATA_HOME/vornakeltrix, ~/.local/share/vornakeltrix

    // What to run.
    bool exhibition = false;  // a whole fight, fighter 2 by its brain, fighter 1 by the demo pad
    bool fight = false;       // windowed: straight into a fight
    bool training = false;    // windowed: straight into a training session (fighter p1 against a dummy p2)
    int p1 = 0;               // fighter index of fighter 1
    int p2 = 1;               // fighter index of fighter 2
    int difficulty = 2;       // 0 to 4
    int rounds = 2;           // round wins that take the match
    std::string screenshot;   // windowed: save a PNG of the last frame here
    std::string renderPictures;  // draw the content pictures into this folder and stop
    std::string replay;       // a replay to watch (window) or, with verify, to check (headless)
    bool verify = false;

    // The online registry: empty for $VORNAKELTRIX_REGISTRY (and
    // $VORNAKELTRIX_REGISTRY_CERT), else the built-in one.
    std::string registry;      // https address, or http to this machine
    std::string registryCert;  // PEM certificate to trust for it
    // Local link (see src/app/link_run.cpp).
    bool linkHost = false;       // open the link host screen
    bool linkDevice = false;     // open the link device screen (player 2's pad); connects once it finds a host
    std::string linkBroadcast;   // discovery broadcast address; empty: $VORNAKELTRIX_LINK_BROADCAST, else the limited broadcast
    std::string linkListen;      // address the host's TCP listener and message server bind; empty: every local address
    int linkDiscoveryPort = -1;  // -1: the usual ports (47777, 6321, 6321)
    int linkPort = -1;
    int linkPadPort = -1;
    bool linkCommands = false;   // read link commands from standard input (activity N, press/release AXIS, connect, quit)
    std::string commandLine;  // the flags as given, for the log's run marker
};

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // why parsing failed
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usage();

// The user's data folder for these options (created by the caller).
std::string resolveDataDir(const Options& o);
// The registry address and certificate for these options: the flags, else
// the environment; a refused environment value is left out and said in
// `warning`.
struct RegistryChoice {
    std::string url;
    std::string caFile;
    std::string warning;
};
RegistryChoice resolveRegistry(const Options& o);
// Where the content data files (data/) are.
std::string resolveContentDir();

// The whole program; returns the exit status.
int run(int argc, char** argv);

// An engine with the user's preference store, device, log file and content
// folder, seeded from the options (or the clock when no seed was given).
std::unique_ptr<Engine> makeEngine(const Options& o);

// Run modes (each in its own file of app/).
int runHeadless(const Options& o);    // the engine loop without a window (app.cpp)
int runExhibition(const Options& o);  // headless fight (exhibition.cpp)
int runWindowed(const Options& o);    // the SDL front end (windowed.cpp); falls back when there is no display
int runLink(const Options& o);        // headless link host or device, paced in real time (link_run.cpp)
// The link screen the options ask for, with the engine's link settings applied.
void buildLinkScene(Engine& engine, const Options& o);
int listFighters(const Options& o);     // index and display name of each fighter (app.cpp)
int renderPictures(const Options& o);   // the fighters' pictures and the badges (render_pictures.cpp)
int runVerifyReplay(const Options& o);  // --headless --replay FILE --verify (replay_run.cpp)
int runReplayWindow(const Options& o);  // --replay FILE: the viewer in a window (replay_run.cpp)

}  // namespace vk::app
