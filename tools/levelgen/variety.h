// Variety: what keeps levels from looking alike: no pipe taking over the border or the board,
// no border lined with long straight runs, and no two levels of one size sharing most of their
// solution or their dots.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "levelgen/level.h"
#include "levelgen/symmetry.h"

namespace levelgen {

// The first fault, "" when none: a pipe on more than 40% of the border cells, more than half of
// the border in straight runs of four or more cells along it, (from 7x7 up) a pipe on more
// than 30% of the board, or a pipe running straight for more than half the board's side and
// one (at least four cells), which is what makes boards of long parallel stripes.
std::string checkVariety(const Level& level);
// How far the level is from passing those checks, in cells; 0 when it passes.
int varietyExcess(const Level& level);

// What makes a pack look authored rather than made by a machine, for one level.
struct LevelLooks {
    int dots = 0;
    int borderDots = 0;
    // The level sits exactly at a variety limit: its longest straight piece, the border cells of
    // the pipe holding most of them, the cells of its longest pipe (from 7x7 up).
    bool atStraightCap = false;
    bool atBorderCap = false;
    bool atBoardCap = false;
    // A turn or a mirror of the board maps the dots onto dots (colours aside).
    bool symmetricDots = false;
};
LevelLooks looksOf(const Level& level);
// The most dots a level may have on the border: 1.25 times the border's share of the cells.
int mostBorderDots(int size, int dots);

// What a generator's walk keeps at zero: varietyExcess and, when `underCaps`, every variety
// limit one cell lower.
int walkExcess(const Level& level, bool underCaps);
// The dots of a level on the border beyond mostBorderDots.
int borderDotExcess(const Level& level);

// A level's solution edges and dot cells, to tell levels that share most of them.
class LevelShape {
public:
    explicit LevelShape(const Level& level);

    // Why the two levels are alike ("" when they are not): under one of the eight turns and
    // mirrors of the board, the solution edges they have in common are at least 80% of the
    // edges of each, or the dot cells they have in common at least 80% of the dots of each.
    std::string alikeTo(const LevelShape& other) const;
    int size() const { return size_; }

private:
    using Bits = std::vector<uint64_t>;
    int size_;
    int edgeCount_ = 0;
    int dotCount_ = 0;
    // Per symmetry (0: as drawn), the edges and dots of the level seen that way.
    std::array<Bits, kSymmetries> edges_;
    std::array<Bits, kSymmetries> dots_;
};

}  // namespace levelgen
