// The windowed run: the SDL front end around the engine loop. Without a
// display it says so in one line and plays headless instead.
#include "app/windowed.h"

#include "app/local_registry.h"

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
#include "flow/training/training_screens.h"
#include "match/game_controller.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "replay/replay_desk.h"
#include "replay/replay_units.h"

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

// --fight: straight into a fight of fighter o.p1 (the player: keyboard or
// the first pad) against o.p2 (the computer), through the flow's own
// operations, so that the result screens lead on as in any fight. False,
// with the reason in `why`, when the content does not make that fight (the
// caller then shows the demo scene).
bool buildWindowedFight(Engine& engine, const Options& o, std::string* why) {
    Scene& scene = engine.scene();
    const GameSceneConfig config = loadGameSceneConfig(engine);
    registerGameScenes(scene);
    if (std::string problem = fightProblem(scene, config, o.p1, o.p2); !problem.empty()) {
        if (why) *why = problem;
        return false;
    }
    if (!o.training) engine.prefs().setInt(keys::TotalRounds, o.rounds);
    scene.loadSceneNow(kGameSceneIndex);
    GameController* gc = findGameController(scene);
    if (!gc) {
        if (why) *why = "the game scene has no GameController";
        return false;
    }
    if (o.training)
        startQuickTraining(*gc, o.p1, o.p2);
    else
        startQuickFight(*gc, o.p1, o.p2, o.difficulty);
    return true;
}

void buildWindowedScene(Engine& engine, const Options& o) {
    if (o.linkHost || o.linkDevice) return buildLinkScene(engine, o);
    std::string why;
    if (o.fight || o.training) {
        if (buildWindowedFight(engine, o, &why)) return;
    } else if (!loadGameSceneConfig(engine).characters.empty()) {
        // The start-up scene: the splash, then the game scene with its intro and menus.
        registerGameScenes(engine.scene());
        engine.scene().loadSceneNow(kStartupSceneIndex);
        return;
    } else {
        why = "no fighters to load (the roster is missing, empty or invalid)";
    }
#ifdef VK_HAVE_FRONTEND
    engine.log().line("no fight: " + why + "; showing the demo scene");
    sdl::buildDemoScene(engine);
#endif
}

#ifdef VK_HAVE_FRONTEND
namespace {
// The controller of a fight whose match is decided: its last round is over
// and no next round is on its way. Null while there is no fight (the menus).
GameController* decidedFight(Engine& engine) {
    GameController* gc = findGameController(engine.scene());
    return gc && gc->fightDecided() ? gc : nullptr;
}
}  // namespace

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
    // A screenshot without --frames is of the fight's end (of the first frame
    // when no fight was asked for): nothing else would end a run in a window
    // nobody can close.
    const bool untilFightEnds = o.frames < 0 && !o.screenshot.empty();
    auto last = Clock::now();
    auto next = last;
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
    double carried = 0.0;  // real time not yet handed to the engine
    for (int i = 0; o.frames < 0 || i < o.frames; ++i) {
        if (!fe.pumpEvents()) break;
        auto now = Clock::now();
        float dt = 1.f / 60.f;
        if (!fixedStep) {
            // Whole tenths of a millisecond, the rest carried to the next
            // frame: the same time in the end, and a replay keeps such a
            // frame in a byte.
            carried += std::chrono::duration<double>(now - last).count();
            const auto units = static_cast<int64_t>(carried * kReplayUnitsPerSecond);
            dt = replaySecondsOf(units);
            carried -= static_cast<double>(units) / kReplayUnitsPerSecond;
        }
        last = now;
        engine.frame(dt);
        // The replay list asked to watch a replay: the window shows it, then
        // comes back to the menus as they were.
        if (std::string& asked = ReplayDesk::of(engine).watchRequest; !asked.empty()) {
            const std::string path = std::exchange(asked, std::string());
            std::string problem;
            if (!watchReplayInWindow(fe, path, engine.log(), fixedStep, &problem)) break;
            ReplayDesk::of(engine).watchEnded = problem;
            last = next = Clock::now();
        }
        GameController* decided = untilFightEnds && o.fight ? decidedFight(engine) : nullptr;
        if (decided)
            engine.log().line("Fight over: wins " + std::to_string(decided->player1Wins) + " - " +
                              std::to_string(decided->player2Wins) + "; the picture is of its end");
        const bool lastFrame = (o.frames >= 0 && i == o.frames - 1) || (untilFightEnds && (!o.fight || decided));
        if (lastFrame && !o.screenshot.empty()) {
            shot = true;
            if (!shoot()) {
                status = 1;
                break;
            }
        }
        if (lastFrame && untilFightEnds) break;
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
    if (!o.replay.empty()) return runReplayWindow(o);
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
            // The menus lead online (a link run's screens do not): the
            // game's own registry, unless another is set.
            auto localRegistry = o.linkHost || o.linkDevice ? nullptr : startLocalRegistry(*engine, o);
            buildWindowedScene(*engine, o);
            return windowedLoop(*engine, fe, o);
        }
        engine->log().line("no display (" + why + "); running headless");
    }
    return headlessFallback(o);
#endif
}

}  // namespace vk::app
