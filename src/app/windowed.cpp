// The windowed run: the SDL front end around the engine loop. Without a
// display it says so in one line and plays headless instead.
#include "app/windowed.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/ui.h"

#ifdef VK_HAVE_FRONTEND
#include "engine/sdl/demo_scene.h"
#include "engine/sdl/frontend.h"
#endif
#include "flow/game_scene.h"
#include "flow/quick_start.h"
#include "flow/saved_keys.h"
#include "match/game_controller.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace vk::app {

namespace {
// Without a display the fight plays out headless (the exhibition: fighter 1
// on the demo pad).
int headlessFallback(const Options& o) {
    Options h = o;
    h.headless = true;
    return runExhibition(h);
}

}  // namespace

// --fight: straight into a fight of fighter o.p1 (the player: keyboard or
// the first pad) against o.p2 (the computer), through the flow's own
// operations, so that the result screens lead on as in any fight. False
// when there are no fighters to load (the caller then shows the demo scene).
bool buildWindowedFight(Engine& engine, const Options& o) {
    Scene& scene = engine.scene();
    if (loadGameSceneConfig(engine).characters.empty()) return false;
    engine.prefs().setInt(keys::TotalRounds, o.rounds);
    registerGameScenes(scene);
    scene.loadSceneNow(kGameSceneIndex);
    GameController* gc = nullptr;
    for (GameObject* root : scene.roots())
        if (auto* c = root->getComponent<GameController>()) gc = c;
    if (!gc) return false;
    startQuickFight(*gc, o.p1, o.p2, o.difficulty);
    return true;
}

void buildWindowedScene(Engine& engine, const Options& o) {
    if (o.fight) {
        if (buildWindowedFight(engine, o)) return;
    } else if (!loadGameSceneConfig(engine).characters.empty()) {
        // The start-up scene: the splash, then the game scene with its intro and menus.
        registerGameScenes(engine.scene());
        engine.scene().loadSceneNow(kStartupSceneIndex);
        return;
    }
#ifdef VK_HAVE_FRONTEND
    engine.log().line("no fighters to load: showing the demo scene");
    sdl::buildDemoScene(engine);
#endif
}

#ifdef VK_HAVE_FRONTEND
// The main loop: events, one engine frame (which renders through the
// front end's hook), sound volumes, swap, then sleep to the target frame rate.
// With --frames the clock is the fixed 1/60 s step, so a capture is the same
// picture on every run whatever the machine's speed.
int windowedLoop(Engine& engine, sdl::Frontend& fe, const Options& o) {
    using Clock = std::chrono::steady_clock;
    const bool fixedStep = o.frames >= 0;
    auto last = Clock::now();
    auto next = last;
    bool shot = false;
    for (int i = 0; !fixedStep || i < o.frames; ++i) {
        if (!fe.pumpEvents()) break;
        auto now = Clock::now();
        float dt = fixedStep ? 1.f / 60.f : std::chrono::duration<float>(now - last).count();
        last = now;
        engine.frame(dt);
        engine.audio().update();
        if (!o.screenshot.empty() && fixedStep && i == o.frames - 1) {
            std::string why;
            if (!fe.saveScreenshot(o.screenshot, why)) {
                std::fprintf(stderr, "vornakeltrix: cannot save %s: %s\n", o.screenshot.c_str(), why.c_str());
                return 1;
            }
            shot = true;
        }
        fe.swap();
        int fps = engine.rendering().targetFrameRate();
        if (!fixedStep && fps > 0) {
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            auto after = Clock::now();
            if (next < after) next = after;  // late: do not try to catch up
            std::this_thread::sleep_until(next);
        }
    }
    if (!o.screenshot.empty() && !shot) {
        // Quit before the last frame (or no --frames): draw the state again and keep that.
        fe.render(engine);
        std::string why;
        if (!fe.saveScreenshot(o.screenshot, why)) {
            std::fprintf(stderr, "vornakeltrix: cannot save %s: %s\n", o.screenshot.c_str(), why.c_str());
            return 1;
        }
    }
    return 0;
}
#endif

int runWindowed(const Options& o) {
#ifndef VK_HAVE_FRONTEND
    std::fprintf(stderr, "vornakeltrix: this build has no window; running headless\n");
    return headlessFallback(o);
#else
    std::string why;
    {
        auto engine = makeEngine(o);
        sdl::Frontend fe(*engine);
        if (fe.open(sdl::FrontendOptions{}, why)) {
            // SDL draws offscreen by itself when there is no display: good for
            // a screenshot, but nobody would see (or be able to quit) a game.
            if (!fe.invisible() || !o.screenshot.empty()) {
                buildWindowedScene(*engine, o);
                return windowedLoop(*engine, fe, o);
            }
            why = "SDL found only its " + fe.videoDriver() + " driver";
        }
    }
    std::fprintf(stderr, "vornakeltrix: no display (%s); running headless\n", why.c_str());
    return headlessFallback(o);
#endif
}

}  // namespace vk::app
