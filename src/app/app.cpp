#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/local_registry.h"
#include "app/options.h"
#include "flow/game_scene.h"
#include "engine/headless_device.h"
#include "engine/local_rating_prompt.h"
#include "engine/sqlite_prefs.h"
#include "link/link_screens.h"
#include "online/online_play.h"
#include "online/registry_address.h"
#include "fighter/fighter_template.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/player_file.h"
#include "platform/prefs.h"
#include "platform/rating_prompt.h"
#include "platform/scene.h"
#include "replay/replay_desk.h"

namespace vk::app {

namespace {
// Frames a headless run lasts when --frames is not given: 10 s of game.
constexpr int kDefaultHeadlessFrames = 600;
}  // namespace

std::unique_ptr<Engine> makeEngine(const Options& opt) {
    std::string dataDir = resolveDataDir(opt);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);

    EngineConfig cfg;
    cfg.seed = opt.seedGiven ? opt.seed
                             : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    cfg.contentDir = resolveContentDir();
    cfg.dataDir = dataDir;  // the player's own bindings
    auto engine = std::make_unique<Engine>(cfg);
    if (ec) engine->log().line("cannot create the data folder " + dataDir + ": " + ec.message());
    // What the engine said while it was made (the player's bindings) waits
    // in the log and goes into the file after the marker.
    engine->log().openFile(dataDir + "/vornakeltrix.log");
    engine->log().startRun(std::string("vornakeltrix ") + VK_VERSION + ", flags: " +
                           (opt.commandLine.empty() ? std::string("(none)") : opt.commandLine));
    // A run killed while it wrote a file leaves the temporary file behind.
    removeStaleTempFiles({dataDir, dataDir + "/replays"}, engine->log());
    engine->setPreferenceStore(SqlitePreferenceStore::open(dataDir + "/prefs.db", engine->log()));
    engine->setDevice(std::make_unique<HeadlessDevice>(engine->log(), dataDir));
    // No address yet means no registry: online requests then fail at once,
    // saying so.
    RegistryChoice reg = resolveRegistry(opt);
    if (!reg.warning.empty()) engine->log().line(reg.warning);
    engine->shared<RegistryAddress>() = RegistryAddress{reg.url, reg.caFile};
    engine->setRatingPrompt(std::make_unique<LocalRatingPrompt>(*engine, dataDir));
    // Online play and the local link join the game scene; every fight this
    // engine plays is recorded into <data folder>/replays.
    addOnlinePlay(*engine);
    addLinkScreens(*engine);
    ReplayDesk::of(*engine);
    return engine;
}

int runHeadless(const Options& opt) {
    // Declared before the local registry so that it is destroyed after it: the registry's threads
    // write to this engine's log until they stop.
    auto engine = makeEngine(opt);
    // The menus lead online: the game's own registry, unless another is set.
    auto localRegistry = startLocalRegistry(*engine, opt);
    // Zero is a valid count and runs no frames; a negative one means none was given.
    int frames = opt.frames >= 0 ? opt.frames : kDefaultHeadlessFrames;
    // The same start-up as the window, with nothing to see: splash, intro, menus.
    engine->log().line("vornakeltrix headless run: " + std::to_string(frames) + " frames of the start-up scene and menus" +
                       (opt.frames >= 0 ? "" : " (the default length; --frames N)") + ", seed " +
                       std::to_string(engine->config().seed) + "; --headless --exhibition plays a fight");
    registerGameScenes(engine->scene());
    engine->scene().loadSceneNow(kStartupSceneIndex);
    // Each step is a fixed 1/60 s with no sleep between, so 600 frames are 10 s of game time
    // however fast they run.
    for (int i = 0; i < frames && !engine->device().quitRequested(); ++i) engine->frame(1.f / 60.f);
    return 0;
}

int listFighters(const Options&) {
    Log log;  // faults in the content go to stderr; nothing needs the data folder
    const std::string content = resolveContentDir();
    const std::vector<std::string> roster = loadRoster(content, log);
    if (roster.empty()) {
        std::fprintf(stderr, "vornakeltrix: no fighters in %s/fighters/roster.json\n", content.c_str());
        return 1;
    }
    for (size_t i = 0; i < roster.size(); ++i) {
        FighterFile d;
        const bool ok = loadFighterData(content, roster[i], log, d);
        // The names come from the content files: printed as text, never as escapes for the terminal.
        std::printf("%2zu  %s\n", i, escapeControls(ok ? d.displayName : roster[i] + " (its file cannot be read)", 200).c_str());
    }
    return 0;
}

int run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = parseOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "vornakeltrix: %s\n%s", escapeControls(parsed.error, Log::kLineBytes).c_str(), usage().c_str());
        return 2;
    }
    const Options& opt = *parsed.options;
    if (opt.help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    if (opt.listFighters) return listFighters(opt);
    if (!opt.renderPictures.empty()) return renderPictures(opt);
    if (opt.verify) return runVerifyReplay(opt);
    if (opt.exhibition) return runExhibition(opt);
    if (opt.headless && (opt.linkHost || opt.linkDevice)) return runLink(opt);
    if (opt.headless) return runHeadless(opt);
    return runWindowed(opt);
}

}  // namespace vk::app
