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
// the border in straight runs of four or more cells along it, (from 7x7 up) a pipe on more
// than 30% of the board, or a pipe running straight for more than half the board's side and
// one (at least four cells), which is what makes boards of long parallel stripes.
std::string checkVariety(const Level& level);
// How far the level is from passing those checks, in cells; 0 when it passes.
int varietyExcess(const Level& level);

// A level's solution edges and dot cells, to tell levels that share most of them.
class LevelShape {
public:
    explicit LevelShape(const Level& level);

    // Why the two levels are alike ("" when they are not): as they stand on the board, the
    // solution edges they have in common are at least 80% of the edges of each, or the dot
    // cells they have in common at least 80% of the dots of each. (Turned or mirrored copies
    // are the exact-copy check's business; near-copies are told apart as drawn.)
    std::string alikeTo(const LevelShape& other) const;
    int size() const { return size_; }

private:
    using Bits = std::vector<uint64_t>;
    int size_;
    int edgeCount_ = 0;
    int dotCount_ = 0;
    Bits edges_;
    Bits dots_;
};

}  // namespace levelgen
