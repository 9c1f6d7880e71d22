// PackGoals: how a shipped pack climbs: easy levels first, levels that need lookahead last,
// scores and pairs that never fall, and on the large boards most levels solvable without the
// uniqueness argument.
#pragma once

#include <string>
#include <vector>

namespace levelgen {

struct PackGoals {
    // The first levels of a pack need no lookahead (tier 2 at most).
    static constexpr int kEasyFirst = 10;
    static constexpr int kEasiestTier = 2;
    // From this board size up, the last levels need lookahead (tier 3).
    static constexpr int kHardLast = 10;
    static constexpr int kHardFromSize = 7;
    // From this board size up, this share (in tenths) of a pack is solvable without the 2x2
    // argument.
    static constexpr int kWithoutFromSize = 10;
    static constexpr int kWithoutTenths = 8;
};

// One graded level of a pack, as the climb sees it.
struct ClimbStep {
    int index = 0;  // the level's line in the pack
    int size = 0;
    int pairs = 0;
    int score = 0;
    int tier = 0;  // with the uniqueness argument
    bool solvedWithout = false;
};

// What breaks the goals, one message a fault ("level 12 has fewer pairs ..."), for the graded
// levels of a pack in order (levels that failed their own checks left out).
std::vector<std::string> climbFaults(const std::vector<ClimbStep>& levels, int packLevels);

}  // namespace levelgen
