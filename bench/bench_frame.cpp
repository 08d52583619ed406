// The cost of one engine frame with many behaviours that do nothing: the
// floor every scene pays before any game code runs. BM_FighterAxisReads:
// the named axes both fighters' input stages read every physics step, on
// the shipped bindings, with a key and a pad button held.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"

namespace {

class Idle : public vk::ComponentOf<Idle, vk::Behaviour> {
public:
    static constexpr const char* kTypeName = "Idle";
};

void BM_FrameIdleBehaviours(benchmark::State& state) {
    vk::EngineConfig cfg;
    cfg.logToStderr = false;
    vk::Engine engine(cfg);
    const auto count = static_cast<int>(state.range(0));
    // Spread over a shallow hierarchy, as a scene's objects are.
    vk::GameObject* parent = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 0) parent = engine.scene().createObject("Group" + std::to_string(i));
        engine.scene().createObject("Idle" + std::to_string(i), parent)->addComponent<Idle>();
    }
    engine.frame(1.f / 60.f);  // the starts
    for (auto _ : state) engine.frame(1.f / 60.f);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameIdleBehaviours)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FighterAxisReads(benchmark::State& state) {
    vk::EngineConfig cfg;
    cfg.logToStderr = false;
    cfg.contentDir = VK_SOURCE_DIR "/data";
    vk::Engine engine(cfg);
    vk::Input& in = engine.input();
    in.setKey("d", true);
    in.setPadButton(1, "y", true);
    engine.frame(1.f / 60.f);
    const char* const bases[] = {"Horizontal", "Vertical", "HighPunch", "LowPunch", "LowKick",
                                 "HighKick",   "SuperCharge", "Block",  "Taunt",    "Power"};
    std::vector<std::string> names;
    for (const char* suffix : {"", "2"})
        for (const char* base : bases) names.push_back(std::string(base) + suffix);
    float sum = 0.f;
    for (auto _ : state) {
        for (const std::string& name : names) {
            const vk::AxisReading r = in.fighterAxis(name);
            sum += r.hardware + r.virtualValue;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_FighterAxisReads)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
