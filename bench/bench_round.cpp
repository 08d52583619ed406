// Whole rounds of a fight simulated headless: both fighters on their
// brains at difficulty 4 (a decision every 0.02 s), 60 frames per second of
// game time. BM_WholeRound keeps both fighters alive so every round runs
// the full clock (99 ticks); BM_WholeRoundPlayers runs the same round with
// both fighters on their players' input stage (nobody presses anything: the
// named axes are read every step). BM_ThousandRounds
// plays 1,000 consecutive ordinary rounds in one scene, as the flow would
// between rounds, and reports the resident memory after the first 10 and
// after all of them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "fighter/fighter_controller.h"
#include "fighter/fighter_template.h"
#include "match/fight_scene.h"
#include "match/fight_templates.h"
#include "match/game_controller.h"
#include "match/stage_template.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/scene.h"


namespace {

using namespace vk;

constexpr float kFrame = 1.f / 60.f;

long residentKiB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class Rig {
public:
    explicit Rig(uint64_t seed) : engine_(config(seed)) {
        Scene& s = engine_.scene();
        std::vector<std::string> fighters;
        registerFightTemplates(s, engine_.config().contentDir);
        fighters = loadRoster(engine_.config().contentDir, engine_.log());
        registerStageTemplates(s);
        if (fighters.size() < 2) return;
        FightScene fs = buildFightScene(s, {fighters, loadStageList(engine_)});
        gc_ = fs.controller;
        gc_->selectedPlayer = 0;
        gc_->currentStage = 1;
        gc_->selectedStage = 1;
        gc_->difficulty = 4;
        gc_->gameObject()->setActive(true);
        engine_.frame(kFrame);  // the controller builds round 1
        prepare();
    }
    bool ok() const { return gc_ != nullptr && gc_->player1FighterController; }
    Engine& engine() { return engine_; }

    // Both fighters on their brains; with `endless` neither can be knocked
    // out. (The looks cost nothing here: their meshes are skinned by the
    // front end's shaders, and never built when nothing draws.)
    void prepare() {
        for (auto* f : {gc_->player1FighterController.get(), gc_->player2FighterController.get()}) {
            if (!f) continue;
            f->isPlayer = players;
            f->periodBrainSlowness = 0.02f;
            if (endless) f->health = 1e9f;
        }
    }
    // Frames until the round ends (bounded); returns the frames run.
    int playRound() {
        int n = 0;
        while (!gc_->gameOver && n < 60 * 600) {
            engine_.frame(kFrame);
            ++n;
        }
        return n;
    }
    // What the flow does between rounds; the wins and marks start over so
    // the rounds never turn into a decided fight.
    void nextRound() {
        Scene& s = engine_.scene();
        for (auto* f : {gc_->player1FighterController.get(), gc_->player2FighterController.get()})
            if (f)
                for (auto& b : f->mainPowerBallTemp)
                    if (b) s.destroy(b.get());
        for (auto* row : {gc_->victoryPlayer1Scroll.get(), gc_->victoryPlayer2Scroll.get()})
            for (GameObject* mark : row->children()) s.destroy(mark);
        s.destroy(gc_->player1.get());
        s.destroy(gc_->player2.get());
        gc_->cancelInvoke();
        gc_->gameObject()->setActive(false);
        gc_->gameOver = false;
        gc_->player1Wins = gc_->player2Wins = 0;
        gc_->currentRound = 1;
        gc_->setUpRound();
        gc_->gameObject()->setActive(true);
        engine_.frame(kFrame);
        prepare();
    }
    bool endless = false;
    bool players = false;  // both fighters read their players' axes instead of a brain

private:
    static EngineConfig config(uint64_t seed) {
        EngineConfig c;
        c.seed = seed;
        c.contentDir = std::string(VK_SOURCE_DIR) + "/data";
        c.logToStderr = false;
        return c;
    }
    Engine engine_;
    GameController* gc_ = nullptr;
};

void wholeRound(benchmark::State& state, bool players) {
    Rig rig(11);
    if (!rig.ok()) {
        state.SkipWithError("no fighter templates");
        return;
    }
    rig.endless = true;
    rig.players = players;
    rig.prepare();
    long frames = 0;
    double gameSeconds = 0.0;
    for (auto _ : state) {
        const double t0 = rig.engine().time().time();
        frames += rig.playRound();
        gameSeconds += rig.engine().time().time() - t0;
        state.PauseTiming();
        rig.nextRound();
        state.ResumeTiming();
    }
    state.counters["frames_per_round"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["game_s_per_round"] = gameSeconds / static_cast<double>(state.iterations());
    // Real seconds a player would spend on these frames, per second of CPU.
    state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(frames) * kFrame, benchmark::Counter::kIsRate);
    // Seconds of round clock (game time) per second of CPU.
    state.counters["x_round_clock"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}
void BM_WholeRound(benchmark::State& state) { wholeRound(state, false); }
void BM_WholeRoundPlayers(benchmark::State& state) { wholeRound(state, true); }
BENCHMARK(BM_WholeRound)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WholeRoundPlayers)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ThousandRounds(benchmark::State& state) {
    for (auto _ : state) {
        Rig rig(5);
        if (!rig.ok()) {
            state.SkipWithError("no fighter templates");
            return;
        }
        long before = 0;
        size_t objectsBefore = 0;
        double playsPerRound = 0.0;
        for (int r = 0; r < 1000; ++r) {
            rig.playRound();
            rig.nextRound();
            // The audio facility keeps every play by name for tests; that
            // list is emptied here so the figure is the fight's own.
            playsPerRound += static_cast<double>(rig.engine().audio().playLog().size()) / 1000.0;
            rig.engine().audio().clearCounts();
            if (r == 9) {
                before = residentKiB();
                objectsBefore = rig.engine().scene().liveObjectCount();
            }
        }
        state.counters["rss_kib_after_10"] = static_cast<double>(before);
        state.counters["rss_kib_after_1000"] = static_cast<double>(residentKiB());
        state.counters["objects_after_10"] = static_cast<double>(objectsBefore);
        state.counters["objects_after_1000"] = static_cast<double>(rig.engine().scene().liveObjectCount());
        state.counters["sound_plays_per_round"] = playsPerRound;
    }
}
BENCHMARK(BM_ThousandRounds)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
