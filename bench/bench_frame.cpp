// The cost of one engine frame with many behaviours that do nothing: the
// floor every scene pays before any game code runs.
#include <benchmark/benchmark.h>

#include "platform/behaviour.h"
#include "platform/engine.h"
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

}  // namespace

BENCHMARK_MAIN();
