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
#include "fighter/fighter_template.h"
#include "match/demo_pad.h"
#include "match/exhibition_driver.h"
#include "match/fight_templates.h"
#include "match/stage_template.h"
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

// Until the menus exist every windowed run goes straight into a fight:
// fighter 1 for the player (keyboard or the first pad), fighter 2 for the
// computer. False when there are no fighters to show (then the caller shows
// the demo scene).
bool buildWindowedFight(Engine& engine, const Options& o) {
    Scene& scene = engine.scene();
    registerFightTemplates(scene, engine.config().contentDir);
    std::vector<std::string> fighters = loadRoster(engine.config().contentDir, engine.log());
    if (fighters.empty()) return false;
    registerStageTemplates(scene);
    std::vector<std::string> stages = loadStageList(engine);
    ExhibitionDriver* driver = setUpExhibition(scene, fighters, stages, {o.p1, o.p2, o.difficulty, o.rounds});
    if (!driver) return false;
    driver->print = [&engine](const std::string& line) { engine.log().line(line); };
    // The exhibition's stand-in player steps aside: fighter 1 is the player's.
    for (GameObject* root : scene.roots())
        for (DemoPad* pad : root->getComponentsInChildren<DemoPad>(true)) pad->setEnabled(false);
    return true;
}

void buildWindowedScene(Engine& engine, const Options& o) {
    if (buildWindowedFight(engine, o)) return;
#ifdef VK_HAVE_FRONTEND
    engine.log().line("no fighters to load: showing the demo scene");
    sdl::buildDemoScene(engine);
#endif
}

void Rematch::watch(Engine& engine) {
    driver_.reset();
    hint_.reset();
    for (GameObject* root : engine.scene().roots())
        if (auto* d = root->getComponentInChildren<ExhibitionDriver>(true)) {
            driver_ = d->gameObject();
            return;
        }
}

bool Rematch::step(Engine& engine, const Options& o) {
    GameObject* holder = driver_.get();
    auto* driver = holder ? holder->getComponent<ExhibitionDriver>() : nullptr;
    if (!driver || !driver->finished()) return false;
    if (!hint_) {
        if (GameObject* canvas = engine.scene().findWithTag("Canvas")) {
            GameObject* h = engine.scene().createObject("RematchHint", canvas);
            auto* t = h->addComponent<Text>();
            t->text = "Press Enter to fight again, Esc to quit";
            t->fontSize = 30.f;
            t->raycastTarget = false;
            t->rect.anchorMin = t->rect.anchorMax = {0.5f, 0.82f};
            t->rect.offsetMin = {-360.f, -22.f};
            t->rect.offsetMax = {360.f, 22.f};
            hint_ = h;
        }
    }
    if (!engine.input().getButtonDown("Submit")) return false;
    engine.scene().clear();
    engine.time().setTimeScale(1.f);  // the last hit's slow motion must not carry over
    buildWindowedScene(engine, o);
    watch(engine);
    return true;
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
    Rematch rematch;
    rematch.watch(engine);
    for (int i = 0; !fixedStep || i < o.frames; ++i) {
        if (!fe.pumpEvents()) break;
        auto now = Clock::now();
        float dt = fixedStep ? 1.f / 60.f : std::chrono::duration<float>(now - last).count();
        last = now;
        engine.frame(dt);
        engine.audio().update();
        if (rematch.step(engine, o)) continue;  // a fresh fight: its first frame comes next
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
