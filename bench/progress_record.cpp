// Recording a cleared level in a real progress database file, commit included.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "store/data_helper.h"

namespace {

void BM_RecordClearedLevel(benchmark::State& state) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "dotweave-bench-record";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(DOTWEAVE_BINARY_DIR "/assets/Data.db", dir / "stage");
    auto* helper = new SQLiteHelper((dir / "stage").string());
    int level = 0;
    for (auto _ : state) {
        // New levels and replays of stored ones alike.
        DataHelper::updateLeveLComplate(level % 2, level % 10, level % 300, 30, 90);
        ++level;
    }
    delete helper;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RecordClearedLevel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
