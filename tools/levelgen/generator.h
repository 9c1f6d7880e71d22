// Generator: builds levels with exactly one full-board solution, from a seed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "levelgen/level.h"
#include "levelgen/rng.h"

namespace levelgen {

struct GenerateOptions {
    int mode = 0;  // 0: classic, 1: every level has bridges
    int grid = 0;  // board of grid + 5 cells a side
    int count = 150;
    uint64_t seed = 1;
    int threads = 1;
    // Called from worker threads as levels are finished.
    std::function<void(int done, int total)> progress;
};

// `count` distinct levels (no two alike under the board's symmetries and a relabelling of
// colours), easiest first. The same options give the same levels on every machine and for
// any number of threads.
std::vector<Level> generateLevels(const GenerateOptions& options);

// One level of `size` cells a side, or nothing when this attempt failed.
// Solver effort a level's search may still spend; a search that spends it all gives up.
class ProofAllowance;
std::optional<Level> generateLevel(int size, bool bridges, Rng& rng, ProofAllowance& allowance);

// Difficulty from solver effort on the bare puzzle, pair count and path lengths.
int difficultyScore(const Level& level);

}  // namespace levelgen
