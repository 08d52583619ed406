// Frame time of the windowed front end at 1280x720 during a fight: one
// engine frame (game, then 3D and UI drawing) plus the wait for the GPU.
// Run under a virtual display (xvfb-run) or with no DISPLAY at all (SDL's
// offscreen driver); llvmpipe is the software rasteriser measured.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/windowed.h"
#include "engine/sdl/demo_scene.h"
#include "engine/sdl/frontend.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace {

// range(0): quality level; range(1): 1 the fight scene, 0 an empty scene
// (camera only: the fixed cost of clearing, swapping and the display).
void BM_FightFrame(benchmark::State& state) {
    vk::EngineConfig cfg;
    cfg.seed = 5;
    cfg.contentDir = VK_SOURCE_DIR "/data";
    cfg.logToStderr = false;
    vk::Engine engine(cfg);
    vk::sdl::Frontend fe(engine);
    vk::sdl::FrontendOptions o;
    o.sound = false;
    std::string why;
    if (!fe.open(o, why)) {
        state.SkipWithError(("no display: " + why).c_str());
        return;
    }
    if (state.range(1)) {
        // The fight a windowed run starts (fighter 1 stands still: no player).
        vk::app::Options o;
        o.fight = true;
        if (!vk::app::buildWindowedFight(engine, o)) vk::sdl::buildDemoScene(engine);
    } else
        engine.scene().createObject("Camera")->addComponent<vk::Camera>();
    engine.runFrames(120);  // into the round: targets made, glyphs cached
    // After the fight camera's start, which applies the saved quality.
    engine.rendering().setQualityLevel(static_cast<int>(state.range(0)));
    engine.runFrames(2);
    glFinish();
    std::vector<double> ms;
    // CPU time of every thread (the rasteriser's too): what a frame costs
    // whatever else the machine is doing, where wall time swings with load.
    auto processCpu = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    };
    const double cpu0 = processCpu();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        engine.frame(1.f / 60.f);
        glFinish();
        fe.swap();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        fe.pumpEvents();
    }
    // VK_BENCH_SHOTS=<folder>: keep the last frame of each run to compare the levels by eye.
    if (const char* dir = std::getenv("VK_BENCH_SHOTS"); dir && *dir) {
        engine.frame(1.f / 60.f);
        std::string file = std::string(dir) + "/quality" + std::to_string(state.range(0)) +
                           (state.range(1) ? "" : "_empty") + ".png";
        if (!fe.saveScreenshot(file, why)) std::fprintf(stderr, "%s: %s\n", file.c_str(), why.c_str());
    }
    const double cpuPerFrame = ms.empty() ? 0.0 : (processCpu() - cpu0) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    auto pct = [&](double p) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(p * ms.size()))]; };
    state.counters["median_ms"] = pct(0.5);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["fps_median"] = pct(0.5) > 0 ? 1000.0 / pct(0.5) : 0.0;
    state.counters["all_threads_cpu_ms"] = cpuPerFrame;
}
BENCHMARK(BM_FightFrame)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1}})->Args({3, 0})->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
