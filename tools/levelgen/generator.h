// Generator: builds levels a person can reason out, each with exactly one full-board solution,
// from a seed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "levelgen/grade_table.h"
#include "levelgen/level.h"
#include "levelgen/rng.h"

namespace levelgen {

struct GenerateOptions {
    int mode = 0;  // 0: classic, 1: every level has bridges
    int grid = 0;  // board of grid + 5 cells a side
    int count = 150;
    uint64_t seed = 1;
    int threads = 1;
    // Levels of other packs of the same board size that no new level may look like.
    std::vector<Level> avoid;
    // Called from worker threads as candidates are finished.
    std::function<void(int done, int total)> progress;
    // Told after each batch of streams: the streams so far, and the unlike levels among them
    // by the tier they need (tiers[t - 1]).
    std::function<void(int streams, const std::array<int, 3>& tiers)> batch;
};

// `count` levels, easiest first (see PackGoals); on small boards, which have room for few
// unlike levels, fewer when no more can be found (none when not even PackGoals::leastLevels).
// The same options give the same levels on every machine and for any number of threads.
std::vector<Level> generateLevels(const GenerateOptions& options);

// What one candidate's walk aims at: this many pairs; every step solvable by the grader
// without the uniqueness argument and within this many assumptions; and at the end a level
// that needs at least this tier even with the uniqueness argument.
struct Aim {
    int pairs = 0;
    int mostAssumptions = 0;
    int leastTier = 1;
    // Every variety limit one cell lower, so that not all levels sit at the limits.
    bool underCaps = false;
    // A cover whose pipes are the half turns of each other, for a symmetric dot layout.
    bool symmetric = false;
};

struct Candidate {
    Level level;
    LevelGrade grade;
};

// One level walked from a random cover of the board, every step keeping it solvable as the
// aim says; nothing when this attempt failed. `effort` bounds the grading work it may spend.
std::optional<Candidate> makeCandidate(int size, bool bridges, const Aim& aim, Rng& rng,
                                       int64_t& effort);

}  // namespace levelgen
