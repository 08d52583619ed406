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
#include "match/fight_templates.h"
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

    std::vector<std::string> fighters;
    registerFightTemplates(scene, engine->config().contentDir);
    fighters = loadRoster(engine->config().contentDir, engine->log());
    if (fighters.empty()) {
        std::fprintf(stderr, "vornakeltrix: no fighters to put in the ring (see the log)\n");
        return 1;
    }
    registerStageTemplates(scene);
    const std::vector<std::string> stages = loadStageList(*engine);

    ExhibitionSettings settings{o.p1, o.p2, o.difficulty, o.rounds};
    ExhibitionDriver* driver = setUpExhibition(scene, fighters, stages, settings);
    if (!driver) {
        std::fprintf(stderr, "vornakeltrix: cannot set the exhibition up (see the log)\n");
        return 1;
    }
    driver->print = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
    std::printf("Exhibition: seed %llu, difficulty %d, %d round wins take the fight\n",
                static_cast<unsigned long long>(engine->config().seed), o.difficulty, o.rounds);
    int frames = 0;
    for (; frames < kMaxFrames && !driver->finished() && !engine->device().quitRequested(); ++frames)
        engine->frame(kFrame);
    if (!driver->finished()) std::printf("Stopped: frame limit reached\n");
    std::printf("%s\n", driver->summary().c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace vk::app
