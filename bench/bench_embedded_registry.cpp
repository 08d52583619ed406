// How long the game's own registry takes to come up: the game starts it
// with the menus, so this time decides whether it may run on the main
// thread or must start beside it. Two cases: a first start (a new
// certificate, a new database seeded with the house fighters) and a later
// one (both already in the data folder).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "registry/embedded_registry.h"

namespace fs = std::filesystem;

namespace {

fs::path benchDir(const char* what) {
    return fs::temp_directory_path() / ("vk_bench_embedded_" + std::string(what) + "_" + std::to_string(::getpid()));
}

void quiet(const std::string&) {}

void BM_EmbeddedRegistryFirstStart(benchmark::State& state) {
    const fs::path dir = benchDir("first");
    vk::registry::EmbeddedRegistry::Options o;
    o.log = quiet;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        state.ResumeTiming();
        std::string error;
        auto r = vk::registry::EmbeddedRegistry::start(dir.string(), o, error);
        if (!r) state.SkipWithError(error.c_str());
        state.PauseTiming();
        r.reset();
        state.ResumeTiming();
    }
    fs::remove_all(dir);
}

void BM_EmbeddedRegistryLaterStart(benchmark::State& state) {
    const fs::path dir = benchDir("later");
    fs::remove_all(dir);
    vk::registry::EmbeddedRegistry::Options o;
    o.log = quiet;
    std::string error;
    if (!vk::registry::EmbeddedRegistry::start(dir.string(), o, error)) state.SkipWithError(error.c_str());
    for (auto _ : state) {
        auto r = vk::registry::EmbeddedRegistry::start(dir.string(), o, error);
        if (!r) state.SkipWithError(error.c_str());
        state.PauseTiming();
        r.reset();
        state.ResumeTiming();
    }
    fs::remove_all(dir);
}

// Stopping happens as the game quits: it must not hold the window up.
void BM_EmbeddedRegistryStop(benchmark::State& state) {
    const fs::path dir = benchDir("stop");
    fs::remove_all(dir);
    vk::registry::EmbeddedRegistry::Options o;
    o.log = quiet;
    for (auto _ : state) {
        state.PauseTiming();
        std::string error;
        auto r = vk::registry::EmbeddedRegistry::start(dir.string(), o, error);
        if (!r) state.SkipWithError(error.c_str());
        state.ResumeTiming();
        r.reset();
    }
    fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_EmbeddedRegistryFirstStart)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_EmbeddedRegistryLaterStart)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_EmbeddedRegistryStop)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
