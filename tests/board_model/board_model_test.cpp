// The board's rules played on the model alone, as a finger would play them.
#include "board/board_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Pair = BoardModel::Pair;
constexpr int kNone = BoardModel::kNone;

// 5 × 5 with a bridge on the centre cell 12: pair 1 runs down column 2 (dots 0 and 1 on cells 2
// and 22), pair 2 along row 2 (dots 2 and 3 on cells 10 and 14).
BoardModel bridgeBoard() {
    // Cells are numbered row by row, cell = 5 * row + column, so a step of 1 goes along x and a
    // step of 5 along y. Both solutions run through 12, which lies on column 2 of row 2.
    return BoardModel(5, {{1, {2, 7, 12, 17, 22}}, {2, {10, 11, 12, 13, 14}}}, {12});
}

// 5 × 5 without bridges: pairs 1 and 2 snake through two rows each, pair 3 fills the last row.
BoardModel snakeBoard() {
    // The dots of pair 1 sit on 0 and 5, one above the other, so a single step can join them
    // without following the stored route. Tests below use that short cut.
    return BoardModel(5,
                      {{1, {0, 1, 2, 3, 4, 9, 8, 7, 6, 5}},
                       {2, {10, 11, 12, 13, 14, 19, 18, 17, 16, 15}},
                       {3, {20, 21, 22, 23, 24}}},
                      {});
}

// Down on the first cell, through the rest, and (with lift) up.
void drag(BoardModel& board, const std::vector<int>& cells, bool lift = true) {
    // The list must not be empty, since its front is the touch. What begin() and step() answer is
    // ignored on purpose: a refused cell does not stop the gesture, and the pipe left behind shows
    // the refusal.
    board.touchDown();
    board.begin(cells.front());
    for (size_t i = 1; i < cells.size(); ++i) {
        board.step(cells[i]);
    }
    // Without the lift the board stays in the middle of a gesture, where crossed segments are
    // marked but not yet cut off.
    if (lift) {
        board.end();
    }
}

// Cells run from the dot outwards. Each dot has its own pipe, so a pair drawn from its second dot
// shows up under that dot and leaves the first one's list empty.
std::vector<int> cellsOf(const BoardModel& board, int dot) {
    std::vector<int> cells;
    for (const BoardModel::Segment& segment : board.pipe(dot)) {
        cells.push_back(segment.cell);
    }
    return cells;
}

// Flag i belongs to cell i of cellsOf() for the same dot.
std::vector<bool> hiddenOf(const BoardModel& board, int dot) {
    std::vector<bool> flags;
    for (const BoardModel::Segment& segment : board.pipe(dot)) {
        flags.push_back(segment.hidden);
    }
    return flags;
}

