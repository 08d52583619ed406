// Frame time of the windowed front end at 1280x720 during a fight: one
// engine frame (game, then 3D and UI drawing) plus the wait for the GPU.
// Run under a virtual display (xvfb-run) or with no DISPLAY at all (SDL's
// offscreen driver); llvmpipe is the software rasteriser measured.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/sdl/demo_scene.h"
#include "engine/sdl/frontend.h"
#include "platform/engine.h"
#include "platform/rendering.h"

namespace {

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
    vk::sdl::buildDemoScene(engine);
    engine.rendering().setQualityLevel(static_cast<int>(state.range(0)));
    engine.runFrames(30);  // warm up: targets made, glyphs cached
    glFinish();
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        engine.frame(1.f / 60.f);
        glFinish();
        fe.swap();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        fe.pumpEvents();
    }
    std::sort(ms.begin(), ms.end());
    auto pct = [&](double p) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(p * ms.size()))]; };
    state.counters["median_ms"] = pct(0.5);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["fps_median"] = pct(0.5) > 0 ? 1000.0 / pct(0.5) : 0.0;
}
BENCHMARK(BM_FightFrame)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
