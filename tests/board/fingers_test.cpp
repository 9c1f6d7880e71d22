// More than one finger on the board: the finger that began a gesture owns it until it lifts.
#include <gtest/gtest.h>

#include "board_harness.h"
#include "support/board_invariants.h"

using namespace board_test;

namespace {

constexpr int kOff = -1;  // a point above the board

struct Event {
    char phase;  // d(own), m(ove), u(p), c(ancel)
    int finger;
    int cell;
};

struct FingersCase {
    const char* name;
    std::vector<Event> events;
    std::vector<std::pair<int, std::vector<int>>> pipes;  // dot -> its pipe afterwards
    int moves;
};

class FingersTest : public BoardTest {
protected:
    void play(const std::vector<Event>& events) {
        for (const Event& event : events) {
            Phase phase = event.phase == 'd'   ? Phase::Began
                          : event.phase == 'm' ? Phase::Moved
                          : event.phase == 'u' ? Phase::Ended
                                               : Phase::Cancelled;
            if (event.cell == kOff) {
                scene.queuePoint(phase, {384, 1300}, event.finger);
            } else {
                scene.queue(phase, event.cell, event.finger);
            }
            scene.frame();
        }
    }
};

TEST_F(FingersTest, OtherFingersNeitherStartSteerEndNorResetTheGesture) {
    const FingersCase cases[] = {
        {"second finger off the board",
         {{'d', 0, 0},
          {'m', 0, 1},
          {'d', 1, kOff},
          {'m', 0, 2},
          {'u', 1, kOff},
          {'m', 0, 3},
          {'u', 0, 3}},
         {{0, {0, 1, 2, 3}}},
         1},
        {"second finger on an empty cell",
         {{'d', 0, 0},
          {'m', 0, 1},
          {'d', 1, 12},
          {'m', 1, 13},
          {'u', 1, 13},
          {'m', 0, 2},
          {'u', 0, 2}},
         {{0, {0, 1, 2}}, {10, {}}},
         1},
        {"second finger on another dot",
         {{'d', 0, 0},
          {'m', 0, 1},
          {'d', 1, 10},
          {'m', 1, 11},
          {'m', 0, 2},
          {'u', 1, 11},
          {'m', 0, 3},
          {'u', 0, 3}},
         {{0, {0, 1, 2, 3}}, {10, {}}},
         1},
        {"second finger on the drawn pipe",
         {{'d', 0, 0},
          {'m', 0, 3},
          {'d', 1, 1},
          {'m', 1, 6},
          {'u', 1, 6},
          {'m', 0, 4},
          {'u', 0, 4}},
         {{0, {0, 1, 2, 3, 4}}},
         1},
        {"second finger on the partner dot",
         {{'d', 0, 0}, {'m', 0, 1}, {'d', 1, 5}, {'m', 0, 2}, {'u', 1, 5}, {'u', 0, 2}},
         {{0, {0, 1, 2}}, {5, {}}},
         1},
        {"two fingers on two pipes count one move",
         {{'d', 0, 10},
          {'m', 0, 11},
          {'u', 0, 11},
          {'d', 0, 0},
          {'m', 0, 1},
          {'d', 1, 11},
          {'m', 1, 12},
          {'u', 0, 1},
          {'m', 1, 13},
          {'u', 1, 13}},
         {{0, {0, 1}}, {10, {10, 11}}},
         2},
        {"a finger landing after the lift draws on its own",
         {{'d', 0, 0},
          {'m', 0, 1},
          {'d', 1, 10},
          {'u', 0, 1},
          {'d', 2, 20},
          {'m', 2, 21},
          {'u', 2, 21},
          {'u', 1, 10}},
         {{0, {0, 1}}, {10, {}}, {20, {20, 21}}},
         2},
        {"another finger's cancel changes nothing",
         {{'d', 0, 0}, {'m', 0, 1}, {'d', 1, 10}, {'c', 1, 10}, {'m', 0, 2}, {'u', 0, 2}},
         {{0, {0, 1, 2}}},
         1},
        {"cancel mid-stroke ends the gesture where the finger was",
         {{'d', 0, 20}, {'m', 0, 22}, {'c', 0, 24}, {'m', 0, 23}, {'u', 0, 23}},
         {{20, {20, 21, 22}}},
         1},
        {"a finger put down again without a lift first ends its gesture",
         {{'d', 0, 0}, {'m', 0, 1}, {'d', 0, 10}, {'m', 0, 11}, {'u', 0, 11}},
         {{0, {0, 1}}, {10, {10, 11}}},
         2},
    };
    for (const FingersCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene.open(snakeLevel());
        play(c.events);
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
    runner.queueTouches(Phase::Began, {{0, scene.screenPoint(12)}, {1, scene.screenPoint(0)}});
    runner.queueTouches(Phase::Moved, {{0, scene.screenPoint(13)}, {1, scene.screenPoint(2)}});
    runner.queueTouches(Phase::Ended, {{0, scene.screenPoint(13)}, {1, scene.screenPoint(2)}});
    scene.frame();
    EXPECT_EQ(scene.pipe(0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(scene.moves, 1);
    EXPECT_EQ(testsupport::boardFaults(scene.board), std::vector<std::string>{});
}

TEST_F(FingersTest, EndingTheGestureFromOutsideCommitsItAsALift) {
    scene.open(makeLevel(5, {{10, 11, 12, 13, 14}, {2, 7, 12, 17, 22}}));
    scene.drag({10, 11, 12, 13, 14});
    scene.drag({2, 7, 12}, false);
    ASSERT_TRUE(scene.board->isDrawing());
    scene.board->endGesture();
    EXPECT_FALSE(scene.board->isDrawing());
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
