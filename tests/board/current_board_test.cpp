// The current board through the real play screen: a replay builds the new board before the
// old screen goes, and the pieces must land on the new one.
#include <gtest/gtest.h>

#include "board/ball.h"
#include "board/line.h"
#include "play/play_fixture.h"

namespace {

class CurrentBoardTest : public playtest::PlayTest {};

TEST_F(CurrentBoardTest, ReplayLeavesTheNewBoardCurrent) {
    openPlay(0, 0, 0);
    GameLayer* old = board();
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(GameLayer::getInstance(), old);

    tap(playtest::kReplayButton);
    frames(2);  // the old screen is released at the end of the replacing frame
    GameLayer* fresh = board();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(GameLayer::getInstance(), fresh);

    // A pipe drawn on the new board puts its squares there.
    Ball* dot = fresh->getBalls().front();
    const std::vector<int>& solution = dot->getLineCorrect();
    ASSERT_GE(solution.size(), 2u);
    const GameOption* option = GameOption::getInstance();
    const auto point = [&](int cell) { return fresh->convertToWorldSpace(option->getPoint(cell)); };
    touch(engine::EventDispatcher::TouchPhase::Began, point(solution[0]));
    touch(engine::EventDispatcher::TouchPhase::Moved, point(solution[1]));
    touch(engine::EventDispatcher::TouchPhase::Ended, point(solution[1]));
    ASSERT_EQ(dot->linesDrawn().size(), 2u);
    for (const Line* line : dot->linesDrawn()) {
        EXPECT_EQ(line->getBackground()->getParent(), fresh);
    }
}

}  // namespace
