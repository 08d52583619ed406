// Replays from the command line and in the window:
//   --headless --replay FILE --verify  the replay re-simulated without a
//       window, its outcome printed; the exit status says whether every
//       checkpoint matched (0), the fight went another way (3), or the file
//       could not be played (1, with its message);
//   --replay FILE  the viewer in a window (with --frames N and --screenshot,
//       a picture of the viewer after N frames, also offscreen);
// and the viewer the replay list opens (watchReplayInWindow): its own
// engine in the game's window, which comes back to the menus afterwards.
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/options.h"
#include "app/windowed.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "replay/replay_file.h"
#include "replay/replay_player.h"
#include "replay/replay_verify.h"
#include "replay/replay_viewer.h"

#ifdef VK_HAVE_FRONTEND
#include "engine/sdl/frontend.h"
#endif

namespace vk::app {

int runVerifyReplay(const Options& o) {
    const VerifyResult r = verifyReplay(o.replay, resolveContentDir(), [](const std::string& line) {
        std::printf("%s\n", line.c_str());
    });
    std::fflush(stdout);
    if (r.status == VerifyResult::Unreadable) std::fprintf(stderr, "vornakeltrix: %s\n", r.problem.c_str());
    return static_cast<int>(r.status);
}

#ifdef VK_HAVE_FRONTEND
namespace {

// Runs the viewer until it is left, the window closes or `frames` (when
// not negative) have passed; 1 = left, 0 = window closed.
int viewerLoop(sdl::Frontend& fe, ReplayViewer& v, bool fixedStep, int frames, const std::string& screenshot) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now(), next = last;
    for (int i = 0; frames < 0 || i < frames; ++i) {
        if (!fe.pumpEvents()) return 0;
        const auto now = Clock::now();
        const float dt = fixedStep ? 1.f / 60.f : std::chrono::duration<float>(now - last).count();
        last = now;
        if (!v.realFrame(dt)) return 1;
        if (!screenshot.empty() && frames >= 0 && i == frames - 1) {
            if (fe.invisible()) fe.render(fe.engine());
            std::string why;
            if (!fe.saveScreenshot(screenshot, why)) std::fprintf(stderr, "vornakeltrix: %s\n", why.c_str());
        }
        fe.swap();
        if (!fixedStep) {
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
            const auto after = Clock::now();
            if (next < after) next = after;
            std::this_thread::sleep_until(next);
        }
    }
    return 1;
}

}  // namespace

bool watchReplayInWindow(sdl::Frontend& fe, const std::string& path, Log& log, bool fixedStep, std::string* problem) {
    ReplayFile file;
    std::string why;
    if (!loadReplay(path, file, why)) {
        log.line("cannot watch the replay: " + why);
        if (problem) *problem = why;
        return true;
    }
    Engine& game = fe.engine();
    auto engine = ReplayPlayer::makeEngine(game.config().contentDir, file.header);
    fe.attach(*engine);
    int result = 1;
    {
        ReplayViewer v(*engine, std::move(file), &fe);
        if (v.open(why)) {
            result = viewerLoop(fe, v, fixedStep, -1, {});
        } else {
            log.line("cannot watch the replay: " + why);
            if (problem) *problem = why;
        }
    }
    fe.attach(game);
    return result != 0;
}

int runReplayWindow(const Options& o) {
    ReplayFile file;
    std::string why;
    if (!loadReplay(o.replay, file, why)) {
        std::fprintf(stderr, "vornakeltrix: cannot play the replay: %s\n", why.c_str());
        return 1;
    }
    auto engine = ReplayPlayer::makeEngine(resolveContentDir(), file.header);
    sdl::Frontend fe(*engine);
    sdl::FrontendOptions fo;
    fo.offscreenOk = !o.screenshot.empty();
    if (!fe.open(fo, why)) {
        std::fprintf(stderr, "vornakeltrix: no display (%s); checking the replay without a window instead\n", why.c_str());
        return runVerifyReplay(o);
    }
    ReplayViewer v(*engine, std::move(file), &fe);
    if (!v.open(why)) {
        std::fprintf(stderr, "vornakeltrix: cannot play the replay: %s\n", why.c_str());
        return 1;
    }
    viewerLoop(fe, v, o.frames >= 0 || fe.invisible(), o.frames, o.screenshot);
    return 0;
}
#else
int runReplayWindow(const Options& o) {
    std::fprintf(stderr, "vornakeltrix: this build has no window; checking the replay instead\n");
    return runVerifyReplay(o);
}
#endif

}  // namespace vk::app
