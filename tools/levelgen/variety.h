// Variety: what keeps levels from looking alike: no pipe taking over the border or the board,
// no border lined with long straight runs, and no two levels of one size sharing most of their
// solution or their dots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "levelgen/level.h"

namespace levelgen {

// The first fault, "" when none: a pipe on more than 40% of the border cells, more than half of
// the border in straight runs of four or more cells along it, or (from 7x7 up) a pipe on more
// than 30% of the board.
std::string checkVariety(const Level& level);

// A level's solution edges and dot cells under each of the board's eight symmetries, to tell
// levels that share most of them.
class LevelShape {
public:
    explicit LevelShape(const Level& level);

    // Why the two levels are alike ("" when they are not): under some symmetry they share 80%
    // of their solution edges or of their dot cells (of the level with fewer of them).
    std::string alikeTo(const LevelShape& other) const;
    int size() const { return size_; }

private:
    using Bits = std::vector<uint64_t>;
    int size_;
    int edgeCount_ = 0;
    int dotCount_ = 0;
    std::vector<Bits> edges_;  // per symmetry; index 0 is the level as it stands
    std::vector<Bits> dots_;
};

}  // namespace levelgen
