// Quick fingers: the cells a straight track between two samples enters, and pipes drawn by
// swipes that send one sample every few cells.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "board/finger_track.h"
#include "board_harness.h"
#include "support/board_invariants.h"
#include "support/swipe_samples.h"

using namespace board_test;

// For failure messages.
static void PrintTo(const GridSquare& square, std::ostream* out) {
    *out << "(" << square.column << "," << square.row << ")";
}

namespace {

using Squares = std::vector<GridSquare>;

// Each expected list leaves out the square the track starts in and gives the others in order of
// entry. In the shallow slope the track reaches y = 1 at about x = 2.64, still in column 2, so
// (2,1) comes before (3,1).
TEST(FingerTrack, EntersEverySquareOnTheWayInOrder) {
    // lastAxis matters when the track runs exactly through a corner: the step along that axis
    // comes first, then the other. Over several corners the axis carries on: starting with X, the
    // diagonal goes x, y at the first corner, y, x at the second and x, y at the third.
    struct TrackCase {
        const char* name;
        engine::Vec2 from, to;
        TrackAxis lastAxis;
        Squares expected;
    };
    // NaN compares false with everything, so range checks and loop conditions can go wrong on it.
    // The row using it expects no squares, although its start lies on the grid.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A 5 × 5 grid of unit squares.
    const TrackCase cases[] = {
        {"along a row", {0.5f, 0.5f}, {3.5f, 0.5f}, TrackAxis::X, {{1, 0}, {2, 0}, {3, 0}}},
        {"down a column", {2.5f, 4.5f}, {2.5f, 1.5f}, TrackAxis::X, {{2, 3}, {2, 2}, {2, 1}}},
        {"within one square", {0.2f, 0.2f}, {0.8f, 0.7f}, TrackAxis::X, {}},
        {"a shallow slope",
         {0.5f, 0.5f},
         {3.5f, 1.2f},
         TrackAxis::Y,
         {{1, 0}, {2, 0}, {2, 1}, {3, 1}}},
        {"through a corner, on along x",
         {0.5f, 0.5f},
         {1.5f, 1.5f},
         TrackAxis::X,
         {{1, 0}, {1, 1}}},
        {"through a corner, on along y",
         {0.5f, 0.5f},
         {1.5f, 1.5f},
         TrackAxis::Y,
         {{0, 1}, {1, 1}}},
        {"through corner after corner, each axis kept before turning",
         {0.5f, 0.5f},
         {3.5f, 3.5f},
         TrackAxis::X,
         {{1, 0}, {1, 1}, {1, 2}, {2, 2}, {3, 2}, {3, 3}}},
        {"running off the grid stops at its edge",
         {1.5f, 2.5f},
         {8.5f, 2.5f},
         TrackAxis::X,
         {{2, 2}, {3, 2}, {4, 2}}},
        {"coming onto the grid enters its first square",
         {-3, 2.5f},
         {1.5f, 2.5f},
         TrackAxis::X,
         {{0, 2}, {1, 2}}},
        {"across the grid from outside to outside",
         {-1, 0.5f},
         {6, 0.5f},
         TrackAxis::X,
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"the far edge belongs to the last square",
         {3.5f, 0.5f},
         {5, 0.5f},
         TrackAxis::X,
         {{4, 0}}},
        {"passing the grid by", {-1, -1}, {-1, 6}, TrackAxis::X, {}},
        {"no number", {0.5f, 0.5f}, {nan, 0.5f}, TrackAxis::X, {}},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Squares of side 1, five to a side.
        EXPECT_EQ(squaresAlongTrack(c.from, c.to, 1, 5, c.lastAxis), c.expected);
    }
    // Board units: the same track on squares of another size.
    EXPECT_EQ(squaresAlongTrack({77, 10}, {10, 10}, 51.2f, 14, TrackAxis::X), (Squares{{0, 0}}));
    // A grid of no squares has nothing to enter, though the same track enters three squares of the
    // 5 × 5 grid.
    EXPECT_EQ(squaresAlongTrack({0.5f, 0.5f}, {3.5f, 0.5f}, 1, 0, TrackAxis::X), Squares{});
}

// 14 × 14: pair 1 along the top row, pair 2 down the first column, pair 3 along the second row
// and then down the last column.
LevelRecord wideLevel() {
    // A cell's number is 14 * row + column.
    std::vector<int> row, column, corner;
    for (int k = 0; k < 14; ++k) {
        row.push_back(k);
    }
    // Starts at row 1, because cell 0 is already the first cell of pair 1; the last cell is 14 *
    // 13 = 182.
    for (int r = 1; r < 14; ++r) {
        column.push_back(14 * r);
    }
    // Cell 14 belongs to pair 2, so this path starts at 15 and runs to 27.
    for (int k = 1; k < 14; ++k) {
        corner.push_back(14 + k);
    }
    // Row 1 of the last column is cell 27, already added as the turn; the way down goes on from 41
    // to 195.
    for (int r = 2; r < 14; ++r) {
        corner.push_back(14 * r + 13);
    }
    return makeLevel(14, {row, column, corner});
}

// 7 × 7 with a bridge on the centre cell 24: pair 1 along row 3, pair 2 down column 3, pair 3
// down column 1 (crossing pair 1 off the bridge).
LevelRecord bridgeLevel() {
    return makeLevel(
        7, {{21, 22, 23, 24, 25, 26, 27}, {3, 10, 17, 24, 31, 38, 45}, {1, 8, 15, 22, 29, 36, 43}},
        "24");
}

// Both drawing helpers drag through the scene and differ only in how densely the path is sampled.
// path() reads the level now in levelOptions(), so a test has to open its level first.
class SwipeTest : public BoardTest {
protected:
    // Down on the first sample, one move per sample after it, up on the last.
    void swipe(const std::vector<int>& samples) { scene.drag(samples); }
    // Every cell of the path, one sample each.
    void draw(const std::vector<int>& path) { scene.drag(path); }
    static std::vector<int> every(const std::vector<int>& path, size_t k) {
        return testsupport::swipeSamples(path, k);
    }
    // The solution of a pair as cell numbers. Pairs count from 1.
    std::vector<int> path(int pair) const {
        std::vector<int> cells;
        const LevelRecord level = levelOptions().getLevelData();
        for (const std::string& item : level.at(pair)) {
            cells.push_back(LoadLevelData::toInt(item));
        }
        return cells;
    }
};

TEST_F(SwipeTest, QuickSwipesDrawTheCellsUnderTheFinger) {
    // others runs parallel to drawnFirst and must not be longer. An empty entry in it means that
    // pipe is unchanged, while an empty list checks no other pipe.
    struct SwipeCase {
        const char* name;
        LevelRecord (*level)();
        std::vector<int> drawnFirst;  // pairs drawn cell by cell beforehand
        int pair;                     // the pair swiped
        size_t perSample;             // cells a sample; 0: the samples below
        std::vector<int> samples;
        std::vector<int> expected;  // the swiped pipe; empty: the pair's solution from there
        std::vector<std::vector<int>> others;  // pipes of the pairs drawn first, afterwards
    };
    // In {0, 7, 5} the track from 0 to 7 enters 1, 6 and 7; moving on to 5 goes back through 6,
    // which takes 7 off again and leaves {0, 1, 6, 5}. In {0, 3, 9, 6, 5} the step from 3 to 9
    // passes through a corner after moving along x, so it enters 4 first. In the last case pair 3
    // crosses pair 1 at cell 22, which is no bridge, so pair 1 is cut back to its dot, 21.
    const SwipeCase cases[] = {
        {"5x5, 2 cells a sample, round the end of a row",
         snakeLevel,
         {},
         1,
         0,
         {0, 2, 4, 8, 6, 5},
         {},
         {}},
        {"5x5, 3 cells a sample, corner cut short", snakeLevel, {}, 1, 0, {0, 3, 9, 6, 5}, {}, {}},
        {"5x5, down a column in one sample", snakeLevel, {}, 3, 0, {20, 24}, {}, {}},
        {"5x5, a sample far across a turn takes the straight track",
         snakeLevel,
         {},
         1,
         0,
         {0, 7, 5},
         {0, 1, 6, 5},
         {}},
        {"5x5, a sample across a U-turn takes the straight track",
         snakeLevel,
         {},
         1,
         0,
         {0, 3, 8, 5},
         {0, 1, 2, 3, 8, 7, 6, 5},
         {}},
        {"14x14, 2 cells a sample along a row", wideLevel, {}, 1, 2, {}, {}, {}},
        {"14x14, 7 cells a sample along a row", wideLevel, {}, 1, 7, {}, {}, {}},
        {"14x14, 3 cells a sample down a column", wideLevel, {}, 2, 3, {}, {}, {}},
        {"14x14, 7 cells a sample down a column", wideLevel, {}, 2, 7, {}, {}, {}},
        {"14x14, one sample either side of a corner",
         wideLevel,
         {},
         3,
         0,
         {15, 26, 41, 195},
         {},
         {}},
        {"14x14, the same corner from the other dot",
         wideLevel,
         {},
         3,
         0,
         {195, 41, 26, 15},
         {},
         {}},
        {"bridge, 3 cells a sample over it, other axis", bridgeLevel, {1}, 2, 3, {}, {}, {{}}},
        {"bridge, 7 cells a sample over it, other axis", bridgeLevel, {1}, 2, 7, {}, {}, {{}}},
        {"bridge, the first pipe swiped too", bridgeLevel, {}, 1, 3, {}, {}, {}},
        {"swiped over another pipe off the bridge", bridgeLevel, {1}, 3, 7, {}, {}, {{21}}},
    };
    for (const SwipeCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene.open(c.level());
        for (int pair : c.drawnFirst) {
            draw(path(pair));
        }
        // Taken after the first pairs are drawn, so that only the swipe is counted: one move,
        // however many samples it has.
        const int movesBefore = scene.moves;
        const std::vector<int> solution = path(c.pair);
        const std::vector<int> samples = c.perSample > 0 ? every(solution, c.perSample) : c.samples;
        swipe(samples);
        std::vector<int> expected = c.expected.empty() ? solution : c.expected;
        // A pipe runs from the dot where the finger went down. A swipe starting at 195 therefore
        // expects the solution of pair 3 reversed, from 195 to 15.
        if (c.expected.empty() && samples.front() != solution.front()) {
            expected.assign(solution.rbegin(), solution.rend());
        }
        EXPECT_EQ(scene.pipe(samples.front()), expected);
        EXPECT_EQ(scene.moves, movesBefore + 1);
        for (size_t i = 0; i < c.others.size(); ++i) {
            // The first cell of the solution is a dot and stays in the pipe even when the rest is
            // cut off, so it can be used to look the pipe up.
            const std::vector<int> before = path(c.drawnFirst[i]);
            const std::vector<int> after = c.others[i].empty() ? before : c.others[i];
            EXPECT_EQ(scene.pipe(before.front()), after);
        }
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the faults themselves.
        EXPECT_EQ(testsupport::boardFaults(scene.board), std::vector<std::string>{});
    }
}

TEST_F(SwipeTest, SwipingEveryPairAlongItsSolutionClearsTheBoard) {
    for (LevelRecord (*level)() : {snakeLevel, wideLevel, bridgeLevel}) {
        for (size_t perSample : {2u, 3u, 7u}) {
            SCOPED_TRACE(perSample);
            scene.open(level());
            // One entry of the record is not a pair, hence the minus one.
            const int pairs = static_cast<int>(levelOptions().getLevelData().size()) - 1;
            for (int pair = 1; pair <= pairs; ++pair) {
                swipe(every(path(pair), perSample));
            }
            EXPECT_EQ(testsupport::boardFaults(scene.board), std::vector<std::string>{});
            // One move for each swipe, counted from zero after opening. On the bridge level this
            // includes the swipe of pair 3, which cuts pair 1 at cell 22.
            EXPECT_EQ(scene.moves, pairs);
        }
    }
}

// 5 x 5: pair 1 turns the corner of cells 0, 1, 5 and 6, whose other side (cell 5) is a dot
// of pair 2; pair 3 snakes through the rest.
LevelRecord cornerLevel() {
    return makeLevel(5, {{0, 1, 6, 11, 16, 21},
                         {5, 10, 15, 20},
                         {2, 3, 4, 9, 8, 7, 12, 13, 14, 19, 18, 17, 22, 23, 24}});
}

TEST_F(SwipeTest, ThroughACornerTheWayTheRulesAllow) {
    // A sample two cells on, diagonally, its touch rounded off the exact corner by less than a
    // window pixel either way: the walk turns through cell 1, never into the dot on 5. Off by
    // more, the track plainly clips the dot, and the pipe waits there.
    struct Case {
        engine::Vec2 offset;
        std::vector<int> expected;
    } cases[] = {
        {{0, 0}, {0, 1, 6, 11, 16, 21}},        {{0.4f, 0}, {0, 1, 6, 11, 16, 21}},
        {{-0.4f, 0}, {0, 1, 6, 11, 16, 21}},    {{0, 0.4f}, {0, 1, 6, 11, 16, 21}},
        {{0, -0.4f}, {0, 1, 6, 11, 16, 21}},    {{0.9f, -0.9f}, {0, 1, 6, 11, 16, 21}},
        {{-0.9f, 0.9f}, {0, 1, 6, 11, 16, 21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "off by " << c.offset.x << ", " << c.offset.y);
        scene.open(cornerLevel());
        using Phase = engine::EventDispatcher::TouchPhase;
        scene.queue(Phase::Began, 0);
        scene.queuePoint(Phase::Moved, scene.screenPoint(6) + c.offset);
        scene.queue(Phase::Moved, 16);
        scene.queue(Phase::Moved, 21);
        scene.queue(Phase::Ended, 21);
        scene.frame();
        EXPECT_EQ(scene.pipe(0), c.expected);
        EXPECT_EQ(testsupport::boardFaults(scene.board), std::vector<std::string>{});
    }
    // Where both ways round are open and cost nothing, the walk keeps to the pipe's way as
    // before: along the snake's row from 3 through 4 to 9.
    scene.open(snakeLevel());
    scene.drag({0, 1, 2, 3});
    scene.drag({3, 9});
    EXPECT_EQ(scene.pipe(0), (std::vector<int>{0, 1, 2, 3, 4, 9}));
}

TEST_F(SwipeTest, ThroughACornerTheWayThatCostsThePipeLeast) {
    // 5 x 5: pair 1 from its dot on 6 swipes diagonally to 12 in one sample, exactly through
    // the corner of 6, 7, 11 and 12; pair 2 was drawn first, off its solution or along it.
    struct Case {
        const char* name;
        std::vector<int> pair2;   // its solution, drawn whole
        std::vector<int> drawn2;  // the pipe drawn for it
        std::vector<int> expected;
    } cases[] = {
        {"round another pipe on 11", {10, 5, 0, 1, 2}, {10, 11}, {6, 7, 12}},
        {"round another pipe on 7", {2, 3, 4}, {2, 7}, {6, 11, 12}},
        // Both ways free: through 7 would leave 11 between the pipes on 10 and 16 with no way
        // in or out.
        {"not walling in 11", {5, 10, 15, 16, 17}, {5, 10, 15, 16, 17}, {6, 11, 12}},
        {"not walling in 7", {2, 3, 8, 9}, {2, 3, 8, 9}, {6, 7, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.open(makeLevel(5, {{6, 11, 12, 13, 14, 19, 24}, c.pair2}));
        scene.drag(c.drawn2);
        scene.drag({6, 12});
        EXPECT_EQ(scene.pipe(6), c.expected);
        EXPECT_EQ(scene.pipe(c.drawn2.front()), c.drawn2);
        EXPECT_EQ(testsupport::boardFaults(scene.board), std::vector<std::string>{});
    }
}

}  // namespace
