// The generator's levels are the same for any number of threads and follow every rule a
// shipped level must.
#include <gtest/gtest.h>

#include "levelgen/generator.h"
#include "levelgen/pack_goals.h"
#include "levelgen/puzzle_solver.h"
#include "levelgen/rules.h"
#include "levelgen/variety.h"

using namespace levelgen;

namespace {

// Generates one batch of twenty levels twice from the same seed, on one thread and on three, and
// compares the two as text lines. The first batch then goes level by level through the rule
// checks, the solver and the grader, and each grade adds a step to a climb. The climb is judged at
// the end, because its rules concern the order and shares of a whole pack.
std::vector<std::string> linesOf(const std::vector<Level>& levels) {
    std::vector<std::string> lines;
    for (const Level& level : levels) {
        lines.push_back(level.toLine());
    }
    return lines;
}

TEST(GeneratorTest, SameLevelsForAnyThreadsAndEveryRuleKept) {
    GenerateOptions options;
    options.mode = 1;
    options.grid = 2;
    options.count = 20;
    options.seed = 77;
    options.threads = 1;
    const std::vector<Level> one = generateLevels(options);
    options.threads = 3;
    const std::vector<Level> three = generateLevels(options);
    ASSERT_EQ(one.size(), 20u);
    EXPECT_EQ(linesOf(one), linesOf(three));

    std::vector<ClimbStep> climb;
    for (size_t i = 0; i < one.size(); ++i) {
        const Level& level = one[i];
        EXPECT_EQ(level.size, 7);
        EXPECT_FALSE(level.bridges.empty());
        // The joined text is empty only when all four checks return nothing, and a failure shows
        // every complaint at once.
        EXPECT_EQ(checkSolution(level) + checkQuality(level) + checkVariety(level) +
                      checkBridgesNeeded(level),
                  "")
            << level.toLine();
        EXPECT_EQ(PuzzleSolver::proveUnique(level).verdict, Verdict::Unique) << level.toLine();
        LevelGrade grade = LevelGrade::of(level);
        EXPECT_EQ(level.score, grade.with.score);
        climb.push_back({static_cast<int>(i), level.size, grade.pairs, grade.with.score,
                         grade.with.tier, grade.without.solved(), looksOf(level)});
        // Looking only at earlier levels compares each pair once and keeps a level from matching
        // itself.
        for (size_t j = 0; j < i; ++j) {
            EXPECT_EQ(LevelShape(level).alikeTo(LevelShape(one[j])), "") << i << " and " << j;
        }
    }
    EXPECT_EQ(climbFaults(climb, static_cast<int>(climb.size())), std::vector<std::string>{});
    EXPECT_EQ(shareFaults(climb), std::vector<std::string>{});
}

}  // namespace
