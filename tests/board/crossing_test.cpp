// Bridges and crossings on the board: the two drawing styles, hiding and committing.
#include <gtest/gtest.h>

#include "board/bridge.h"
#include "board_harness.h"
#include "common/theme.h"

using namespace board_test;

namespace {

// 5 × 5 with a bridge on the centre cell 12: pair 1 runs down column 2 (dots 2 and 22),
// pair 2 along row 2 (dots 10 and 14).
LevelRecord bridgeLevel() {
    // Cells count row by row, so cell 12 is row 2, column 2, and both solutions list it. The tests
    // rely on that shared cell to get one pass along each axis.
    return makeLevel(5, {{2, 7, 12, 17, 22}, {10, 11, 12, 13, 14}}, "12");
}

class CrossingTest : public BoardTest {};

TEST_F(CrossingTest, PassAlongXIsDrawnOverTheBridgeAndMirroredTowardsLargerX) {
    // `upper` and `mirrored` hold one flag per segment, in the order of `cells`. Both segments
    // that touch the bridge along x are upper: the one entering cell 12 and the one leaving it.
    // The mirrored one is always on the edge between cells 12 and 13, so it is segment 3 going
    // right (12 to 13) but segment 2 going left (13 to 12).
    struct StyleCase {
        const char* name;
        std::vector<int> cells;
        std::vector<bool> upper;
        std::vector<bool> mirrored;
    };
    const StyleCase cases[] = {
        {"left to right",
         {10, 11, 12, 13, 14},
         {false, false, true, true, false},
         {false, false, false, true, false}},
        {"right to left",
         {14, 13, 12, 11, 10},
         {false, false, true, true, false},
         {false, false, true, false, false}},
        {"top to bottom",
         {2, 7, 12, 17, 22},
         {false, false, false, false, false},
         {false, false, false, false, false}},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene.open(bridgeLevel());
        scene.drag(c.cells);
        const std::vector<Line*> lines = scene.dotOn(c.cells.front())->getLinesDraw();
        // The dot's own cell has a segment too, so the counts match. This must hold before the
        // loop indexes the flag vectors by segment.
        ASSERT_EQ(lines.size(), c.cells.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i]->isOverlayBrige(), c.upper[i]);
            EXPECT_EQ(lines[i]->getDrawLine()->isFlippedX(), c.mirrored[i]);
            // An ordinary pass uses 3 for the edge and 4 for the picture, an upper pass 5 and 6.
            // The whole upper pass, edge included, therefore covers the lower one where they
            // cross.
            EXPECT_EQ(lines[i]->getLocalZOrder(), c.upper[i] ? 6 : 4);
            EXPECT_EQ(lines[i]->getBackground()->getLocalZOrder(), c.upper[i] ? 2 : 1);
            // The edge lies under every picture of its pass, exactly where the picture is.
            const engine::Sprite* edge = lines[i]->getEdgeLine();
            const engine::Sprite* picture = lines[i]->getDrawLine();
            ASSERT_NE(edge, nullptr);
            EXPECT_EQ(edge->getParent(), scene.board);
            EXPECT_EQ(edge->getLocalZOrder(), c.upper[i] ? 5 : 3);
            // Step and edge are parts of one picture, so that they share a draw call.
            EXPECT_EQ(picture->getFile(),
                      c.upper[i] ? "game/LineBridgeRounded.png" : "game/LineRounded.png");
            EXPECT_EQ(edge->getFile(), picture->getFile());
            EXPECT_EQ(picture->getContentSize(), engine::Size(172, 128));
            EXPECT_EQ(edge->getContentSize(), engine::Size(182, 56));
            // The edge is a child of the board, while the picture's position is an offset from its
            // line, so the two agree only after the line's position is added.
            EXPECT_EQ(edge->getPosition(), lines[i]->getPosition() + picture->getPosition());
            EXPECT_EQ(edge->getRotation(), picture->getRotation());
            EXPECT_EQ(edge->isFlippedX(), picture->isFlippedX());
            EXPECT_EQ(edge->getScaleX(), picture->getScaleX());
            EXPECT_EQ(edge->getColor(), pipeEdgeColour(storedTheme(), picture->getColor()));
            // The first segment shows no picture, so no edge either.
            EXPECT_EQ(edge->getOpacity(), i == 0 ? 0 : 255);
        }
    }
}

