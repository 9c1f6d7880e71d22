// The circle under the drawing finger: in the pipe's colour, where the finger is, gone with
// the gesture however it ends, and sized two cells wide but never more than 1.5 cm on screen.
#include "board/finger_circle.h"

#include <gtest/gtest.h>

#include "board_harness.h"
#include "support/node_search.h"

using namespace board_test;

namespace {

using FingerCircleTest = BoardTest;

std::vector<FingerCircle*> circles() {
    return testsupport::nodesOf<FingerCircle>();
}

TEST_F(FingerCircleTest, FollowsTheStrokeAndLeavesWithIt) {
    struct Case {
        const char* name;
        char end;  // u(p), c(ancel), e(nded by the board: pause, an overlay)
    } cases[] = {{"lift", 'u'}, {"cancel", 'c'}, {"the board stops taking input", 'e'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.open(snakeLevel());
        scene.down(12);  // an empty cell starts nothing
        EXPECT_TRUE(circles().empty());
        scene.up(12);

        scene.down(10);
        FingerCircle* circle = scene.board->getFingerCircle();
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(circles().size(), 1u);
        EXPECT_EQ(circle->getColor(), scene.dotOn(10)->getColour().rgb());
        auto under = [&](engine::Vec2 point) {
            return (scene.board->convertToWorldSpace(circle->getPosition()) - point).length();
        };
        EXPECT_LT(under(scene.screenPoint(10)), 0.01f);
        // Between cell centres too: it is under the finger, not on a cell.
        const engine::Vec2 between = (scene.screenPoint(11) + scene.screenPoint(12)) * 0.5f;
        scene.queuePoint(Phase::Moved, between);
        scene.frame();
        EXPECT_LT(under(between), 0.01f);
        // Another finger does not take it along.
        scene.queue(Phase::Began, 20, 1);
        scene.queue(Phase::Moved, 21, 1);
        scene.frame();
        EXPECT_LT(under(between), 0.01f);
        scene.queue(Phase::Ended, 21, 1);
        scene.frame();

        if (c.end == 'e') {
            scene.board->endGesture();
        } else {
            scene.queuePoint(c.end == 'u' ? Phase::Ended : Phase::Cancelled, between);
        }
        scene.frame();
        EXPECT_EQ(scene.board->getFingerCircle(), nullptr);
        EXPECT_TRUE(circles().empty());
    }
}

TEST_F(FingerCircleTest, TwoCellsWideButNoMoreThanOneAndAHalfCentimetres) {
    // No density known here: a screen unit counts as 1/160 inch, as on a phone.
    auto largest = [](float windowWidth) { return 1.5f / 2.54f * 160 / (windowWidth / 768); };
    struct Case {
        int width, height, size;
        float diameter;  // design units
    } cases[] = {
        {768, 1366, 5, largest(768)},             // 94.5: much less than two cells
        {768, 1366, 14, largest(768)},            // 108.6 for two cells: still too wide
        {360, 780, 5, largest(360)},              // 201.6
        {360, 780, 14, 2 * 768.0f / 14 * 0.99f},  // two cells, under the 201.6
        {1560, 720, 5, 1.5f / 2.54f * 160 / (720.0f / 1366)},  // the frame shown 720 high: 179
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", " +
                     std::to_string(c.size) + " cells");
        engine::SceneRunner::instance().setViewSize(c.width, c.height);
        std::vector<int> row;
        for (int cell = 0; cell < c.size; ++cell) {
            row.push_back(cell);
        }
        levelOptions().setLevel(makeLevel(c.size, {row}), c.size);
        scene.open();
        scene.down(0);
        const FingerCircle* circle = scene.board->getFingerCircle();
        ASSERT_NE(circle, nullptr);
        const float diameter =
            circle->getContentSize().width * circle->getScale() * scene.board->getScreenScale();
        EXPECT_NEAR(diameter, c.diameter, 0.05f);
        scene.up(0);
    }
    engine::SceneRunner::instance().setViewSize(0, 0);
}

}  // namespace
