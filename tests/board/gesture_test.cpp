// Drawing pipes with a finger: extension, retreat, dots of other pairs, taps and cuts, moves.
#include <gtest/gtest.h>

#include "board_harness.h"
#include "engine/audio.h"

using namespace board_test;

namespace {

constexpr int kOff = kOffBoard;

// Steps are replayed on a fresh board and then one dot's pipe is compared, cell by cell from that
// dot outwards.
struct PipeCase {
    const char* name;
    std::vector<ScriptedTouch> steps;
    int dot;  // the dot whose pipe is checked
    std::vector<int> expected;
};

using GestureTest = BoardTest;

// A sample may lie several cells from the last one, so the board walks the cells between and
// treats each as its own step. The walk stops at the first refusal: from 20 towards 5 the next
// cell is 15, a dot of another pair, so the pipe stays at 20. It also stops on completion: from 0
// towards 10 it reaches the partner at 5 and goes no further.
TEST_F(GestureTest, EveryCellTheFingerEntersIsOneStep) {
    const PipeCase cases[] = {
        {"two cells in one sample", {{'d', 0}, {'m', 2}}, 0, {0, 1, 2}},
        {"a diagonal sample through a corner goes on along x first",
         {{'d', 0}, {'m', 6}},
         0,
         {0, 1, 6}},
        {"retreat along the pipe in one sample", {{'d', 0}, {'m', 4}, {'m', 1}}, 0, {0, 1}},
        {"back onto its own dot", {{'d', 0}, {'m', 1}, {'m', 2}, {'m', 1}, {'m', 0}}, 0, {0}},
        {"complete pipe refuses", {{'d', 0}, {'m', 5}, {'m', 6}}, 0, {0, 5}},
        {"completing ends the sample's walk", {{'d', 0}, {'m', 10}}, 0, {0, 5}},
        {"complete pipe grows after a retreat",
         {{'d', 0}, {'m', 5}, {'m', 0}, {'m', 1}},
         0,
         {0, 1}},
        {"other pair's dot stops the finger",
         {{'d', 0}, {'m', 1}, {'m', 6}, {'m', 11}, {'m', 10}, {'m', 16}},
         0,
         {0, 1, 6, 11, 16}},
        {"a refused cell ends the sample's walk", {{'d', 20}, {'m', 5}}, 20, {20}},
        {"the pipe waits until the finger comes back next to it",
         {{'d', 20}, {'m', 10}, {'m', 11}, {'m', 16}, {'m', 21}},
         20,
         {20, 21}},
        {"drawing from the second dot", {{'d', 5}, {'m', 6}, {'m', 7}}, 5, {5, 6, 7}},
        {"begin on an empty cell starts nothing", {{'d', 1}, {'m', 0}, {'m', 5}}, 0, {}},
        {"begin off the board starts nothing", {{'d', kOff}, {'m', 0}, {'m', 1}}, 0, {}},
        {"moves after the lift draw nothing", {{'d', 0}, {'m', 1}, {'u', 1}, {'m', 2}}, 0, {0, 1}},
        {"a sample off the board draws up to its edge",
         {{'d', 20}, {'m', 21}, {'m', 21, 0, -1000}},
         20,
         {20, 21, 22, 23, 24}},
        {"the finger coming back on the board goes on where it enters",
         {{'d', 0}, {'m', 0, 0, 200}, {'m', 1}},
         0,
         {0, 1}},
        {"where the finger lifts is its last sample", {{'d', 20}, {'u', 22}}, 20, {20, 21, 22}},
        {"a cancel is no sample", {{'d', 20}, {'m', 21}, {'c', 23}}, 20, {20, 21}},
    };
    for (const PipeCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene.open(snakeLevel());
        scene.play(c.steps);
        EXPECT_EQ(scene.pipe(c.dot), c.expected);
    }
}

TEST_F(GestureTest, CompletingAPipeSoundsOnceAndTouchingItsDotCutsItBack) {
    scene.open(snakeLevel());
    engine::Audio& audio = engine::Audio::instance();
    // The audio object is shared, so the test compares with the count before the gesture instead
    // of expecting an absolute number.
    const int before = audio.effectsPlayed();
    scene.drag({0, 5});
    EXPECT_EQ(audio.effectsPlayed(), before + 1);
    EXPECT_EQ(audio.lastEffect(), "dot.mp3");
    EXPECT_TRUE(scene.board->isIncMove());

    scene.drag({0});
    EXPECT_EQ(scene.pipe(0), std::vector<int>{0});
    // Cutting back to the dot's own cell adds nothing, so it is no move, and it plays no sound.
    EXPECT_FALSE(scene.board->isIncMove());
    EXPECT_EQ(audio.effectsPlayed(), before + 1);
    EXPECT_FALSE(scene.dotOn(0)->isFinish());
}

// The partner takes the pair over: the pipe from 0 is removed whole, which frees cell 1, and a new
// one begins with cell 5 alone.
TEST_F(GestureTest, TouchingThePartnerClearsThePipe) {
    scene.open(snakeLevel());
    scene.drag({0, 1, 2});
    scene.drag({5});
    EXPECT_EQ(scene.pipe(0), std::vector<int>{});
    EXPECT_EQ(scene.pipe(5), std::vector<int>{5});
    EXPECT_EQ(scene.board->lineWithIndex(1), nullptr);
}

TEST_F(GestureTest, TouchingTheMiddleOfAPipeCutsItAndDrawsOnFromThere) {
    scene.open(snakeLevel());
    scene.drag({0, 1, 2, 3, 4});
    // Landing on 2 drops 3 and 4 but keeps 0, 1 and 2; the step to 7 then extends what is left.
    scene.drag({2, 7});
    EXPECT_EQ(scene.pipe(0), (std::vector<int>{0, 1, 2, 7}));
    EXPECT_FALSE(scene.board->isIncMove());  // the same dot took the previous addition
}

// What counts is whether a gesture adds a cell, and whether the dot that gains it differs from the
// one that gained the previous cell. Cuts never count and do not change which dot was last.
TEST_F(GestureTest, AMoveIsAnAdditionToAnotherDotsPipe) {
    struct Gesture {
        const char* name;
        std::vector<int> cells;
        bool move;
    };
    // The rows share one board, so their order matters. Touching 5 lays a first cell for a dot
    // that had none, which is an addition, whereas touching 0 while its pipe is drawn only cuts.
    // Dot 0 made the last addition before the cut at 11 and the refused step from 10 to 5, so
    // growing the pipe of 10 afterwards is a move.
    const Gesture gestures[] = {
        {"first addition on the board", {0, 1}, true},
        {"same dot again", {1, 2}, false},
        {"tap on its own dot only cuts", {0}, false},
        {"another pair", {10, 11, 12}, true},
        {"the partner dot starts again", {5}, true},
        {"the partner dot goes on", {5, 6}, false},
        {"back to the first dot", {0}, true},
        {"cut in the middle of another pipe", {11}, false},
        {"refused cells only", {10, 5}, false},
        {"that pipe grows", {10, 11, 16}, true},
        {"completing the same pipe, then another pair's dot", {16, 15, 20}, false},
    };
    scene.open(snakeLevel());
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        scene.drag(g.cells);
        EXPECT_EQ(scene.board->isIncMove(), g.move);
    }
    // Reaching 15 completed the pipe, so the step on to 20 was refused.
    EXPECT_EQ(scene.pipe(10), (std::vector<int>{10, 11, 16, 15}));
}