TEST_F(CrossingTest, SegmentPictureSitsOnTheEdgeWithThePreviousCell) {
    scene.open(bridgeLevel());
    scene.drag({22, 17, 12});
    const std::vector<Line*> lines = scene.dotOn(22)->getLinesDraw();
    ASSERT_EQ(lines.size(), 3u);
    // `lines[0]` belongs to the dot on 22, so `lines[1]` is cell 17. Half a cell down from its
    // centre is the border it shares with 22.
    const float s = GameOption::getInstance()->getCellSize();
    // Entered from the cell below.
    EXPECT_EQ(lines[1]->getDrawLine()->getRotation(), 90);
    EXPECT_EQ(lines[1]->getDrawLine()->getPosition(), engine::Vec2(0, -s / 2));
}

TEST_F(CrossingTest, CrossingHidesTheCrossedPipeFromTheCrossingOn) {
    // `hiddenWhileDrawing` has one flag per cell of `first`, read while the second finger stroke
    // is still down; `afterLift` is what remains of `first` once it ends. On the bridge a pipe is
    // cut only when both passes run along the same axis. On ordinary cell 13, segments 13 and 14
    // are hidden first and removed on the lift, leaving 10, 11, 12.
    struct CrossCase {
        const char* name;
        std::vector<int> first;
        std::vector<int> second;
        std::vector<bool> hiddenWhileDrawing;
        std::vector<int> afterLift;
    };
    const CrossCase cases[] = {
        {"bridge, column over row",
         {10, 11, 12, 13, 14},
         {2, 7, 12, 17, 22},
         {false, false, false, false, false},
         {10, 11, 12, 13, 14}},
        {"bridge, row over column",
         {2, 7, 12, 17, 22},
         {10, 11, 12, 13, 14},
         {false, false, false, false, false},
         {2, 7, 12, 17, 22}},
        {"bridge, both along x", {10, 11, 12}, {2, 7, 8, 13, 12}, {false, false, true}, {10, 11}},
        {"bridge, both along y", {2, 7, 12}, {10, 15, 16, 17, 12}, {false, false, true}, {2, 7}},
        {"ordinary cell",
         {10, 11, 12, 13, 14},
         {2, 7, 8, 13},
         {false, false, false, true, true},
         {10, 11, 12}},
        {"dragged back off the crossing",
         {10, 11, 12, 13, 14},
         {2, 7, 8, 13, 8},
         {false, false, false, false, false},
         {10, 11, 12, 13, 14}},
    };
    for (const CrossCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene.open(bridgeLevel());
        scene.drag(c.first);
        // The finger stays down here, because lifting it would turn the hiding into a cut before
        // the flags could be read.
        scene.drag(c.second, false);
        EXPECT_EQ(scene.hidden(c.first.front()), c.hiddenWhileDrawing);
        // Hiding takes only the pictures and their edges; the crossed pipe's squares stay.
        for (const Line* line : scene.dotOn(c.first.front())->linesDrawn()) {
            EXPECT_FALSE(line->isBackgroundHide());
            EXPECT_EQ(line->getEdgeLine()->isVisible(), !line->isHideLine());
        }
        scene.up(c.second.back());
        EXPECT_EQ(scene.pipe(c.first.front()), c.afterLift);
        EXPECT_EQ(scene.hidden(c.first.front()), std::vector<bool>(c.afterLift.size(), false));
        // Removed segments take their squares and edges with them: the board keeps one of
        // each per segment, besides its two strips.
        scene.frame();
        size_t squares = 0;
        size_t edges = 0;
        for (const engine::Node* child : scene.board->getChildren()) {
            squares += dynamic_cast<const engine::ColorLayer*>(child) != nullptr ? 1 : 0;
            auto* sprite = dynamic_cast<const engine::Sprite*>(child);
            // Pictures use the same files as edges, but they are not direct children of the board,
            // so this prefix test counts edges alone.
            edges += sprite != nullptr && sprite->getFile().find("game/Line") == 0;
        }
        // The second pipe is read back from the board, since the last case revisits cell 8 and its
        // touch list is longer than its pipe. In the ordinary cell case 3 + 4 segments give 7
        // edges and 9 colour layers.
        const size_t segments = c.afterLift.size() + scene.pipe(c.second.front()).size();
        EXPECT_EQ(squares, 2 + segments);
        EXPECT_EQ(edges, segments);
    }
}

