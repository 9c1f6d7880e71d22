// The loading screen's counting frame: the twenty packs read, unscrambled and split, and the
// whole frame around it (the main menu built in its place and drawn).
// Counts the shipped packs; `bench_startup_counting DIR` counts the packs under DIR instead.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/common.h"
#include "engine/files.h"
#include "engine/headless.h"
#include "engine/scene_runner.h"
#include "screens/loading_scene.h"

namespace {

std::string gPackRoot;

void reportLevels(benchmark::State& state) {
    int total = 0;
    for (int entry = 0; entry < Common::kCountEntries; ++entry) {
        total += Common::getInstance()->getLevelCount(entry);
    }
    // 10 means no pack was found (a missing pack counts 0 in mode 0 and 1 in mode 1).
    state.counters["levels"] = total;
}

void usePackRoot() {
    if (!gPackRoot.empty()) {
        std::vector<std::string> roots = engine::Files::instance().getAssetRoots();
        roots.insert(roots.begin(), gPackRoot);
        engine::Files::instance().setAssetRoots(roots);
    }
}

void BM_CountPacks(benchmark::State& state) {
    for (auto _ : state) {
        LoadingScene::countLevels();
    }
    reportLevels(state);
}
BENCHMARK(BM_CountPacks)->Unit(benchmark::kMillisecond);

// The first frame of the loading screen as the player gets it, drawn with Mesa's software GL.
void BM_CountingFrame(benchmark::State& state) {
    engine::HeadlessOptions options;
    options.render = true;
    options.searchPaths = {"data", "res", "fonts", "sound"};
    engine::startHeadless(options);
    usePackRoot();
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    for (auto _ : state) {
        state.PauseTiming();
        runner.runWithScene(LoadingScene::createScene());
        state.ResumeTiming();
        runner.runFrame(runner.getFrameInterval());
    }
    reportLevels(state);
    engine::stopHeadless();
}
BENCHMARK(BM_CountingFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) {
        gPackRoot = argv[1];
        engine::Files::instance().setAssetRoots({gPackRoot});
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
