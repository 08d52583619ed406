// Replays: how fast a recorded fight is verified (re-simulated headless,
// every checkpoint compared) against the real time it lasted, and what the
// recorder costs a frame (its frame start and the fighters' axis reads
// going through it; a checkpoint every 60 frames, amortised).
//   BM_VerifyReplay      a three-round fight of the corpus, set-up included;
//                        counter x_real_time = seconds of fight per second
//   BM_RecorderPerFrame  the recorder's own work in one frame of a running
//                        two-player fight (20 axis reads: both fighters'
//                        ten axes), values changing now and then
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "flow/game_scene.h"
#include "match/game_controller.h"
#include "match/match_helpers.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "replay/replay_desk.h"
#include "replay/replay_recorder.h"
#include "replay/replay_verify.h"

namespace {

using namespace vk;

const std::string kSource = VK_SOURCE_DIR;

void BM_VerifyReplay(benchmark::State& state) {
    const std::string file = kSource + "/tests/replays/corpus/arcade_hard_three_rounds.vkr";
    double fight = 0.0;
    for (auto _ : state) {
        const VerifyResult r = verifyReplay(file, kSource + "/data");
        if (r.status != VerifyResult::Matched) state.SkipWithError(r.problem.c_str());
        fight += r.seconds;
        benchmark::DoNotOptimize(r.finalHash);
    }
    state.counters["x_real_time"] = benchmark::Counter(fight, benchmark::Counter::kIsRate);
    state.counters["fight_s"] = fight / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VerifyReplay)->Unit(benchmark::kMillisecond);

void BM_RecorderPerFrame(benchmark::State& state) {
    EngineConfig cfg;
    cfg.contentDir = kSource + "/data";
    cfg.logToStderr = false;
    Engine e(cfg);
    e.prefs().setInt("GameMode", 7);
    ReplayRecorder& rec = ReplayDesk::of(e).recorder();
    registerGameScenes(e.scene());
    e.scene().loadSceneNow(kGameSceneIndex);
    GameController* gc = nullptr;
    for (GameObject* r : e.scene().roots())
        if (auto* c = r->getComponent<GameController>()) gc = c;
    gc->skipIntroVideo();
    show(gc->startScreen, false);
    gc->gamePlaySelection(2);
    gc->player1Selected(0);
    gc->player2Selected(1);
    gc->startGame2Player();
    e.runFrames(5 * 60 + 10, 1.f / 60.f);
    if (!rec.recording()) {
        state.SkipWithError("no fight recording");
        return;
    }
    static const char* const kBase[] = {"Horizontal", "Vertical", "HighPunch", "LowPunch", "LowKick",
                                        "HighKick",   "SuperCharge", "Block",  "Taunt",    "Power"};
    std::vector<std::string> names;
    for (const char* b : kBase) {
        names.push_back(b);
        names.push_back(std::string(b) + "2");
    }
    int frame = 0;
    for (auto _ : state) {
        rec.frameBegins();
        ++frame;
        for (size_t i = 0; i < names.size(); ++i) {
            // A press now and then, as players make them.
            const float v = (frame / 20 + static_cast<int>(i)) % 7 == 0 ? 1.f : 0.f;
            benchmark::DoNotOptimize(rec.read(names[i], {v, 0.f}));
        }
    }
    // A recording stops at two hours of fight: every measured frame must
    // have been recorded.
    if (!rec.recording()) state.SkipWithError("the recording ended during the measurement");
    state.counters["frames"] = frame;
}
// 200,000 frames: under an hour of fight, inside one recording.
BENCHMARK(BM_RecorderPerFrame)->Iterations(200000);

}  // namespace

BENCHMARK_MAIN();