TEST_F(CrossingTest, CancelledTouchEndsTheGestureAsALift) {
    scene.open(bridgeLevel());
    scene.drag({10, 11, 12, 13, 14});
    scene.drag({2, 7, 8, 13}, false);
    // Wherever the cancel says the finger was, the gesture ends on its last sample.
    scene.touch(Phase::Cancelled, 14);
    // The row pipe is cut just before cell 13, where the last move crossed it. Cell 14, named by
    // the cancel, is not added to the column pipe.
    EXPECT_EQ(scene.pipe(10), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(scene.pipe(2), (std::vector<int>{2, 7, 8, 13}));
    EXPECT_FALSE(scene.board->isDrawing());
    for (int dot : {2, 10}) {
        for (const Line* line : scene.dotOn(dot)->linesDrawn()) {
            EXPECT_FALSE(line->isBackgroundHide());
            EXPECT_FALSE(line->isHideLine());
        }
    }
}

TEST_F(CrossingTest, TouchOnACrossedBridgePicksTheUpperPass) {
    scene.open(bridgeLevel());
    scene.drag({2, 7, 12, 17, 22});
    scene.drag({10, 11, 12, 13, 14});
    // Cell 12 now carries a segment of each pipe, so the lookup has to choose between them.
    Line* picked = scene.board->lineWithIndex(12);
    ASSERT_NE(picked, nullptr);
    EXPECT_TRUE(picked->isOverlayBrige());
    EXPECT_EQ(picked->getBallOrigin(), scene.dotOn(10));

    // A single cell makes `drag` a tap, down and up on 12. It shortens the picked row pipe to end
    // there and leaves the column pipe whole.
    scene.drag({12});
    EXPECT_EQ(scene.pipe(10), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(scene.pipe(2), (std::vector<int>{2, 7, 12, 17, 22}));
}

TEST_F(CrossingTest, BridgesAreFoundByTheirCell) {
    // A colon separates the bridge cells in the header, and the board keeps its bridges in that
    // order.
    scene.open(makeLevel(7, {{0, 1}}, "12:30"));
    const std::vector<Bridge*>& bridges = scene.board->getBridges();
    ASSERT_EQ(bridges.size(), 2u);
    for (int cell = 0; cell < 49; ++cell) {
        Bridge* expected = cell == 12 ? bridges[0] : cell == 30 ? bridges[1] : nullptr;
        EXPECT_EQ(scene.board->bridgeWithIndex(cell), expected) << cell;
    }
    EXPECT_EQ(bridges[1]->getPosition(), GameOption::getInstance()->getPoint(30));

    // Without a bridge list `makeLevel` leaves the fifth header item out. Cell 12 is looked up
    // again here, so a bridge carried over from the previous board would show.
    scene.open(makeLevel(5, {{0, 1}}));
    for (int cell = 0; cell < 25; ++cell) {
        EXPECT_EQ(scene.board->bridgeWithIndex(cell), nullptr);
    }
}

}  // namespace
