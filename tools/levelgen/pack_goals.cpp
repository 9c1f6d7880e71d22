/*
 * Judges a graded pack against the goals and words each breach as a message; an empty result means
 * the goals are met. climbFaults looks at the order of the levels, shareFaults at totals that
 * sharesOf adds up, packSizeFault at the level count, and riseFaults compares board sizes with
 * each other. The forced-level functions give the range a generated pack should open with. Shares
 * are compared by cross-multiplying integers, so no rounding decides a borderline pack.
 */
#include "levelgen/pack_goals.h"

#include <algorithm>

namespace levelgen {

namespace {

std::string percentText(int part, int whole) {
    return std::to_string(part) + " of " + std::to_string(whole) + " levels";
}

}  // namespace

namespace {

// The most levels of a pack (in percent) that need forced moves only, by board size.
int forcedPercent(int size) {
    // Needs a size of at least kSlopeFromSize, which both callers check first. Sizes from 10 up
    // leave here, so the index below runs from 0 at 6x6 to 3 at 9x9 and stays inside the table.
    if (size >= PackGoals::kOpenAtTwoFromSize) {
        return 0;
    }
    // 20% at 6x6, then 14%, 10% and 6%.
    static constexpr int kPercent[] = {20, 14, 10, 6};
    return kPercent[size - PackGoals::kSlopeFromSize];
}

}  // namespace

int PackGoals::forcedLevels(int size, int levels) {
    if (size < kSlopeFromSize) {
        return -1;
    }
    // Rounds down: 150 levels at 7x7 give 150 * 14 / 100 = 21.
    return levels * forcedPercent(size) / 100;
}

int PackGoals::leastForcedLevels(int size, int levels) {
    if (size < kSlopeFromSize) {
        return 0;
    }
    // Rounds up, by adding 99 before the division. For 150 levels at 7x7 the 8x8 share counts:
    // (150 * 10 + 99) / 100 = 15, so such a pack opens with 15 to 21 forced levels. At 9x9 the
    // next share is 0, and so is the result.
    return (levels * forcedPercent(size + 1) + 99) / 100;
}

std::vector<std::string> climbFaults(const std::vector<ClimbStep>& levels, int packLevels) {
    std::vector<std::string> faults;
    if (levels.empty()) {
        return faults;
    }
    // One size stands for the whole pack, so the levels are expected to share it.
    const int size = levels[0].size;
    const bool slope = size >= PackGoals::kSlopeFromSize;
    int without = 0;
    // Neighbours are neighbours in this list. Where failed levels were left out, the one before
    // may lie several lines back in the pack, while step.index still gives the true line for the
    // position rules.
    for (size_t i = 0; i < levels.size(); ++i) {
        const ClimbStep& step = levels[i];
        const std::string name = "level " + std::to_string(step.index);
        without += step.solvedWithout;
        if (i > 0 && step.score < levels[i - 1].score) {
            faults.push_back(name + " is easier than the level before it (score " +
                             std::to_string(step.score) + " after " +
                             std::to_string(levels[i - 1].score) + ")");
        }
        if (i > 0 && step.pairs < levels[i - 1].pairs) {
            faults.push_back(name + " has fewer pairs than the level before it (" +
                             std::to_string(step.pairs) + " after " +
                             std::to_string(levels[i - 1].pairs) + ")");
        }
        if (step.index < PackGoals::kEasyFirst && step.tier > PackGoals::kEasiestTier) {
            faults.push_back(name + ", one of the first " + std::to_string(PackGoals::kEasyFirst) +
                             ", needs tier " + std::to_string(step.tier));
        }
        if (step.index >= packLevels - PackGoals::kHardLast &&
            step.size >= PackGoals::kHardFromSize && step.tier < 3) {
            faults.push_back(name + ", one of the last " + std::to_string(PackGoals::kHardLast) +
                             ", needs only tier " + std::to_string(step.tier));
        }
        if (slope && step.tier == 1 && 5 * step.index >= packLevels) {
            faults.push_back(name + " needs forced moves only, past the first fifth of the pack");
        }
        // A drop from tier 3 to 2 passes; from 3 to 1 does not.
        if (slope && i > 0 && step.tier < levels[i - 1].tier - 1) {
            faults.push_back(name + " needs tier " + std::to_string(step.tier) +
                             ", after a level of tier " + std::to_string(levels[i - 1].tier));
        }
        // Tested by line number, so nothing is said when the first level was left out of the list.
        // Tier 3 here also breaks the rule for the first levels and gives two messages.
        if (step.index == 0 && size >= PackGoals::kOpenAtTwoFromSize && step.tier != 2) {
            faults.push_back(name + " opens the pack at tier " + std::to_string(step.tier) +
                             ", not 2");
        }
    }
    const int graded = static_cast<int>(levels.size());
    // The share is taken of the graded levels: of 150, 120 are enough (1200 against 1200) and 119
    // are not.
    if (size >= PackGoals::kWithoutFromSize && 10 * without < PackGoals::kWithoutTenths * graded) {
        faults.push_back("only " + std::to_string(without) + " of " + std::to_string(graded) +
                         " levels can be reasoned out without the 2x2 rule, fewer than " +
                         std::to_string(10 * PackGoals::kWithoutTenths) + "%");
    }
    return faults;
}

PackShares sharesOf(const std::vector<ClimbStep>& levels) {
    PackShares shares;
    for (const ClimbStep& step : levels) {
        shares.tierTwo += step.tier == 2;
        shares.borderDots += step.looks.borderDots;
        shares.dots += step.looks.dots;
        shares.atStraight += step.looks.atStraightCap;
        shares.atBorder += step.looks.atBorderCap;
        shares.atBoard += step.looks.atBoardCap;
        shares.symmetric += step.looks.symmetricDots;
    }
    return shares;
}

std::vector<std::string> shareFaults(const std::vector<ClimbStep>& levels) {
    std::vector<std::string> faults;
    if (levels.empty()) {
        return faults;
    }
    const int size = levels[0].size;
    const int graded = static_cast<int>(levels.size());
    const PackShares shares = sharesOf(levels);
    // Of 150 graded levels, 23 at tier 2 are enough (2300 against 2250) and 22 are not.
    if (size >= PackGoals::kMiddleBandFromSize &&
        100 * shares.tierTwo < PackGoals::kLeastTierTwoPercent * graded) {
        faults.push_back("only " + percentText(shares.tierTwo, graded) +
                         " need tier 2, fewer than " +
                         std::to_string(PackGoals::kLeastTierTwoPercent) + "%");
    }
    if (shares.borderDots > mostBorderDots(size, shares.dots)) {
        faults.push_back(std::to_string(shares.borderDots) + " of " + std::to_string(shares.dots) +
                         " dots on the border, more than 1.25 times the border's share of the "
                         "cells");
    }
    const std::pair<const char*, int> caps[] = {{"straight run", shares.atStraight},
                                                {"border share", shares.atBorder},
                                                {"board share", shares.atBoard}};
    for (const auto& [cap, at] : caps) {
        // Exactly half still passes: 75 of 150 is accepted, 76 is not. Each limit is judged on its
        // own.
        if (size >= PackGoals::kAtLimitsFromSize && 2 * at > graded) {
            faults.push_back(percentText(at, graded) + " sit at the " + cap +
                             " limit, more than half");
        }
    }
    if (size >= PackGoals::kSymmetricFromSize &&
        100 * shares.symmetric < PackGoals::kLeastSymmetricPercent * graded) {
        faults.push_back("only " + percentText(shares.symmetric, graded) +
                         " have a symmetric dot layout, fewer than " +
                         std::to_string(PackGoals::kLeastSymmetricPercent) + "%");
    }
    return faults;
}

std::string packSizeFault(int size, int packLevels) {
    // The lower bound depends on the size: 150 levels exactly from 7x7 up, 100 to 150 at 6x6, and
    // 40 to 150 below that.
    const bool full = size >= PackGoals::kFullFromSize;
    if (packLevels <= PackGoals::kMostLevels &&
        (full ? packLevels == PackGoals::kMostLevels
              : packLevels >= PackGoals::leastLevels(size))) {
        return "";
    }
    return std::to_string(packLevels) + " levels, not " +
           (full ? std::to_string(PackGoals::kMostLevels)
                 : std::to_string(PackGoals::leastLevels(size)) + " to " +
                       std::to_string(PackGoals::kMostLevels));
}

std::vector<std::string> riseFaults(const std::map<int, ForcedShare>& bySize) {
    std::vector<std::string> faults;
    const ForcedShare* previous = nullptr;
    int previousSize = 0;
    // The map runs in ascending size, which makes previous the nearest smaller size that has
    // levels.
    for (const auto& [size, share] : bySize) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        if (share.levels == 0) {
            continue;
        }
        // Compared as fractions: forced / levels > previous forced / previous levels.
        if (previous && previousSize == size - 1 &&
            static_cast<long>(share.forced) * previous->levels >
                static_cast<long>(previous->forced) * share.levels) {
            faults.push_back(name + ": " + percentText(share.forced, share.levels) +
                             " need forced moves only, a larger share than at " +
                             std::to_string(previousSize) + "x" + std::to_string(previousSize));
        }
        if (size >= PackGoals::kFewForcedFromSize &&
            100 * share.forced > PackGoals::kMostForcedPercent * share.levels) {
            faults.push_back(name + ": " + percentText(share.forced, share.levels) +
                             " need forced moves only, more than " +
                             std::to_string(PackGoals::kMostForcedPercent) + "%");
        }
        // Points at the map's own element, not a copy, so it stays valid in the next round.
        previous = &share;
        previousSize = size;
    }
    return faults;
}

}  // namespace levelgen