TEST_F(GestureTest, CellsTintAsTheFingerEntersThem) {
    scene.open(snakeLevel());
    auto squaresShown = [this] {
        std::vector<bool> shown;
        // One flag per cell of the pipe, in drawing order, so the length of the result checks the
        // number of cells too.
        for (const Line* line : scene.dotOn(0)->linesDrawn()) {
            shown.push_back(!line->isBackgroundHide());
        }
        return shown;
    };
    scene.down(0);
    // The dot's own cell is tinted on touch, before the finger moves.
    EXPECT_EQ(squaresShown(), (std::vector<bool>{true}));
    scene.move(1);
    scene.move(2);
    EXPECT_EQ(squaresShown(), (std::vector<bool>{true, true, true}));
    scene.up(2);
    EXPECT_EQ(squaresShown(), (std::vector<bool>{true, true, true}));
    // Taking the pipe up again keeps them, and a retreat takes the left cells' squares along.
    scene.down(2);
    // Going back from 2 to 1 removes the piece on 2 itself, so the list shrinks instead of gaining
    // a false.
    scene.move(1);
    EXPECT_EQ(squaresShown(), (std::vector<bool>{true, true}));
    scene.up(1);
}

TEST_F(GestureTest, FirstSegmentShowsOnlyItsSquare) {
    scene.open(snakeLevel());
    scene.drag({0, 1});
    const std::vector<Line*> lines = scene.dotOn(0)->getLinesDraw();
    ASSERT_EQ(lines.size(), 2u);
    // The first piece lies under the dot and has no cell before it to join. Asking it to show its
    // line must still leave that line fully transparent; the piece on cell 1 draws the joint.
    lines[0]->setHideLine(false);
    EXPECT_EQ(lines[0]->getDrawLine()->getOpacity(), 0);
    EXPECT_TRUE(lines[1]->getDrawLine()->isVisible());
}

}  // namespace
