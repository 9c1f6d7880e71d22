// The variety rules name the pipe or border that makes a board look like many others, and
// levels are alike only when they share most of their solution or dots as drawn.
#include <gtest/gtest.h>

#include <string>

#include "level/load_level_data.h"
#include "levelgen/canonical.h"
#include "levelgen/rules.h"
#include "levelgen/variety.h"

using namespace levelgen;

namespace {

Level levelOf(const std::string& line) {
    return Level::fromRecord(LoadLevelData::parseLevel(line));
}

struct VarietyCase {
    const char* what;
    const char* line;
    const char* fault;  // "" when the level passes
};

const VarietyCase kCases[] = {
    // A . . . B
    // . A . . .    pipe B runs from 12 round the top and the right side: 11 border cells.
    // . . . . .
    {"a pipe holding most of the border",
     "5,4,0,25;6,7,8,13;12,11,10,5,0,1,2,3,4,9,14,19,24;17,16,15,20;18,23,22,21",
     "pair 2 holds 11 of the 16 border cells"},
    // a a a a b
    // d a a b b    four pipes, one a side, each straight along it for four cells
    // d d c b b
    // d d c c b
    // d c c c c
    {"a border lined with straight runs",
     "5,4,0,25;0,1,2,3,8,7;4,9,14,19,18,13;24,23,22,21,16,17;20,15,10,5,6,11,12",
     "16 of the 16 border cells lie in straight runs of 4 or more"},
    // Four pipes round the edge, one snake through the 5x5 inside.
    {"a pipe over half the board",
     "7,5,0,49;0,1,2,3,4,5;6,13,20,27,34,41;48,47,46,45,44,43;42,35,28,21,14,7;"
     "8,9,10,11,12,19,18,17,16,15,22,23,24,25,26,33,32,31,30,29,36,37,38,39,40",
     "pair 5 covers 25 of the 49 cells"},
    // Five rows, one pipe each.
    {"a pipe straight across the board",
     "5,5,0,25;0,1,2,3,4;9,8,7,6,5;10,11,12,13,14;19,18,17,16,15;20,21,22,23,24",
     "pair 1 runs straight for 5 cells"},
    {"a varied board",
     "5,6,44,25,12;0,5,6;1,2,3,4;10,11,12,13;14,9,8,7,12,17,18,19,24;16,15,20;21,22,23", ""},
};

TEST(VarietyTest, NamesWhatMakesABoardPlain) {
    for (const VarietyCase& c : kCases) {
        Level level = levelOf(c.line);
        EXPECT_EQ(checkVariety(level), c.fault) << c.what;
        EXPECT_EQ(varietyExcess(level) == 0, std::string(c.fault).empty()) << c.what;
    }
}

TEST(VarietyTest, LevelsAreAlikeWhenTheyShareMostOfTheirSolutionOrDots) {
    // Five rows, one pipe each: 20 edges, 10 dots.
    const Level rows = levelOf(kCases[3].line);
    const LevelShape shape(rows);
    auto with = [&](std::vector<std::vector<int>> paths) {
        Level level = rows;
        level.paths = std::move(paths);
        return LevelShape(level).alikeTo(shape);
    };
    const std::vector<int> top = {0, 1, 2, 3, 4};
    const std::vector<int> second = {5, 6, 7, 8, 9};
    const std::vector<int> middle = {10, 11, 12, 13, 14};
    EXPECT_EQ(shape.alikeTo(shape), "shares 20 of 20 solution edges");
    // 16 of the 20 edges: just alike.
    EXPECT_EQ(with({top, second, middle, {15, 16, 17, 18, 19}, {20, 15}}),
              "shares 16 of 20 solution edges");
    // 15 of 20 edges is not, but 8 of the 10 dots are the same.
    EXPECT_EQ(with({top, second, middle, {15, 16, 17, 18}, {20, 15}}), "shares 8 of 10 dot cells");

    // Turned a quarter: the same level to the exact-copy check and to the 80% rule.
    Level turned = rows;
    for (std::vector<int>& path : turned.paths) {
        for (int& cell : path) {
            cell = (cell % 5) * 5 + (4 - cell / 5);
        }
    }
    EXPECT_EQ(canonicalKey(turned), canonicalKey(rows));
    EXPECT_EQ(LevelShape(turned).alikeTo(shape),
              "shares 20 of 20 solution edges turned or mirrored");

    // Another size is never alike.
    EXPECT_EQ(LevelShape(levelOf(kCases[2].line)).alikeTo(shape), "");
}

TEST(VarietyTest, AMirroredLevelWithOnePathReroutedIsStillAlike) {
    // The varied board of the table, mirrored left to right, with pair 4's pipe ending a cell
    // early and pair 6's taking that cell: another puzzle, but most of the same solution.
    const Level level = levelOf(kCases[4].line);
    Level mirrored = level;
    for (std::vector<int>& path : mirrored.paths) {
        for (int& cell : path) {
            cell = cell / 5 * 5 + (4 - cell % 5);
        }
    }
    EXPECT_EQ(LevelShape(mirrored).alikeTo(LevelShape(level)),
              "shares 20 of 20 solution edges turned or mirrored");
    ASSERT_EQ(mirrored.paths[3], (std::vector<int>{10, 5, 6, 7, 12, 17, 16, 15, 20}));
    ASSERT_EQ(mirrored.paths[5], (std::vector<int>{23, 22, 21}));
    mirrored.paths[3].pop_back();
    mirrored.paths[5].push_back(20);
    ASSERT_EQ(checkSolution(mirrored), "");
    EXPECT_NE(canonicalKey(mirrored), canonicalKey(level));
    EXPECT_EQ(LevelShape(mirrored).alikeTo(LevelShape(level)),
              "shares 19 of 20 solution edges turned or mirrored");
    EXPECT_EQ(LevelShape(level).alikeTo(LevelShape(mirrored)),
              "shares 19 of 20 solution edges turned or mirrored");
}

}  // namespace
