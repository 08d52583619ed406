#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/options.h"
#include "flow/game_scene.h"
#include "engine/headless_device.h"
#include "engine/local_rating_prompt.h"
#include "engine/sqlite_prefs.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/rating_prompt.h"
#include "platform/scene.h"

namespace vk::app {

namespace {
// Frames a headless run lasts when --frames is not given: 10 s of game.
constexpr int kDefaultHeadlessFrames = 600;
}  // namespace

std::unique_ptr<Engine> makeEngine(const Options& opt) {
    std::string dataDir = resolveDataDir(opt);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) std::fprintf(stderr, "cannot create the data folder %s: %s\n", dataDir.c_str(), ec.message().c_str());

    EngineConfig cfg;
    cfg.seed = opt.seedGiven ? opt.seed
                             : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    cfg.contentDir = resolveContentDir();
    auto engine = std::make_unique<Engine>(cfg);
    engine->log().openFile(dataDir + "/vornakeltrix.log");
    engine->setPreferenceStore(SqlitePreferenceStore::open(dataDir + "/prefs.db", engine->log()));
    engine->setDevice(std::make_unique<HeadlessDevice>(engine->log(), dataDir));
    engine->setRatingPrompt(std::make_unique<LocalRatingPrompt>(*engine, dataDir));
    return engine;
}

int runHeadless(const Options& opt) {
    auto engine = makeEngine(opt);
    int frames = opt.frames >= 0 ? opt.frames : kDefaultHeadlessFrames;
    engine->log().line("vornakeltrix headless run: " + std::to_string(frames) + " frames, seed " +
                       std::to_string(engine->config().seed));
    // The same start-up as the window, with nothing to see: splash, intro, menus.
    registerGameScenes(engine->scene());
    engine->scene().loadSceneNow(kStartupSceneIndex);
    for (int i = 0; i < frames && !engine->device().quitRequested(); ++i) engine->frame(1.f / 60.f);
    return 0;
}

int run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = parseOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "vornakeltrix: %s\n%s", parsed.error.c_str(), usage().c_str());
        return 2;
    }
    const Options& opt = *parsed.options;
    if (opt.help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    if (opt.exhibition) return runExhibition(opt);
    if (opt.headless) return runHeadless(opt);
    return runWindowed(opt);
}

}  // namespace vk::app
