// The windowed run: the SDL front end around the engine loop. Without a
// display it says so in one line and plays headless instead.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/options.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/rendering.h"

#ifdef VK_HAVE_FRONTEND
#include "engine/sdl/demo_scene.h"
#include "engine/sdl/frontend.h"
#endif

namespace vk::app {

namespace {

int headlessFallback(const Options& o) { return runHeadless(o); }

#ifdef VK_HAVE_FRONTEND
// The main loop: events, one engine frame (which renders through the
// front end's hook), sound volumes, swap, then sleep to the target frame rate.
// With --frames the clock is the fixed 1/60 s step, so a capture is the same
// picture on every run whatever the machine's speed.
int loop(Engine& engine, sdl::Frontend& fe, const Options& o) {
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

}  // namespace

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
            sdl::buildDemoScene(*engine);
            return loop(*engine, fe, o);
        }
    }
    std::fprintf(stderr, "vornakeltrix: no display (%s); running headless\n", why.c_str());
    return headlessFallback(o);
#endif
}

}  // namespace vk::app
