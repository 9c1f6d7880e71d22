// Grading every shipped level on 2 threads as `levelgen grade` does (with and without the
// uniqueness argument), and the time per level at 14x14.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "level/load_level_data.h"
#include "levelgen/grade_table.h"
#include "levelgen/pack_file.h"
#include "levelgen/parallel.h"
#include "percentile.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Packs are read and parsed before the clock starts, so the printed total covers grading alone.
// The sort also has to come first: from then on an index ties a level to its entries in both
// result arrays.
int main() {
    std::vector<levelgen::Level> levels;
    for (int folder = 1; folder <= 2; ++folder) {
        for (int grid = 0; grid < 10; ++grid) {
            levelgen::PackFile pack = levelgen::PackFile::read(
                std::string(DOTWEAVE_SOURCE_DIR) + "/assets/" + std::to_string(folder) +
                "/levelpack_" + std::to_string(grid) + ".txt");
            for (const std::string& line : pack.lines) {
                levels.push_back(levelgen::Level::fromRecord(LoadLevelData::parseLevel(line)));
            }
        }
    }
    // Largest boards first, as the grade command hands them out.
    std::stable_sort(
        levels.begin(), levels.end(),
        [](const levelgen::Level& a, const levelgen::Level& b) { return a.size > b.size; });
    // Sized in full up front so that each call writes only its own slot and the two threads need
    // no lock.
    std::vector<double> seconds(levels.size());
    // Ints rather than bools: vector<bool> packs its elements into shared words, so threads
    // writing neighbouring indices would race.
    std::vector<int> solved(levels.size());
    auto start = std::chrono::steady_clock::now();
    levelgen::forEachIndex(levels.size(), 2, [&](size_t i) {
        auto begin = std::chrono::steady_clock::now();
        solved[i] = levelgen::LevelGrade::of(levels[i]).with.solved();
        seconds[i] = secondsSince(begin);
    });
    double total = secondsSince(start);
    // A false from solved() is stored as 0, so counting zeros counts the levels left unsolved.
    int unsolved = static_cast<int>(std::count(solved.begin(), solved.end(), 0));
    std::printf("grade, 2 threads: %zu levels in %.1f s (goal < 60 s), %d beyond tier 3\n",
                levels.size(), total, unsolved);
    for (int size = 5; size <= 14; ++size) {
        std::vector<double> ms;
        for (size_t i = 0; i < levels.size(); ++i) {
            if (levels[i].size == size) {
                ms.push_back(1000 * seconds[i]);
            }
        }
        if (!ms.empty()) {
            // With 300 levels of a size, p99 takes sorted index 296 (0.99 * 299 + 0.5, truncated)
            // and 1.0 takes the last, 299.
            std::printf("  %2dx%-2d %4zu levels: median %6.1f ms, p99 %6.1f ms, max %6.1f ms\n",
                        size, size, ms.size(), percentile(ms, 0.5), percentile(ms, 0.99),
                        percentile(ms, 1.0));
        }
    }
    // Only an unsolved level fails the run; a missed time goal just shows in the printed figures.
    return unsolved == 0 ? 0 : 1;
}
