// The loading screen's counting frame: the twenty packs read, unscrambled and split.
// Counts the shipped packs; `bench_startup_counting DIR` counts the packs under DIR instead.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/common.h"
#include "engine/files.h"
#include "screens/loading_scene.h"

namespace {

void BM_CountPacks(benchmark::State& state) {
    for (auto _ : state) {
        LoadingScene::countLevels();
    }
    int total = 0;
    for (int entry = 0; entry < Common::kCountEntries; ++entry) {
        total += Common::getInstance()->getLevelCount(entry);
    }
    // 10 means no pack was found (a missing pack counts 0 in mode 0 and 1 in mode 1).
    state.counters["levels"] = total;
}
BENCHMARK(BM_CountPacks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) {
        engine::Files::instance().setAssetRoots({argv[1]});
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
