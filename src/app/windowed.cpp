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
#include "match/stage_template.h"
#include "platform/scene.h"

namespace vk::app {

namespace {
// Without a display the fight plays out headless (the exhibition: fighter 1
// on the demo pad).
int headlessFallback(const Options& o) {
    Options h = o;
    h.headless = true;
    if (o.linkHost || o.linkDevice) return runLink(h);
    return runExhibition(h);
}

}  // namespace

// Until the menus exist every windowed run goes straight into a fight:
// fighter 1 for the player (keyboard or the first pad), fighter 2 for the
// computer. False, with the reason in `why`, when the content does not make
// that fight (then the caller shows the demo scene).
bool buildWindowedFight(Engine& engine, const Options& o, std::string* why) {
    Scene& scene = engine.scene();
    const std::vector<std::string> fighters = registerFighterTemplates(scene, engine.config().contentDir);
    if (fighters.empty()) {
        if (why) *why = "no fighters to load (the roster is missing, empty or invalid)";
        return false;
    }
    const std::vector<std::string> stages = registerStageTemplates(scene);
    ExhibitionDriver* driver = setUpExhibition(scene, fighters, stages, {o.p1, o.p2, o.difficulty, o.rounds}, why);
    if (!driver) return false;
    driver->print = [&engine](const std::string& line) { engine.log().line(line); };
    // The exhibition's stand-in player steps aside: fighter 1 is the player's.
    for (GameObject* root : scene.roots())
        for (DemoPad* pad : root->getComponentsInChildren<DemoPad>(true)) pad->setEnabled(false);
    return true;
}

void buildWindowedScene(Engine& engine, const Options& o) {
    if (o.linkHost || o.linkDevice) return buildLinkScene(engine, o);
    std::string why;
    if (buildWindowedFight(engine, o, &why)) return;
#ifdef VK_HAVE_FRONTEND
    engine.log().line("no fight: " + why + "; showing the demo scene");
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

bool Rematch::over() const {
    GameObject* holder = driver_.get();
    auto* driver = holder ? holder->getComponent<ExhibitionDriver>() : nullptr;
    return driver && driver->finished();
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
// The main loop: events, one engine frame (which plays sound and renders
// through the front end's hooks), swap, then sleep to the target frame rate.
// With --frames (or a window nobody sees) the clock is the fixed 1/60 s step,
// so a capture is the same picture on every run whatever the machine's speed.
// A window nobody sees draws only the frame it saves: the pictures depend on
// the state alone, and a whole fight then takes seconds instead of minutes.
int windowedLoop(Engine& engine, sdl::Frontend& fe, const Options& o) {
    using Clock = std::chrono::steady_clock;
    const bool unseen = fe.invisible();
    const bool fixedStep = o.frames >= 0 || unseen;
    // A screenshot without --frames is of the fight's end: nothing else would
    // end a run in a window nobody can close.
    const bool untilFightEnds = o.frames < 0 && !o.screenshot.empty();
    auto last = Clock::now();
    auto next = last;
    Rematch rematch;
    rematch.watch(engine);
    if (unseen) engine.rendering().setRenderer(nullptr);
    auto shoot = [&]() {
        if (unseen) fe.render(engine);
        std::string why;
        if (fe.saveScreenshot(o.screenshot, why)) return true;
        std::fprintf(stderr, "vornakeltrix: cannot save %s: %s\n", o.screenshot.c_str(), why.c_str());
        return false;
    };
    int status = 0;
    bool shot = false;
    for (int i = 0; o.frames < 0 || i < o.frames; ++i) {
        if (!fe.pumpEvents()) break;
        auto now = Clock::now();
        float dt = fixedStep ? 1.f / 60.f : std::chrono::duration<float>(now - last).count();
        last = now;
        engine.frame(dt);
        const bool lastFrame = (o.frames >= 0 && i == o.frames - 1) ||
                               (untilFightEnds && (rematch.over() || !rematch.watching()));
        if (lastFrame && !o.screenshot.empty()) {
            shot = true;
            if (!shoot()) {
                status = 1;
                break;
            }
        }
        if (lastFrame && untilFightEnds) break;
        if (rematch.step(engine, o)) continue;  // a fresh fight: its first frame comes next
        if (unseen) continue;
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
        // Closed before the last frame: draw the state again and keep that.
        if (!unseen) fe.render(engine);
        if (!shoot()) status = 1;
    }
    if (unseen) engine.rendering().setRenderer(&fe);
    return status;
}
#endif

int runWindowed(const Options& o) {
#ifndef VK_HAVE_FRONTEND
    std::fprintf(stderr, "vornakeltrix: this build has no window; running headless\n");
    return headlessFallback(o);
#else
    {
        auto engine = makeEngine(o);
        sdl::Frontend fe(*engine);
        // SDL draws offscreen by itself when there is no display: good for
        // a screenshot, but nobody would see (or be able to quit) a game.
        sdl::FrontendOptions fo;
        fo.offscreenOk = !o.screenshot.empty();
        std::string why;
        if (fe.open(fo, why)) {
            buildWindowedScene(*engine, o);
            return windowedLoop(*engine, fe, o);
        }
        engine->log().line("no display (" + why + "); running headless");
    }
    return headlessFallback(o);
#endif
}

}  // namespace vk::app
