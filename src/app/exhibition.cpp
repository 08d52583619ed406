// The headless exhibition: one whole arcade fight with no window, fighter 1
// on the demo pad and fighter 2 on its brain, reported line by line on
// standard output. The run uses a fresh in-memory preference store, so the
// same seed always gives the same fight whatever an earlier run stored.
#include <cstdio>
#include <memory>
#include <string>

#include "app/options.h"
#include "fighter/fighter_template.h"
#include "match/exhibition_driver.h"
#include "match/stage_template.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"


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
    Scene& scene = engine->scene();

    const std::vector<std::string> fighters = registerFighterTemplates(scene, engine->config().contentDir);
    if (fighters.empty()) {
        std::fprintf(stderr, "vornakeltrix: no fighters to put in the ring (see the log)\n");
        return 1;
    }
    const std::vector<std::string> stages = registerStageTemplates(scene);

    ExhibitionSettings settings{o.p1, o.p2, o.difficulty, o.rounds};
    std::string why;
    ExhibitionDriver* driver = setUpExhibition(scene, fighters, stages, settings, &why);
    if (!driver) {
        std::fprintf(stderr, "vornakeltrix: no fight: %s\n", why.c_str());
        return 1;
    }
    driver->print = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
    std::printf("Exhibition: seed %llu, difficulty %d, %d round wins take the fight\n",
                static_cast<unsigned long long>(engine->config().seed), o.difficulty, o.rounds);
    const int limit = o.frames >= 0 && o.frames < kMaxFrames ? o.frames : kMaxFrames;
    int frames = 0;
    for (; frames < limit && !driver->finished() && !engine->device().quitRequested(); ++frames)
        engine->frame(kFrame);
    if (!driver->finished()) std::printf("Stopped: frame limit reached\n");
    std::printf("%s\n", driver->summary().c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace vk::app
