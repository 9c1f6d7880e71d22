/*
 * Checks the graded levels of a pack in one pass, comparing each with the one before it and with
 * the tier limits for its place, then judges the pack's share of levels solved without the 2x2
 * rule.
 */
#include "levelgen/pack_goals.h"

namespace levelgen {

std::vector<std::string> climbFaults(const std::vector<ClimbStep>& levels, int packLevels) {
    std::vector<std::string> faults;
    int without = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        const ClimbStep& step = levels[i];
        const std::string name = "level " + std::to_string(step.index);
        without += step.solvedWithout;
        // The level before is the previous graded one; its index may be lower by more than 1 when
        // levels were left out.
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
        // Counts from the full pack, not the graded levels: with 150 levels and kHardLast at 10,
        // this covers indices 140 to 149.
        if (step.index >= packLevels - PackGoals::kHardLast &&
            step.size >= PackGoals::kHardFromSize && step.tier < 3) {
            faults.push_back(name + ", one of the last " + std::to_string(PackGoals::kHardLast) +
                             ", needs only tier " + std::to_string(step.tier));
        }
    }
    const int graded = static_cast<int>(levels.size());
    // Whole numbers avoid rounding. Of 100 graded levels, 79 give 790 < 800, a fault, while 80
    // pass.
    if (graded > 0 && levels[0].size >= PackGoals::kWithoutFromSize &&
        10 * without < PackGoals::kWithoutTenths * graded) {
        faults.push_back("only " + std::to_string(without) + " of " + std::to_string(graded) +
                         " levels can be reasoned out without the 2x2 rule, fewer than " +
                         std::to_string(10 * PackGoals::kWithoutTenths) + "%");
    }
    return faults;
}

}  // namespace levelgen
