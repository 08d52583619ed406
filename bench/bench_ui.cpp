// What the front end and the pointer pay per frame on a busy menu: the draw
// order walk and a hit test, over 8 panels of 24 labelled buttons.
#include <benchmark/benchmark.h>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace {

// Builds 8 × (1 + 24 + 24) = 392 objects: a panel, its buttons and one label under each button.
// Both benchmarks call it once before their timed loop, so creating the scene is never part of the
// figure.
void buildMenu(vk::Engine& e) {
    for (int p = 0; p < 8; ++p) {
        auto* panel = e.scene().createObject("Panel" + std::to_string(p));
        panel->setTag(vk::Ui::kPanelTag);
        auto* bg = panel->addComponent<vk::Image>();
        bg->rect.anchorMin = {0.f, 0.f};
        bg->rect.anchorMax = {1.f, 1.f};
        bg->rect.offsetMin = bg->rect.offsetMax = {0.f, 0.f};
        for (int i = 0; i < 24; ++i) {
            auto* b = e.scene().createObject("Button", panel)->addComponent<vk::Button>();
            // Both anchors get the same point, laid out as 8 columns by 3 rows. For i = 10 the
            // column is 10 % 8 = 2 and the row 10 / 8 = 1, giving {0.3, 0.4}.
            b->rect.anchorMin = b->rect.anchorMax = {0.1f + 0.1f * static_cast<float>(i % 8), 0.2f + 0.2f * static_cast<float>(i / 8)};
            auto* label = e.scene().createObject("Label", b->gameObject())->addComponent<vk::Text>();
            label->text = "Choice";
            label->rect.anchorMin = {0.f, 0.f};
            label->rect.anchorMax = {1.f, 1.f};
        }
    }
}

void BM_UiDrawOrder(benchmark::State& state) {
    vk::EngineConfig c;
    c.logToStderr = false;
    vk::Engine e(c);
    buildMenu(e);
    // The menu does not change between passes, and DoNotOptimize keeps the unused result from
    // being dropped.
    for (auto _ : state) benchmark::DoNotOptimize(e.ui().drawOrder());
}
BENCHMARK(BM_UiDrawOrder);

void BM_UiHitTest(benchmark::State& state) {
    vk::EngineConfig c;
    c.logToStderr = false;
    vk::Engine e(c);
    buildMenu(e);
    for (auto _ : state) benchmark::DoNotOptimize(e.ui().hitTest({512.f, 288.f}));
}
BENCHMARK(BM_UiHitTest);

}  // namespace

BENCHMARK_MAIN();
