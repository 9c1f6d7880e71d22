// Gestures the play screen takes away from the finger (pause, the back key, a cancelled touch,
// the background) end as lifts; buttons held when an overlay opens never fire under it.
#include <gtest/gtest.h>

#include "board/ball.h"
#include "board/line.h"
#include "play/game_finish_layer.h"
#include "play/pause_layer.h"
#include "play_fixture.h"
#include "screens/rate_popup_layer.h"
#include "store/data_helper.h"
#include "support/board_invariants.h"

namespace playtest {
namespace {

using Phase = engine::EventDispatcher::TouchPhase;
using Interruptions = PlayTest;

// The first two pause the game as well as ending the stroke; the other two only end it.
enum class Interruption { PauseBySecondFinger, BackKey, Cancel, Background };

// Expects finger 0 to be down on the board, as press() leaves it. None of the ways lifts that
// finger through a normal Ended touch, so the screen itself has to finish the stroke.
void interrupt(Interruption how) {
    switch (how) {
        case Interruption::PauseBySecondFinger:
            // The pause button is pressed and lifted by finger 1 while finger 0 is still drawing.
            PlayTest::touch(Phase::Began, kPauseButton, 1);
            PlayTest::touch(Phase::Ended, kPauseButton, 1);
            break;
        case Interruption::BackKey:
            PlayTest::backKey();
            break;
        case Interruption::Cancel:
            // The cancelled touch is reported away from the cells being drawn. The pipe must still
            // end where the finger last drew, not be led towards this point.
            PlayTest::touch(Phase::Cancelled, {10, 10});
            break;
        case Interruption::Background:
            // Stopping and restarting the loop stands for a trip to the background; the frame
            // after it lets the screen run again before anything is checked.
            PlayTest::runner().stopLoop();
            PlayTest::runner().startLoop();
            PlayTest::frames(1);
            break;
    }
}

// The finger down on the first cell and through the rest, not lifted.
void press(const std::vector<int>& cells) {
    // No Ended is sent, so the caller decides how the stroke finishes. The list must hold at least
    // one cell, since front() is read without a check.
    PlayTest::touch(Phase::Began, PlayTest::cellPoint(cells.front()));
    for (size_t i = 1; i < cells.size(); ++i) {
        PlayTest::touch(Phase::Moved, PlayTest::cellPoint(cells[i]));
    }
}

// An empty list means the board's invariants hold; comparing with an empty vector makes a failure
// print the faults found.
std::vector<std::string> boardFaults() {
    return testsupport::boardFaults(PlayTest::board());
}

// Cells of the pipe drawn from the dot on `cell`.
std::vector<int> pipeFrom(int cell) {
    // Stays empty both when the cell has no dot and when nothing is drawn from that dot. Otherwise
    // the cells come in the order the dot holds its lines.
    std::vector<int> cells;
    if (const Ball* ball = PlayTest::board()->ballWithIndex(cell)) {
        for (const Line* line : ball->linesDrawn()) {
            cells.push_back(line->getIndex());
        }
    }
    return cells;
}

// Each way of losing the gesture must leave the three cells drawn, count one move and keep the
// board consistent. The old finger's later movement must then add neither cells nor moves.
TEST_F(Interruptions, AGestureTheBoardLosesEndsAsALift) {
    struct Case {
        const char* name;
        Interruption how;
        bool pauses;
    };
    const Case cases[] = {
        {"pause by a second finger", Interruption::PauseBySecondFinger, true},
        {"the back key", Interruption::BackKey, true},
        {"a cancelled touch", Interruption::Cancel, false},
        {"the background", Interruption::Background, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openPlay(0, 9, 0);
        // The pipe must be longer than the four cells used. That keeps pipe[3] short of the second
        // dot, so it is an empty cell from which the later drag can't start a stroke.
        ASSERT_GT(firstPipe().size(), 4u);
        std::vector<int> pipe = firstPipe(4);
        press({pipe[0], pipe[1], pipe[2]});
        interrupt(c.how);
        EXPECT_FALSE(board()->isDrawing());
        EXPECT_EQ(play()->getMoveCount(), 1);
        EXPECT_EQ(playText("Move:"), "Move:1");
        EXPECT_EQ(play()->isGamePaused(), c.pauses);
        EXPECT_EQ(boardFaults(), std::vector<std::string>{});
        // The pause overlay takes touches, so it is closed first; otherwise the leftover finger
        // would be stopped by the overlay and the check would prove nothing about the board.
        if (c.pauses) {
            tap(overlayPanelPoint(1, 1));  // close
        }
        // The finger that drew goes on and lifts: its gesture is over.
        touch(Phase::Moved, cellPoint(pipe[3]));
        touch(Phase::Ended, cellPoint(pipe[3]));
        // A drag from an empty cell starts nothing.
        drag({pipe[3], pipe[2]});
        // Only the cells reached before the interruption belong here. If the old gesture were
        // still alive, pipe[3] would follow them.
        std::vector<int> drawn(pipe.begin(), pipe.begin() + 3);
        EXPECT_EQ(pipeFrom(pipe[0]), drawn);
        EXPECT_EQ(play()->getMoveCount(), 1);
        EXPECT_EQ(boardFaults(), std::vector<std::string>{});
    }
}

// The interruption comes when the last pair is already joined but the finger is still down. Ending
// the stroke as a lift then completes the level, and the level-cleared overlay must win over the
// pause that two of the ways ask for.
TEST_F(Interruptions, AClearingStrokeTheBoardLosesClearsTheLevel) {
    for (Interruption how : {Interruption::PauseBySecondFinger, Interruption::BackKey,
                             Interruption::Cancel, Interruption::Background}) {
        SCOPED_TRACE(static_cast<int>(how));
        openPlay(1, 2, 0);
        const int pairs = static_cast<int>(solution().size());
        ASSERT_GT(pairs, 1);
        solveAllButLast();
        press(solution().back());
        interrupt(how);
        frames(2);
        EXPECT_NE(overlay<GameFinishLayer>(), nullptr);
        EXPECT_EQ(overlay<PauseLayer>(), nullptr);
        // Each pair takes one stroke, so the move count equals the number of pairs. The stored
        // record must hold the same number, which shows that the interrupted stroke was counted
        // before the result was saved.
        EXPECT_EQ(play()->getMoveCount(), pairs);
        EXPECT_EQ(DataHelper::Get(1, 2, 0)["move"].asInt(), pairs);
        EXPECT_EQ(boardFaults(), std::vector<std::string>{});
    }
}

// Finger 1 holds a button while finger 0 draws the clearing stroke. The button is lifted either in
// the same frame as that stroke or once the overlay is up, and in neither case may it act.
TEST_F(Interruptions, AButtonHeldWhenAnOverlayOpensDoesNotFireUnderIt) {
    struct Case {
        const char* name;
        engine::Vec2 button;
        bool liftWithTheClearingStroke;  // in the same frame, before the overlay is up
        int clearsBefore;                // 2: the rate popup comes with this clear
    };
    const Case cases[] = {
        {"pause", kPauseButton, false, 0},
        {"hint", kHintButton, false, 0},
        {"next", kNextButton, false, 0},
        {"pause, under the rate popup too", kPauseButton, false, 2},
        {"pause, lifted with the clearing stroke", kPauseButton, true, 0},
        {"hint, lifted with the clearing stroke", kHintButton, true, 0},
        {"next, lifted with the clearing stroke", kNextButton, true, 0},
        {"replay, lifted with the clearing stroke", kReplayButton, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings().setInt("skejhiq3ng", c.clearsBefore);
        // The stock is filled for each row so that a hint button firing by mistake would have
        // something to spend and would show in the checks.
        settings().setInt("lkdfjgha", 3);
        GamePlayScene* screen = openPlay(0, 0, 1);
        // Read after opening, because opening the screen can itself rewrite the stock.
        const int hints = settings().getInt("lkdfjgha");
        solveAllButLast();
        touch(Phase::Began, c.button, 1);
        const std::vector<int> last = solution().back();
        press(last);
        // Queued touches wait for the next frame, which lets both lifts arrive together. The
        // clearing lift is queued first, so the button's lift comes when the level is already won
        // but no overlay covers it yet.
        runner().queueTouch(Phase::Ended, 0, cellPoint(last.back()));
        if (c.liftWithTheClearingStroke) {
            runner().queueTouch(Phase::Ended, 1, c.button);
        }
        frames(2);
        if (!c.liftWithTheClearingStroke) {
            touch(Phase::Ended, c.button, 1);
        }
        frames(1);
        // An unchanged screen pointer shows that neither next nor replay has replaced the screen.
        EXPECT_EQ(play(), screen);
        EXPECT_NE(overlay<GameFinishLayer>(), nullptr);
        // A count of 2 before this clear makes it the third, which brings the popup; with 0 it is
        // the first and brings none.
        EXPECT_EQ(overlay<RatePopupLayer>() != nullptr, c.clearsBefore == 2);
        EXPECT_EQ(overlay<PauseLayer>(), nullptr);
        EXPECT_FALSE(screen->isGamePaused());
        EXPECT_FALSE(board()->isHintShown());
        EXPECT_EQ(settings().getInt("lkdfjgha"), hints);
        EXPECT_TRUE(DataHelper::LevelComplate(0, 0, 1));
    }
}

// The same rule without a cleared level: the button goes down before the pause and up after it.
// Had next fired, the screen would be another one and the stored level 2 instead of 1.
TEST_F(Interruptions, AButtonHeldWhenTheBackKeyPausesDoesNotFire) {
    GamePlayScene* screen = openPlay(0, 0, 1);
    touch(Phase::Began, kNextButton, 1);
    backKey();
    ASSERT_TRUE(screen->isGamePaused());
    touch(Phase::Ended, kNextButton, 1);
    EXPECT_EQ(play(), screen);
    EXPECT_EQ(settings().getInt("Level_Select"), 1);
}

}  // namespace
}  // namespace playtest
