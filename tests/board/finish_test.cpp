// When a level counts as cleared: every pair along its stored solution, from either end.
#include <gtest/gtest.h>

#include <algorithm>

#include "board_harness.h"

using namespace board_test;

namespace {

// The three routes fill all 25 cells, and the dots sit at the ends of each. Cells 0 and 5 are
// neighbours, so the first pair can also be joined directly, which gives a complete pipe on the
// wrong route.
const std::vector<std::vector<int>> kSolution = {
    {0, 1, 2, 3, 4, 9, 8, 7, 6, 5}, {10, 11, 12, 13, 14, 19, 18, 17, 16, 15}, {20, 21, 22, 23, 24}};

std::vector<int> reversed(std::vector<int> cells) {
    std::reverse(cells.begin(), cells.end());
    return cells;
}

class FinishTest : public BoardTest {};

TEST_F(FinishTest, OnlyTheStoredRoutesFinishTheLevel) {
    struct FinishCase {
        const char* name;
        std::vector<std::vector<int>> drawn;
        bool finished;
    };
    const FinishCase cases[] = {
        {"every pair along its solution", kSolution, true},
        {"one pair drawn from its second dot",
         {reversed(kSolution[0]), kSolution[1], kSolution[2]},
         true},
        {"one pair joined the short way", {{0, 5}, kSolution[1], kSolution[2]}, false},
        {"one pair unfinished", {kSolution[0], kSolution[1], {20, 21, 22, 23}}, false},
        {"nothing drawn", {}, false},
    };
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene.open(makeLevel(5, kSolution));
        // Gestures run in order on one board, and an empty list leaves it untouched.
        for (const std::vector<int>& cells : c.drawn) {
            scene.drag(cells);
        }
        EXPECT_EQ(scene.board->isLevelFinish(), c.finished);
    }
}

// A pair has one pipe, owned by the dot it was drawn from. Starting at 5 clears the pipe of 0, so
// afterwards only dot 5 reports finished, and the level check has to accept either dot of a pair.
TEST_F(FinishTest, AJoinedWrongRouteIsFinishedForNeitherDot) {
    scene.open(makeLevel(5, kSolution));
    scene.drag({0, 5});
    EXPECT_FALSE(scene.dotOn(0)->isFinish());
    EXPECT_FALSE(scene.dotOn(5)->isFinish());
    scene.drag(reversed(kSolution[0]));
    EXPECT_TRUE(scene.dotOn(5)->isFinish());
    EXPECT_FALSE(scene.dotOn(0)->isFinish());
}

TEST_F(FinishTest, DamagedLevelShowsAnEmptyBoardThatNeverFinishes) {
    // A pair cell beyond the 25 cells of the board.
    scene.open(makeLevel(5, {{0, 1, 99}}, "12"));
    // One bad cell discards the whole level, including the bridge at 12, while the board keeps its
    // size.
    EXPECT_TRUE(scene.board->getBalls().empty());
    EXPECT_TRUE(scene.board->getBridges().empty());
    EXPECT_EQ(scene.board->getSize(), 5);
    EXPECT_EQ(scene.board->getContentSize(), engine::Size(768, 768));
    scene.drag({0, 1, 2});
    EXPECT_EQ(scene.board->lineWithIndex(0), nullptr);
    // With no dots there is no unfinished pair either, so an empty board must not pass as cleared.
    EXPECT_FALSE(scene.board->isLevelFinish());
}

}  // namespace
