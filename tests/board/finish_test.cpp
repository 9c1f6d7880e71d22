// A damaged level on the board (which routes finish a level is the board model's rule).
#include <gtest/gtest.h>

#include "board_harness.h"

using namespace board_test;

namespace {

class FinishTest : public BoardTest {};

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
