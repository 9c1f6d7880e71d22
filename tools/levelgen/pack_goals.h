// PackGoals: how a shipped pack climbs: easy levels first, levels that need lookahead last,
// and on the large boards most levels solvable without the uniqueness argument.
#pragma once

namespace levelgen {

struct PackGoals {
    // The first levels of a pack need no lookahead (tier 2 at most).
    static constexpr int kEasyFirst = 10;
    static constexpr int kEasiestTier = 2;
    // From this board size up, the last levels need lookahead (tier 3).
    static constexpr int kHardLast = 10;
    static constexpr int kHardFromSize = 7;
    // From this board size up, this share of a pack is solvable without the 2x2 argument.
    static constexpr int kWithoutFromSize = 10;
    static constexpr double kWithoutShare = 0.8;
};

}  // namespace levelgen
