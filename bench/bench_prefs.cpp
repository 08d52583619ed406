// The cost of reading a preference from the file store: the fighters read
// "GameMode" every frame, so a read must stay far below a frame's budget.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/sqlite_prefs.h"
#include "platform/log.h"

namespace {

void BM_PrefsReadInt(benchmark::State& state) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vk-bench-prefs-XXXXXX").string();
    const std::filesystem::path dir = ::mkdtemp(tmpl.data());
    vk::Log log;
    log.setEcho(false);
    {
        auto store = vk::SqlitePreferenceStore::open((dir / "prefs.db").string(), log);
        // About as many keys as a player's store holds after a few fights.
        for (int i = 0; i < 14; ++i) {
            const std::string f = "Fighter" + std::to_string(i);
            store->setInt(f + "Power", 4 * i);
            store->setFloat(f + "Speed", 1.f);
            store->setInt(f + "Level", 1);
        }
        store->setInt("GameMode", 2);
        for (auto _ : state) benchmark::DoNotOptimize(store->getInt("GameMode", 0));
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_PrefsReadInt)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
