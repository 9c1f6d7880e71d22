// More than one finger on the board: the finger that began a gesture owns it until it lifts.
#include <gtest/gtest.h>

#include "board_harness.h"
#include "support/board_invariants.h"

using namespace board_test;

namespace {

constexpr int kOff = kOffBoard;

// One script of interleaved touches and the board it must leave. Pipes lists just the dots worth
// checking, and an empty list means that dot owns no cells at all, not even its own. Moves is the
// total since the level was opened.
struct FingersCase {
    const char* name;
    std::vector<ScriptedTouch> touches;                   // phase, cell, finger
    std::vector<std::pair<int, std::vector<int>>> pipes;  // dot -> its pipe afterwards
    int moves;
};

using FingersTest = BoardTest;

// The second finger always touches something that would matter if it were heard: a dot would start
// a pipe, and a drawn cell would be cut. Its touches are mixed in between those of finger 0, so a
// board that mixed up the two would show a wrong pipe or a wrong move count.
TEST_F(FingersTest, OtherFingersNeitherStartSteerEndNorResetTheGesture) {
    // Being ignored lasts for a finger's whole stay on the screen. In the two-pipe case finger 1
    // lands on 11 while finger 0 draws from 0; when finger 0 lifts, finger 1 still inherits
    // nothing, so its move to 13 leaves the pipe at 10, 11. A finger that lands after the lift,
    // such as finger 2 on 20, does start a gesture. The cancel case names cell 24 although the
    // last sample was 22, and the pipe must stop at 22.
    const FingersCase cases[] = {
        {"second finger off the board",
         {{'d', 0, 0},
          {'m', 1, 0},
          {'d', kOff, 1},
          {'m', 2, 0},
          {'u', kOff, 1},
          {'m', 3, 0},
          {'u', 3, 0}},
         {{0, {0, 1, 2, 3}}},
         1},
        {"second finger on an empty cell",
         {{'d', 0, 0},
          {'m', 1, 0},
          {'d', 12, 1},
          {'m', 13, 1},
          {'u', 13, 1},
          {'m', 2, 0},
          {'u', 2, 0}},
         {{0, {0, 1, 2}}, {10, {}}},
         1},
        {"second finger on another dot",
         {{'d', 0, 0},
          {'m', 1, 0},
          {'d', 10, 1},
          {'m', 11, 1},
          {'m', 2, 0},
          {'u', 11, 1},
          {'m', 3, 0},
          {'u', 3, 0}},
         {{0, {0, 1, 2, 3}}, {10, {}}},
         1},
        {"second finger on the drawn pipe",
         {{'d', 0, 0},
          {'m', 3, 0},
          {'d', 1, 1},
          {'m', 6, 1},
          {'u', 6, 1},
          {'m', 4, 0},
          {'u', 4, 0}},
         {{0, {0, 1, 2, 3, 4}}},
         1},
        {"second finger on the partner dot",
         {{'d', 0, 0}, {'m', 1, 0}, {'d', 5, 1}, {'m', 2, 0}, {'u', 5, 1}, {'u', 2, 0}},
         {{0, {0, 1, 2}}, {5, {}}},
         1},
        {"two fingers on two pipes count one move",
         {{'d', 10, 0},
          {'m', 11, 0},
          {'u', 11, 0},
          {'d', 0, 0},
          {'m', 1, 0},
          {'d', 11, 1},
          {'m', 12, 1},
          {'u', 1, 0},
          {'m', 13, 1},
          {'u', 13, 1}},
         {{0, {0, 1}}, {10, {10, 11}}},
         2},
        {"a finger landing after the lift draws on its own",
         {{'d', 0, 0},
          {'m', 1, 0},
          {'d', 10, 1},
          {'u', 1, 0},
          {'d', 20, 2},
          {'m', 21, 2},
          {'u', 21, 2},
          {'u', 10, 1}},
         {{0, {0, 1}}, {10, {}}, {20, {20, 21}}},
         2},
        {"another finger's cancel changes nothing",
         {{'d', 0, 0}, {'m', 1, 0}, {'d', 10, 1}, {'c', 10, 1}, {'m', 2, 0}, {'u', 2, 0}},
         {{0, {0, 1, 2}}},
         1},
        {"cancel mid-stroke ends the gesture where the finger was",
         {{'d', 20, 0}, {'m', 22, 0}, {'c', 24, 0}, {'m', 23, 0}, {'u', 23, 0}},
         {{20, {20, 21, 22}}},
         1},
        {"a finger put down again without a lift first ends its gesture",
         {{'d', 0, 0}, {'m', 1, 0}, {'d', 10, 0}, {'m', 11, 0}, {'u', 11, 0}},
         {{0, {0, 1}}, {10, {10, 11}}},
         2},
    };
    for (const FingersCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene.open(snakeLevel());
        scene.play(c.touches);
        // A dot that had been touched would hold at least its own cell, so an empty pipe also
        // proves that the second finger's landing was not taken.
        for (const auto& [dot, cells] : c.pipes) {
            EXPECT_EQ(scene.pipe(dot), cells) << "dot on " << dot;
        }
        EXPECT_EQ(scene.moves, c.moves);
        EXPECT_EQ(testsupport::boardFaults(scene.board), std::vector<std::string>{});
    }
}

TEST_F(FingersTest, TheFirstFingerOfAnEventToLandOnAPipeTakesTheGesture) {
    scene.open(snakeLevel());
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    // Finger 0 comes first in the event but lands on an empty cell, which claims nothing, so the
    // gesture goes to finger 1 on the dot at 0. All three phases are queued before the single
    // frame that delivers them.
    runner.queueTouches(Phase::Began, {{0, scene.screenPoint(12)}, {1, scene.screenPoint(0)}});
    runner.queueTouches(Phase::Moved, {{0, scene.screenPoint(13)}, {1, scene.screenPoint(2)}});
    runner.queueTouches(Phase::Ended, {{0, scene.screenPoint(13)}, {1, scene.screenPoint(2)}});
    scene.frame();
    EXPECT_EQ(scene.pipe(0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(scene.moves, 1);
    EXPECT_EQ(testsupport::boardFaults(scene.board), std::vector<std::string>{});
}

TEST_F(FingersTest, EndingTheGestureFromOutsideCommitsItAsALift) {
    // The two routes share cell 12 and no bridge is given, so the second pipe has to cut the first
    // one there.
    scene.open(makeLevel(5, {{10, 11, 12, 13, 14}, {2, 7, 12, 17, 22}}));
    scene.drag({10, 11, 12, 13, 14});
    // The false leaves the finger down, so the gesture is still open when endGesture is called.
    scene.drag({2, 7, 12}, false);
    ASSERT_TRUE(scene.board->isDrawing());
    scene.board->endGesture();
    EXPECT_FALSE(scene.board->isDrawing());
    // The pipe from 10 was complete; losing 12 also costs it everything beyond, which leaves 10
    // and 11.
    EXPECT_EQ(scene.pipe(10), (std::vector<int>{10, 11}));
    EXPECT_EQ(scene.moves, 2);
    EXPECT_EQ(testsupport::boardFaults(scene.board), std::vector<std::string>{});
    // The finger is still down, but its gesture is over.
    scene.move(17);
    scene.up(17);
    EXPECT_EQ(scene.pipe(2), (std::vector<int>{2, 7, 12}));
    EXPECT_EQ(scene.moves, 2);
    scene.board->endGesture();  // between gestures: nothing to end
    EXPECT_EQ(scene.moves, 2);
}

}  // namespace
