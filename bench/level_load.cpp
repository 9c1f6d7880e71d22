// GameOption::loadLevel of the last 14x14 level of a shipped 150-level pack: the whole pack is
// read, unscrambled and split on every load. DOTWEAVE_LEVEL_PACK names another pack to load.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/headless.h"
#include "level/game_option.h"

namespace {

void BM_LoadLevel14x14(benchmark::State& state) {
    engine::HeadlessOptions options;
    options.searchPaths = {"data", "res", "fonts", "sound"};
    engine::startHeadless(options);
    GameOption* option = GameOption::getInstance() ? GameOption::getInstance() : new GameOption();
    const int level = static_cast<int>(state.range(0));
    const char* other = std::getenv("DOTWEAVE_LEVEL_PACK");
    const std::string pack =
        other ? other : (state.range(1) ? "2/levelpack_9.txt" : "1/levelpack_9.txt");
    for (auto _ : state) {
        option->loadLevel(pack, level);
        benchmark::DoNotOptimize(option->getSize());
    }
    if (!option->isValid() || option->getSize() != 14) {
        state.SkipWithError("the shipped 14x14 pack did not load");
    }
    engine::stopHeadless();
}
BENCHMARK(BM_LoadLevel14x14)
    ->Args({149, 0})
    ->Args({149, 1})
    ->ArgNames({"level", "bridge"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
