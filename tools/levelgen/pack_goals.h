// PackGoals: how a shipped pack climbs and looks: levels that need forced moves only at the
// start, a middle band of region rules, levels that need lookahead last, scores and pairs that
// never fall, harder packs on larger boards, and the looks of levels made by hand.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "levelgen/variety.h"

namespace levelgen {

struct PackGoals {
    // A pack holds this many levels; from kFullFromSize up, exactly this many. Below, as many
    // as there are unlike levels, but at least leastLevels.
    static constexpr int kMostLevels = 150;
    static constexpr int kFullFromSize = 7;
    static int leastLevels(int size) {
        return size >= kFullFromSize ? kMostLevels : size == 6 ? 100 : 40;
    }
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
    // From this board size up, the slope: levels that need forced moves only (tier 1) in the
    // first fifth alone, and no level more than one tier below the one before it.
    static constexpr int kSlopeFromSize = 6;
    // From this board size up, a middle band of at least this share (in percent) at tier 2.
    // (6x6 has hardly a dozen unlike levels that need the region rules but no lookahead.)
    static constexpr int kMiddleBandFromSize = 7;
    static constexpr int kLeastTierTwoPercent = 15;
    // From this board size up, the first level needs tier 2.
    static constexpr int kOpenAtTwoFromSize = 10;
    // From this board size up, the tier-1 share (in percent) is at most this.
    static constexpr int kFewForcedFromSize = 13;
    static constexpr int kMostForcedPercent = 15;
    // Looks: at most half of a pack's levels at any one variety limit, and from this board size
    // up at least this share (in percent) with a symmetric dot layout.
    static constexpr int kSymmetricFromSize = 8;
    // The half at a limit counts from this board size up: below it the straight-run limit is
    // its floor of four cells, which nearly every level reaches (146 of 150 at 7x7).
    static constexpr int kAtLimitsFromSize = 8;
    static constexpr int kLeastSymmetricPercent = 10;

    // The tier-1 levels a generated pack of `levels` opens with: a share that falls with the
    // board size, none from kOpenAtTwoFromSize up. (-1: below kSlopeFromSize, not set.)
    static int forcedLevels(int size, int levels);
    // The fewest a generated pack opens with: the next size's share, so that the share never
    // grows from one size to the next.
    static int leastForcedLevels(int size, int levels);
};

// One graded level of a pack, as the climb sees it.
struct ClimbStep {
    int index = 0;  // the level's line in the pack
    int size = 0;
    int pairs = 0;
    int score = 0;
    int tier = 0;  // with the uniqueness argument
    bool solvedWithout = false;
    LevelLooks looks;
};

// What breaks the goals, one message a fault ("level 12 has fewer pairs ..."), for the graded
// levels of a pack in order (levels that failed their own checks left out).
std::vector<std::string> climbFaults(const std::vector<ClimbStep>& levels, int packLevels);

// Why a shipped pack of that board size may not hold that many levels ("" when it may).
std::string packSizeFault(int size, int packLevels);

// The counts a pack's shares are judged by.
struct PackShares {
    int tierTwo = 0;
    int borderDots = 0;
    int dots = 0;
    int atStraight = 0;
    int atBorder = 0;
    int atBoard = 0;
    int symmetric = 0;
    int mostAtALimit() const { return std::max({atStraight, atBorder, atBoard}); }
};
PackShares sharesOf(const std::vector<ClimbStep>& levels);

// What breaks the shares of a whole pack: its middle band, its dots on the border, its levels
// at the variety limits and its symmetric layouts.
std::vector<std::string> shareFaults(const std::vector<ClimbStep>& levels);

// The tier-1 levels and all levels of the packs of one mode, by board size.
struct ForcedShare {
    int forced = 0;
    int levels = 0;
};
// What breaks the rise across sizes: the tier-1 share never grows from one size to the next,
// and is small on the largest boards.
std::vector<std::string> riseFaults(const std::map<int, ForcedShare>& bySize);

}  // namespace levelgen
