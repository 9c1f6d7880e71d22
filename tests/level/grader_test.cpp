// The grader solves levels as a person does: each tier on a level that needs it, the uniqueness
// argument where only it helps, and never a deduction that a solution contradicts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/load_level_data.h"
#include "levelgen/grader.h"
#include "levelgen/path_cover.h"
#include "levelgen/puzzle_solver.h"
#include "levelgen/rules.h"

using namespace levelgen;

namespace {

Level levelOf(const std::string& line) {
    return Level::fromRecord(LoadLevelData::parseLevel(line));
}

GradeReport grade(const Level& level, bool uniqueness, int mostAssumptions = -1) {
    GradeOptions options;
    options.uniqueness = uniqueness;
    options.mostAssumptions = mostAssumptions;
    return gradeLevel(level, options);
}

struct TierCase {
    const char* what;
    const char* line;
    int with;     // tier with the 2x2 rule
    int without;  // tier without it; 0: stuck after tier 3
};

// A . . . B    A b b b B
// . . C . C    a b C c C
// . . . . .    a b b b b
// . . . A .    a a a A b
// B . . . .    B b b b b
const char kLookahead[] =
    "5,3,161,25;0,5,10,15,16,17,18;4,3,2,1,6,11,12,13,14,19,24,23,22,21,20;7,8,9";

const TierCase kTiers[] = {
    {"forced moves only",
     "5,6,82,25;0,1,2,3,4,9,14;5,10,15,16;7,6,11;8,13,12;17,18,19,24;20,21,22,23", 1, 1},
    {"region rules", "5,4,107,25;6,7,8,13;12,11,10,5,0,1,2,3,4,9,14,19,24;17,16,15,20;18,23,22,21",
     2, 2},
    {"lookahead", kLookahead, 3, 3},
    // B in the middle can go round C either way until the 2x2 rule rules one out.
    {"the uniqueness argument",
     "6,3,273,36;0,1,2,3,4,5,11,17,16,15,14,13,19,25,26,27,28,29,35;"
     "10,9,8,7,6,12,18,24,30,31,32,33,34;20,21,22,23",
     3, 0},
    {"a bridge and region rules",
     "5,6,116,25,18;0,1,2,3;4,9,8;7,6,5,10,15,16;11,12,13,18,23,24;14,19,18,17;20,21,22", 2, 2},
    // A B . . B
    // . A . . .
    // C . + C D
    // . E . . .
    // E F . F D
    {"a bridge and lookahead",
     "5,6,44,25,12;0,5,6;1,2,3,4;10,11,12,13;14,9,8,7,12,17,18,19,24;16,15,20;21,22,23", 3, 3},
};

TEST(GraderTest, EachTierOnALevelThatNeedsIt) {
    for (const TierCase& c : kTiers) {
        Level level = levelOf(c.line);
        ASSERT_EQ(checkSolution(level), "") << c.what;
        GradeReport with = grade(level, true);
        GradeReport without = grade(level, false);
        EXPECT_EQ(with.tier, c.with) << c.what;
        EXPECT_EQ(without.tier, c.without) << c.what;
        EXPECT_EQ(with.disagreement, "") << c.what;
        EXPECT_EQ(without.disagreement, "") << c.what;
        EXPECT_EQ(with.open, 0) << c.what;
        EXPECT_GT(with.score, 0) << c.what;
        EXPECT_EQ(with.work(3) > 0, c.with == 3) << c.what;
    }
}

TEST(GraderTest, AssumptionLimitLeavesTheLevelOpen) {
    Level level = levelOf(kLookahead);
    GradeReport none = grade(level, true, 0);
    EXPECT_EQ(none.tier, 0);
    EXPECT_GT(none.open, 0);
    EXPECT_EQ(none.tried, 0);
    EXPECT_EQ(grade(level, true, 1000).tier, 3);
}

// One pipe snaking over the whole board: every 2x2 block is its own, so the uniqueness rule
// must deduce something false, and the grader must say so rather than report a solution.
TEST(GraderTest, ARuleAgainstTheSolutionIsNamed) {
    Level snake =
        levelOf("5,1,0,25;0,1,2,3,4,9,8,7,6,5,10,11,12,13,14,19,18,17,16,15,20,21,22,23,24");
    ASSERT_EQ(checkSolution(snake), "");
    GradeReport with = grade(snake, true);
    EXPECT_NE(with.disagreement.find("no 2x2 block"), std::string::npos) << with.disagreement;
    EXPECT_FALSE(with.solved());
    EXPECT_EQ(grade(snake, false).disagreement, "");
}

// Random covers of small boards, with and without bridges, most of them with several
// solutions: the grader's deductions hold for the cover, and it solves a level only when the
// solver finds that level unique.
TEST(GraderTest, AgreesWithEveryCoverAndWithTheSolver) {
    int solved = 0;
    int ambiguous = 0;
    for (uint64_t round = 0; round < 160; ++round) {
        Rng rng = Rng::forStream(31, round);
        const int size = 5 + static_cast<int>(round % 3);
        std::optional<PathCover> cover = PathCover::start(size, round % 2 == 1, rng);
        if (!cover) {
            continue;
        }
        for (int step = 0; step < size * size; ++step) {
            cover->step(cover->pairs() > size, rng);
        }
        Level level = cover->level();
        ASSERT_EQ(checkSolution(level), "") << level.toLine();
        GradeReport without = grade(level, false);
        ASSERT_EQ(without.disagreement, "") << level.toLine();
        // The 2x2 rule holds only for solutions that have no such block.
        if (blockOfOnePipe(level) < 0) {
            ASSERT_EQ(grade(level, true).disagreement, "") << level.toLine();
        }
        Verdict verdict = PuzzleSolver::proveUnique(level).verdict;
        if (without.solved()) {
            EXPECT_EQ(verdict, Verdict::Unique) << level.toLine();
            ++solved;
        }
        ambiguous += verdict == Verdict::Multiple;
    }
    // The rounds reach both kinds.
    EXPECT_GT(solved, 10);
    EXPECT_GT(ambiguous, 10);
}

// A bridge is crossed as the game lets a pipe cross it: straight on along the axis it came in.
TEST(BridgeRuleTest, ASolutionThatTurnsOnABridgeIsRefused) {
    const char* corners = ";1,0,5,6;3,4,9,8;15,16,21,20;18,19,24,23";
    EXPECT_EQ(
        checkSolution(levelOf(std::string("5,0,0,25,12;2,7,12,17,22;10,11,12,13,14") + corners)),
        "");
    EXPECT_EQ(
        checkSolution(levelOf(std::string("5,0,0,25,12;2,7,12,13,14;10,11,12,17,22") + corners)),
        "pair 1 turns on bridge 12");
}

}  // namespace
