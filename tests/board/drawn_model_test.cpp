// The pieces on the board show the board model's pipes after every touch and every undo.
#include <gtest/gtest.h>

#include "board/bridge.h"
#include "board_harness.h"

using namespace board_test;

namespace {

// Compares what the board displays with its board model after each change, so that the two cannot
// drift apart. A shared check walks the dots and the model's pipes side by side, then counts the
// segments left among the board's children. One test reaches the dots through played touches,
// restore and undo; another calls the dots' own operations directly. The last removes a single
// segment as a plain node and looks for what it leaves behind.
class DrawnModelTest : public BoardTest {
protected:
    // Every dot's segments are the model's, in order, each looking as the model says.
    void expectBoardShowsModel(bool squaresShown = true) {
        const BoardModel& model = scene.board->getModel();
        const std::vector<Ball*>& balls = scene.board->getBalls();
        // A failed ASSERT leaves only this helper, not the calling test; it also keeps the
        // indexing below within both lists.
        ASSERT_EQ(static_cast<int>(balls.size()), model.dotCount());
        for (size_t dot = 0; dot < balls.size(); ++dot) {
            SCOPED_TRACE(dot);
            const BoardModel::Pipe& pipe = model.pipe(static_cast<int>(dot));
            const std::vector<Line*>& lines = balls[dot]->linesDrawn();
            ASSERT_EQ(lines.size(), pipe.size());
            EXPECT_EQ(balls[dot]->getIndex(), model.dotCell(static_cast<int>(dot)));
            for (size_t i = 0; i < lines.size(); ++i) {
                SCOPED_TRACE(i);
                const Line* line = lines[i];
                EXPECT_EQ(line->getIndex(), pipe[i].cell);
                EXPECT_EQ(line->isOverlayBrige(), pipe[i].upperPass);
                EXPECT_EQ(line->isHideLine(), pipe[i].hidden);
                EXPECT_EQ(line->getBallOrigin(), balls[dot]);
                EXPECT_EQ(line->getParent(), scene.board);
                EXPECT_EQ(line->getBackground()->getParent(), scene.board);
                if (squaresShown) {
                    EXPECT_FALSE(line->isBackgroundHide());
                }
            }
        }
        // Nothing else of a pipe is left on the board.
        size_t lines = 0;
        // The loop above sees only segments a dot still lists; one dropped from its dot but still
        // a child of the board shows up only in this count.
        for (const engine::Node* child : scene.board->getChildren()) {
            lines += dynamic_cast<const Line*>(child) != nullptr ? 1 : 0;
        }
        // A bridge cell crossed by two pipes counts twice, since each pipe has its own segment
        // there.
        size_t segments = 0;
        for (int dot = 0; dot < model.dotCount(); ++dot) {
            segments += model.pipe(dot).size();
        }
        EXPECT_EQ(lines, segments);
    }
};

TEST_F(DrawnModelTest, AfterEveryTouchAndUndo) {
    // A bridge on 12: pair 1 down column 2, pair 2 along row 2, pair 3 down column 3.
    scene.open(makeLevel(5, {{2, 7, 12, 17, 22}, {10, 11, 12, 13, 14}, {3, 8, 13, 18, 23}}, "12"));
    const std::vector<ScriptedTouch> script = {
        {'d', 10}, {'m', 11}, {'m', 12}, {'m', 13}, {'u', 13},  // over the bridge
        {'d', 2},  {'m', 7},  {'m', 12}, {'m', 17}, {'u', 17},  // under it
        {'d', 3},  {'m', 8},  {'m', 13}, {'m', 8},  {'m', 13},  // crossed, shown, crossed
        {'u', 13}, {'d', 17}, {'m', 16}, {'m', 11}, {'c', 11},  // a cut, then a crossing
        {'d', 22}, {'m', 21}, {'u', 21},                        // the partner's pipe
    };
    // Playing one touch at a time runs the check in mid-stroke too, as when pair 3 enters cell 13,
    // backs off to 8 and enters again.
    for (size_t i = 0; i < script.size(); ++i) {
        SCOPED_TRACE(i);
        scene.play({script[i]});
        expectBoardShowsModel();
    }
    // A snapshot taken now comes back whole over whatever was drawn since.
    const BoardModel::State saved = scene.board->getModel().snapshot();
    // Redraws pair 2 along its whole row, so that restore has a changed board to overwrite.
    scene.drag({10, 11, 12, 13, 14});
    ASSERT_TRUE(scene.board->restore(saved));
    EXPECT_EQ(scene.board->getModel().snapshot(), saved);
    expectBoardShowsModel();
    while (scene.board->undo()) {
        expectBoardShowsModel();
    }
    // Undo has to reach back past the restore to the empty board; had the history been dropped,
    // the loop would stop at once with the saved pipes still drawn.
    for (const Ball* ball : scene.board->getBalls()) {
        EXPECT_TRUE(ball->linesDrawn().empty());
    }
}

TEST_F(DrawnModelTest, AfterEveryOperationOfADot) {
    scene.open(makeLevel(5, {{2, 7, 12, 17, 22}, {10, 11, 12, 13, 14}}, "12"));
    Ball* across = scene.dotOn(10);
    Ball* down = scene.dotOn(2);
    Bridge* bridge = scene.board->bridgeWithIndex(12);
    // A pipe starts with its dot's own cell, so 10 is added before 11.
    for (int cell : {10, 11}) {
        ASSERT_NE(across->addLineIndex(cell, nullptr), nullptr);
    }
    // Going from 11 to 12 runs along the row, and the pass along x is the upper one.
    Line* upper = across->addLineIndex(12, bridge);
    ASSERT_NE(upper, nullptr);
    EXPECT_TRUE(upper->isOverlayBrige());
    EXPECT_EQ(across->addLineIndex(7, bridge), nullptr);  // no turn on the bridge
    // Works only if the refused 7 left the pipe ending on 12, from where 13 is straight on.
    ASSERT_NE(across->addLineIndex(13, bridge), nullptr);
    expectBoardShowsModel(false);
    // Goes round the bridge and ends on 13, the cell where the other pipe ends.
    for (int cell : {2, 7, 8, 13}) {
        down->addLineIndex(cell, nullptr);
    }
    // Cell 13 is the only one the two pipes share, so just the last segment is hidden, and it
    // stays in the pipe.
    across->hideLineWithLines(down->getLinesDraw());
    EXPECT_TRUE(across->getLastLineDraw()->isHideLine());
    expectBoardShowsModel(false);
    across->removeLineHide();
    expectBoardShowsModel(false);
    down->removeLineWithIndex(7);
    expectBoardShowsModel(false);
    // Index 1 is the segment on 11; it goes together with what follows, leaving the dot's own
    // cell.
    across->removeLineFromLine(across->getLinesDraw()[1], true);
    EXPECT_EQ(scene.pipe(10), (std::vector<int>{10}));
    expectBoardShowsModel(false);
    for (int cell : {11, 6, 1}) {
        across->addLineIndex(cell, nullptr);
    }
    across->removeLine(across->getLinesDraw()[2]);  // out of the middle
    // Taking out 6 keeps the 1 behind it, although 11 and 1 are not neighbours: this removal does
    // not cut the tail.
    EXPECT_EQ(scene.pipe(10), (std::vector<int>{10, 11, 1}));
    expectBoardShowsModel(false);
    across->removeAllLineDraw();
    down->removeAllLineDraw();
    expectBoardShowsModel(false);
}

TEST_F(DrawnModelTest, ASegmentRemovedAsAnyNodeTakesItsSquareAndEdge) {
    scene.open(makeLevel(5, {{0, 1, 2}}));
    scene.drag({0, 1});
    Line* line = scene.dotOn(0)->getLastLineDraw();
    ASSERT_NE(line, nullptr);
    // Fetched before the removal, because the segment may be gone afterwards; from then on the
    // pointers are only compared, never followed.
    const engine::Node* square = line->getBackground();
    const engine::Node* edge = line->getEdgeLine();
    // Removal through the base type must clean up as well, for callers that do not know they hold
    // a segment.
    engine::Node* node = line;
    node->removeFromParent();
    for (const engine::Node* child : scene.board->getChildren()) {
        EXPECT_NE(child, line);
        EXPECT_NE(child, square);
        EXPECT_NE(child, edge);
    }
}

}  // namespace
