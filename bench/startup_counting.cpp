// The loading screen's counting frame: the twenty shipped packs read, unscrambled and split.
#include <benchmark/benchmark.h>

#include "common/common.h"
#include "screens/loading_scene.h"

namespace {

void BM_CountShippedPacks(benchmark::State& state) {
    for (auto _ : state) {
        LoadingScene::countLevels();
    }
    int total = 0;
    for (int entry = 0; entry < Common::kCountEntries; ++entry) {
        total += Common::getInstance()->getLevelCount(entry);
    }
    state.counters["levels"] = total;
}
BENCHMARK(BM_CountShippedPacks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
