// The headless exhibition: the game scene walked from the title screen
// through the menus into one whole arcade fight, fighter 1 on the demo pad
// and fighter 2 on its brain, reported line by line on standard output. The
// run uses a fresh in-memory preference store, so the same seed always gives
// the same run whatever an earlier one stored.
#include <cstdio>
#include <memory>
#include <string>

#include "app/options.h"
#include "flow/exhibition_walk.h"
#include "match/exhibition_driver.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace vk::app {

namespace {
constexpr float kFrame = 1.f / 60.f;
// Bounds: the driver stops after its round limit or half an hour of fight;
// this frame cap is the last guard (an hour of simulated time).
constexpr int kMaxFrames = 60 * 60 * 60;
}  // namespace

int runExhibition(const Options& o) {
    if (!o.headless) {
        std::fprintf(stderr, "vornakeltrix: --exhibition runs with --headless only\n");
        return 2;
    }
    auto engine = makeEngine(o);
    engine->setPreferenceStore(std::make_unique<MemoryPreferenceStore>());
    std::string why;
    ExhibitionDriver* driver = setUpExhibition(
        *engine, {o.p1, o.p2, o.difficulty, o.rounds},
        // The fighters' names come from the content files: text, never escapes for the terminal.
        [](const std::string& line) { std::printf("%s\n", escapeControls(line, Log::kLineBytes).c_str()); }, &why);
    if (!driver) {
        std::fprintf(stderr, "vornakeltrix: no fight: %s\n", escapeControls(why, Log::kLineBytes).c_str());
        return 1;
    }
    std::printf("Exhibition: seed %llu, difficulty %d, %d round wins take the fight\n",
                static_cast<unsigned long long>(engine->config().seed), o.difficulty, o.rounds);
    // --frames ends the exhibition early.
    const int limit = o.frames >= 0 && o.frames < kMaxFrames ? o.frames : kMaxFrames;
    int frames = 0;
    for (; frames < limit && !driver->finished() && !engine->device().quitRequested(); ++frames)
        engine->frame(kFrame);
    if (!driver->finished()) std::printf("Stopped: frame limit reached\n");
    std::printf("%s\n", escapeControls(driver->summary(), Log::kLineBytes).c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace vk::app