TEST(BoardModelRules, WhereAPipeMayGo) {
    struct Case {
        const char* name;
        // Each gesture is a whole drag with its lift, and the next one starts from the pipe it
        // left.
        std::vector<std::vector<int>> gestures;  // all on the bridge board
        int dot;
        std::vector<int> pipe;
    };
    // A refused step leaves the pipe's end where it was, and later steps are judged from that end.
    // For {10, 12, 11} the jump to 12 is refused, then 11 is next to 10 and is taken, which gives
    // {10, 11}.
    const Case cases[] = {
        {"a diagonal step is refused", {{10, 16}}, 2, {10}},
        {"a jump of two cells is refused", {{10, 12}}, 2, {10}},
        {"the pipe waits at its end for the finger", {{10, 12, 11}}, 2, {10, 11}},
        {"another pair's dot blocks", {{10, 5, 0, 1, 2, 3}}, 2, {10, 5, 0, 1}},
        {"back on its own dot the pipe retreats", {{10, 11, 6, 10}}, 2, {10}},
        {"back over its own cell the pipe retreats", {{10, 11, 6, 11}}, 2, {10, 11}},
        {"a complete pipe refuses more", {{10, 11, 12, 13, 14, 9}}, 2, {10, 11, 12, 13, 14}},
        {"a complete pipe shortened grows again",
         {{10, 11, 12, 13, 14, 13, 8}},
         2,
         {10, 11, 12, 13, 8}},
        {"along x over the bridge", {{10, 11, 12, 13}}, 2, {10, 11, 12, 13}},
        {"no turn on the bridge after x", {{10, 11, 12, 7}}, 2, {10, 11, 12}},
        {"no turn on the bridge after x from the right", {{14, 13, 12, 17}}, 3, {14, 13, 12}},
        {"along y over the bridge", {{2, 7, 12, 17}}, 0, {2, 7, 12, 17}},
        {"no turn on the bridge after y", {{2, 7, 12, 11}}, 0, {2, 7, 12}},
        {"no turn on the bridge after y from below", {{22, 17, 12, 13}}, 1, {22, 17, 12}},
        {"a touch on the pipe cuts after the cell and draws on",
         {{10, 11, 6, 1}, {11, 16}},
         2,
         {10, 11, 16}},
        {"a touch on a dot empties its partner's pipe", {{14, 13, 8}, {10}}, 3, {}},
        {"a touch on a dot cuts its own pipe to the dot", {{10, 11, 6}, {10}}, 2, {10}},
        {"a touch on an empty cell starts nothing", {{6, 7, 8}}, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardModel board = bridgeBoard();
        for (const std::vector<int>& gesture : c.gestures) {
            drag(board, gesture);
        }
        EXPECT_EQ(cellsOf(board, c.dot), c.pipe);
        // Holds also for the gesture that began on an empty cell and drew nothing.
        EXPECT_FALSE(board.isDrawing());
    }
}

TEST(BoardModelRules, PassesAtABridge) {
    struct Case {
        std::vector<int> cells;
        std::vector<bool> upper;
    };
    // Along x the pipe goes over the bridge on its cell and on the next one.
    const Case cases[] = {
        {{10, 11, 12, 13, 14}, {false, false, true, true, false}},
        {{14, 13, 12, 11, 10}, {false, false, true, true, false}},
        {{2, 7, 12, 17, 22}, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        BoardModel board = bridgeBoard();
        drag(board, c.cells);
        // The pipe is kept under the dot it was started from: the run from 14 is found under dot
        // 3, not dot 2.
        const int dot = board.dotOn(c.cells.front());
        // Stops the test if the pipe came out short, because the loop below indexes it by the
        // positions of the expected cells.
        ASSERT_EQ(cellsOf(board, dot), c.cells);
        for (size_t i = 0; i < c.cells.size(); ++i) {
            SCOPED_TRACE(c.cells[i]);
            EXPECT_EQ(board.pipe(dot)[i].upperPass, c.upper[i]);
            // The segment on the bridge and the one after it both carry the bridge's cell. For {2,
            // 7, 12, 17, 22} these are 12 and 17; the segments on 2, 7 and 22 carry kNone.
            EXPECT_EQ(board.pipe(dot)[i].bridge,
                      c.cells[i] == 12 || (i > 0 && c.cells[i - 1] == 12) ? 12 : kNone);
        }
    }
}

TEST(BoardModelRules, WhatACrossingPipeHides) {
    struct Case {
        const char* name;
        std::vector<int> first;   // drawn and lifted
        std::vector<int> second;  // drawn over it, finger still down
        std::vector<bool> hiddenWhileDrawn;
        std::vector<int> firstAfterLift;
    };
    // On a plain cell the hiding starts at the crossed segment and runs to the pipe's end:
    // entering 11 hides 11 to 14, and the lift leaves {10}. On the bridge it happens when both
    // pipes pass along the same axis, as when one comes to 12 from 11 and the other from 13.
    const Case cases[] = {
        {"one pipe along each axis of a bridge",
         {2, 7, 12, 17, 22},
         {10, 11, 12, 13, 14},
         {false, false, false, false, false},
         {2, 7, 12, 17, 22}},
        {"the other way round",
         {10, 11, 12, 13, 14},
         {2, 7, 12, 17, 22},
         {false, false, false, false, false},
         {10, 11, 12, 13, 14}},
        {"a bridge, both along x", {10, 11, 12}, {2, 7, 8, 13, 12}, {false, false, true}, {10, 11}},
        {"a bridge, both along y", {2, 7, 12}, {10, 15, 16, 17, 12}, {false, false, true}, {2, 7}},
        {"a plain cell",
         {10, 11, 12, 13, 14},
         {2, 7, 6, 11},
         {false, true, true, true, true},
         {10}},
        {"drawn back off the crossed cell",
         {10, 11, 12, 13, 14},
         {2, 7, 6, 11, 6},
         {false, false, false, false, false},
         {10, 11, 12, 13, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardModel board = bridgeBoard();
        drag(board, c.first);
        const int crossed = board.dotOn(c.first.front());
        // The finger stays down because the lift cuts the hidden segments away, and the flags
        // could no longer be read. Until then, drawing back off the crossed cell brings them back.
        drag(board, c.second, false);
        EXPECT_EQ(hiddenOf(board, crossed), c.hiddenWhileDrawn);
        board.end();
        EXPECT_EQ(cellsOf(board, crossed), c.firstAfterLift);
        for (int dot = 0; dot < board.dotCount(); ++dot) {
            for (const BoardModel::Segment& segment : board.pipe(dot)) {
                EXPECT_FALSE(segment.hidden);  // nothing hidden between gestures
            }
        }
    }
}

TEST(BoardModelRules, OnlyOppositePassesShareABridge) {
    struct Case {
        bool ownUpper;
        bool otherUpper;
        bool onBridge;
        bool hidden;
    };
    // Off the bridge, different passes do not help: the last case is hidden although one segment
    // is upper and the other is not.
    const Case cases[] = {
        {false, true, true, false}, {true, false, true, false}, {false, false, true, true},
        {true, true, true, true},   {false, true, false, true},
    };
    for (const Case& c : cases) {
        // The pipe 6, 7, 8 is the same in each case; what varies is whether its middle cell is a
        // bridge.
        BoardModel board(5, {{1, {6, 7, 8}}},
                         c.onBridge ? std::vector<int>{7} : std::vector<int>{});
        ASSERT_TRUE(board.extend(0, 6, kNone));
        ASSERT_TRUE(board.extend(0, 7, kNone));
        ASSERT_TRUE(board.extend(0, 8, kNone));
        BoardModel::Pipe own = board.pipe(0);
        // own[1] is the segment on 7. Writing its pass into a snapshot and restoring it lets the
        // case choose the pass, whatever extend() gave it.
        own[1].upperPass = c.ownUpper;
        BoardModel::State state = board.snapshot();
        state.pipes[0] = own;
        ASSERT_TRUE(board.restore(state));
        BoardModel::Segment other;
        other.cell = 7;
        other.upperPass = c.otherUpper;
        board.hideUnder(0, {other});
        // The segment on 6 comes before the crossing and stays visible, while 8 shares the fate of
        // 7.
        EXPECT_EQ(hiddenOf(board, 0), (std::vector<bool>{false, c.hidden, c.hidden}));
    }
}

TEST(BoardModelRules, FinishedOnlyAlongTheStoredSolution) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> gestures;
        // Asked of both dots of the pair, since the pipe may have been drawn from either one.
        bool pairOne;
        bool level;
    };
    const std::vector<int> two = {10, 11, 12, 13, 14, 19, 18, 17, 16, 15};
    const std::vector<int> three = {20, 21, 22, 23, 24};
    // The route {0, 5} does join the two dots, yet it is not the stored solution, so neither the
    // pair nor the level counts as finished.
    const Case cases[] = {
        {"every pair on its solution", {{0, 1, 2, 3, 4, 9, 8, 7, 6, 5}, two, three}, true, true},
        {"drawn from the second dot", {{5, 6, 7, 8, 9, 4, 3, 2, 1, 0}, two, three}, true, true},
        {"joined by another route", {{0, 5}, two, three}, false, false},
        {"one pair left open", {two, three}, false, false},
        {"one pair a cell short",
         {{0, 1, 2, 3, 4, 9, 8, 7, 6, 5}, two, {20, 21, 22, 23}},
         true,
         false},
        {"nothing drawn", {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardModel board = snakeBoard();
        for (const std::vector<int>& gesture : c.gestures) {
            drag(board, gesture);
        }
        EXPECT_EQ(board.isFinished(0) || board.isFinished(1), c.pairOne);
        EXPECT_EQ(board.isLevelFinish(), c.level);
    }
    // A board without pairs has nothing left open, but must not count as finished.
    EXPECT_FALSE(BoardModel(5, {}, {}).isLevelFinish());
}

TEST(BoardModelRules, WhichGesturesAreMoves) {
    // One board serves the whole table, because each answer depends on which pipe the gestures
    // before it added to last. The order of the rows matters.
    BoardModel board = snakeBoard();
    struct Gesture {
        const char* name;
        std::vector<int> cells;
        bool move;
    };
    // What counts is the pipe, not the pair: going from the dot on 0 to its partner on 5 is a new
    // move. Cuts alone are not moves. In the last row 26 is off the board and 14 is not next to
    // 20, so nothing is added.
    const Gesture gestures[] = {
        {"the board's first addition", {0, 1, 2}, true},
        {"the same pipe again", {2, 3}, false},
        {"a tap on a dot whose pipe only gets cut", {0}, false},
        {"the partner's pipe", {5, 6}, true},
        {"another pair", {20, 21, 22}, true},
        {"a cut in the middle of the last pipe drawn", {21}, false},
        {"back to the first pair, from the cut", {5, 6, 7}, true},
        {"cells refused", {20, 26, 14}, false},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        drag(board, g.cells);
        EXPECT_EQ(board.isIncMove(), g.move);
    }
}

TEST(BoardModelRules, TheOrderPairsWereJoinedIn) {
    BoardModel board = snakeBoard();
    drag(board, {20, 21, 22, 23, 24});
    drag(board, {0, 5});
    // These are pair numbers, not dots. Pair 1 is listed although it was joined by the short cut,
    // so closed is a weaker state than finished.
    EXPECT_EQ(board.closedPairs(), (std::vector<int>{3, 1}));
    drag(board, {24});  // cut back to a dot: pair 3 is open again
    EXPECT_EQ(board.closedPairs(), (std::vector<int>{1}));
    drag(board, {20, 21, 22, 23, 24});
    // Joined again, pair 3 goes to the end of the list and does not get its old place back.
    EXPECT_EQ(board.closedPairs(), (std::vector<int>{1, 3}));
    // Crossed and lifted: a pipe that loses its tail is open again.
    drag(board, {10, 11, 16, 21});
    EXPECT_EQ(board.closedPairs(), (std::vector<int>{1}));
    ASSERT_TRUE(board.undo());
    // Undo restores the order along with the cut pipe.
    EXPECT_EQ(board.closedPairs(), (std::vector<int>{1, 3}));
}

TEST(BoardModelUndo, PutsBackTheStateBeforeEachChangingGesture) {
    BoardModel board = bridgeBoard();
    // seen[i] is the state after i gestures, with the untouched board at index 0.
    std::vector<BoardModel::State> seen{board.snapshot()};
    const std::vector<std::vector<int>> gestures = {
        {10, 11, 12, 13}, {2, 7, 12, 17}, {2, 7, 6, 11}, {14}, {14, 13, 8}};
    for (const std::vector<int>& gesture : gestures) {
        drag(board, gesture);
        seen.push_back(board.snapshot());
    }
    // Gestures that leave the pipes as they were leave nothing to take back.
    drag(board, {5});
    // 11 is the end of the pipe from 2, so this gesture adds 16 and draws back off it. The pipes
    // at the lift equal those at the touch, and an undo step here would put the loop below out by
    // one.
    drag(board, {11, 16, 11});
    EXPECT_EQ(board.snapshot().pipes, seen.back().pipes);
    // The last entry is the present state, so the walk starts one before it: with six states i
    // runs 4, 3, 2, 1, 0. The test comes before the decrement, which keeps the unsigned index from
    // wrapping.
    for (size_t i = seen.size() - 1; i-- > 0;) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(board.undo());
        EXPECT_EQ(board.snapshot(), seen[i]);
    }
    EXPECT_FALSE(board.canUndo());
    EXPECT_FALSE(board.undo());
    // The move rule remembers the last pipe drawn as it was.
    drag(board, {10, 11});
    EXPECT_TRUE(board.isIncMove());
}

TEST(BoardModelUndo, NotWhileAFingerDraws) {
    BoardModel board = bridgeBoard();
    drag(board, {10, 11});
    drag(board, {11, 6}, false);
    const BoardModel::State drawing = board.snapshot();
    EXPECT_FALSE(board.undo());
    // Refused because a finger is down; the same call after the lift is refused for not fitting
    // the board.
    EXPECT_FALSE(board.restore(BoardModel::State()));
    EXPECT_EQ(board.snapshot(), drawing);
    board.end();
    EXPECT_FALSE(board.restore(BoardModel::State()));  // a snapshot of another board
    // A snapshot fits when it comes from a board of the same layout, even another object. This one
    // is of an undrawn board, so restoring it empties the pipe.
    EXPECT_TRUE(board.restore(bridgeBoard().snapshot()));
    EXPECT_TRUE(cellsOf(board, 2).empty());
}

// Segments of other pipes than the dot's that a crossing hides.
int hiddenElsewhere(const BoardModel& board, int dot) {
    int hidden = 0;
    for (int other = 0; other < board.dotCount(); ++other) {
        for (const BoardModel::Segment& segment : board.pipe(other)) {
            hidden += other != dot && segment.hidden ? 1 : 0;
        }
    }
    return hidden;
}

// The queries are asked of a board at rest about any cell of a pipe, and checked against a real
// step() made on a copy whose pipe has been taken back to that cell.
TEST(BoardModelQueries, MayStepAndStepCostAnswerAsTheStepWouldGo) {
    BoardModel board = bridgeBoard();
    drag(board, {2, 7, 12});
    drag(board, {10, 11, 6, 1});
    for (int dot = 0; dot < board.dotCount(); ++dot) {
        const std::vector<int> pipe = cellsOf(board, dot);
        for (int from : pipe) {
            for (int to = 0; to < 25; ++to) {
                BoardModel trial = board;
                trial.touchDown();
                ASSERT_TRUE(trial.begin(trial.dotCell(dot)));
                // Lay the pipe again up to `from`, as a finger drawing it back would.
                for (size_t i = 1; i < pipe.size() && pipe[i - 1] != from; ++i) {
                    trial.step(pipe[i]);
                }
                SCOPED_TRACE(std::to_string(dot) + ": " + std::to_string(from) + " to " +
                             std::to_string(to));
                // Taken before the step, because a retreat removes cells and the comparison needs
                // the pipe as it was.
                const std::vector<int> before = cellsOf(trial, dot);
                const int hiddenBefore = hiddenElsewhere(trial, dot);
                const bool taken = trial.step(to).taken;
                EXPECT_EQ(board.mayStep(dot, from, to), taken);
                using Cost = BoardModel::StepCost;
                // The order of the tests matters, with refusal first. From 7 on the pipe 2, 7, 12:
                // a step to 13 is diagonal and refused, 2 is a retreat, 6 hides the other pipe's 6
                // and 1 and is a crossing, and 8 is free.
                const Cost expected = !taken ? Cost::Refused
                                      : std::find(before.begin(), before.end(), to) != before.end()
                                          ? Cost::Retreat
                                      : hiddenElsewhere(trial, dot) > hiddenBefore ? Cost::Crossing
                                                                                   : Cost::Free;
                EXPECT_EQ(board.stepCost(dot, from, to), expected);
            }
        }
    }
}

TEST(BoardModelQueries, ATouchOnABridgePicksTheUpperPass) {
    BoardModel board = bridgeBoard();
    drag(board, {2, 7, 12, 17});
    drag(board, {14, 13, 12, 11});
    int dot = kNone;
    int position = kNone;
    // Both pipes have a segment on 12. The one along x from dot 3 is the upper, and 12 is at index
    // 2 of 14, 13, 12, 11.
    ASSERT_TRUE(board.segmentOn(12, dot, position));
    EXPECT_EQ(dot, 3);
    EXPECT_EQ(position, 2);
    ASSERT_TRUE(board.segmentOn(17, dot, position));
    EXPECT_EQ(dot, 0);
    EXPECT_FALSE(board.segmentOn(6, dot, position));
    EXPECT_EQ(board.bridgeForStep(0, 13), kNone);
    // Dot 2 has no pipe here, yet a step onto the bridge cell still names the bridge.
    EXPECT_EQ(board.bridgeForStep(2, 12), 12);
}

}  // namespace
