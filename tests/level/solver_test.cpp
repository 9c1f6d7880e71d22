// The uniqueness solver against hand-made puzzles and against plain enumeration of every way
// a player could fill small boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "levelgen/pack_file.h"
#include "levelgen/puzzle_solver.h"
#include "levelgen/rng.h"

using namespace levelgen;

namespace {

using Paths = std::vector<std::vector<int>>;

// Sets just the size, paths and bridges; the other fields of the level keep their defaults.
Level levelOf(int size, const Paths& paths, const std::vector<int>& bridges = {}) {
    Level level;
    level.size = size;
    level.paths = paths;
    level.bridges = bridges;
    return level;
}

Puzzle puzzleOf(int size, const std::vector<std::pair<int, int>>& dots,
                const std::vector<int>& bridges = {}) {
    Puzzle puzzle;
    puzzle.size = size;
    puzzle.dots = dots;
    puzzle.bridges = bridges;
    return puzzle;
}

// Every full-board solution a player could draw, by trying every path of every pair in turn:
// simple paths through free cells, straight across bridges (one pipe per axis, a pipe never
// crossing the same bridge twice), every cell filled. Stops after `cap` solutions.
class Enumerator {
public:
    // The whole search runs inside the constructor, so solutions() is complete as soon as the
    // object exists. Calls alternate: pair(k) places the first dot and starts walk(), and walk()
    // calls pair(k + 1) each time it reaches the second dot. Every change to the board is undone
    // after the call it was made for, so each branch starts from the same state.
    Enumerator(const Puzzle& puzzle, size_t cap)
        : puzzle_(puzzle),
          n_(puzzle.size),
          cap_(cap),
          holder_(n_ * n_, -1),
          axis_(n_ * n_, {-1, -1}),
          dotOf_(n_ * n_, -1),
          bridge_(n_ * n_, 0) {
        for (int cell : puzzle.bridges) {
            bridge_[cell] = 1;
        }
        for (size_t k = 0; k < puzzle.dots.size(); ++k) {
            dotOf_[puzzle.dots[k].first] = dotOf_[puzzle.dots[k].second] = static_cast<int>(k);
        }
        paths_.reserve(puzzle.dots.size());  // walk() holds a reference to the last path
        pair(0);
    }
    const std::vector<Paths>& solutions() const { return solutions_; }

private:
    void pair(size_t k) {
        // The cap is tested only here. Once it is reached, walks still unwinding may go on, but
        // each pair they finish returns at once and adds nothing.
        if (solutions_.size() >= cap_) {
            return;
        }
        // All pairs are joined, but the drawing counts only if no cell is empty. A bridge is
        // filled when at least one of its two axes is used.
        if (k == puzzle_.dots.size()) {
            for (int cell = 0; cell < n_ * n_; ++cell) {
                bool filled =
                    bridge_[cell] ? axis_[cell][0] >= 0 || axis_[cell][1] >= 0 : holder_[cell] >= 0;
                if (!filled) {
                    return;
                }
            }
            solutions_.push_back(paths_);
            return;
        }
        int from = puzzle_.dots[k].first;
        holder_[from] = static_cast<int>(k);
        paths_.push_back({from});
        // Axis -1 means no step has been taken yet. It is never compared with a real axis as long
        // as the dot is not on a bridge.
        walk(k, from, -1);
        paths_.pop_back();
        holder_[from] = -1;
    }

    void walk(size_t k, int cell, int axis) {
        const int row = cell / n_;
        const int column = cell % n_;
        // Each row holds the cell offset, whether the step stays on the board, and its axis: 1 for
        // vertical, 0 for horizontal.
        const int steps[4][3] = {
            {-n_, row > 0, 1}, {n_, row + 1 < n_, 1}, {-1, column > 0, 0}, {1, column + 1 < n_, 0}};
        std::vector<int>& path = paths_.back();
        for (const auto& step : steps) {
            // A pipe on a bridge must leave along the axis it came in on, which rules out turning
            // there.
            if (!step[1] || (bridge_[cell] && step[2] != axis)) {
                continue;
            }
            int next = cell + step[0];
            // The pair's own second dot is tested before the rule that blocks dots, which would
            // otherwise reject it. The path ends there, so no walk goes on through it.
            if (next == puzzle_.dots[k].second) {
                path.push_back(next);
                holder_[next] = static_cast<int>(k);
                pair(k + 1);
                holder_[next] = -1;
                path.pop_back();
                continue;
            }
            // Other dots are blocked even before their pair is drawn. Searching the path matters
            // on bridges: a pipe that crossed one horizontally finds the vertical slot free, yet
            // may not cross it again. Nothing forbids running alongside an earlier part of the
            // same path, so such drawings count too.
            if (dotOf_[next] >= 0 || std::find(path.begin(), path.end(), next) != path.end()) {
                continue;
            }
            // An ordinary cell has one owner and a bridge one per axis. A pipe crossing bridge 5
            // sideways takes axis_[5][0] and leaves axis_[5][1] for another. The reference stays
            // valid through the recursion because neither vector is resized.
            int& owner = bridge_[next] ? axis_[next][step[2]] : holder_[next];
            if (owner >= 0) {
                continue;
            }
            owner = static_cast<int>(k);
            path.push_back(next);
            walk(k, next, step[2]);
            path.pop_back();
            owner = -1;
        }
    }

    const Puzzle& puzzle_;
    // Must stay declared before the vectors, since members are initialised in declaration order
    // and their sizes are computed from n_.
    int n_;
    size_t cap_;
    std::vector<int> holder_;
    std::vector<std::array<int, 2>> axis_;
    std::vector<int> dotOf_;
    std::vector<char> bridge_;
    Paths paths_;
    std::vector<Paths> solutions_;
};

// The dots of a random cover of the board by paths of two or more cells (solvable puzzles),
// none of them on a bridge.
std::vector<std::pair<int, int>> coverDots(int size, const std::vector<int>& bridges, Rng& rng) {
    // Each attempt grows random paths until every cell is taken, and is thrown away whole if one
    // of its paths cannot serve as a pair.
    for (;;) {
        std::vector<char> taken(size * size, 0);
        std::vector<int> order(size * size);
        for (int cell = 0; cell < size * size; ++cell) {
            order[cell] = cell;
        }
        rng.shuffle(order);
        std::vector<std::pair<int, int>> dots;
        bool lone = false;
        for (int start : order) {
            if (taken[start]) {
                continue;
            }
            taken[start] = 1;
            int end = start;
            // The drawn length is an upper limit; a path stops earlier when its end has no free
            // neighbour.
            for (int length = rng.between(2, 7), cells = 1; cells < length; ++cells) {
                std::vector<int> free;
                // Sideways steps over a row edge become -1: on a 4x4 board cell 4 has no left
                // neighbour, although cell 3 exists. Steps off the top or bottom fail the range
                // test below.
                for (int next : {end - size, end + size, end % size ? end - 1 : -1,
                                 (end + 1) % size ? end + 1 : -1}) {
                    if (next >= 0 && next < size * size && !taken[next]) {
                        free.push_back(next);
                    }
                }
                if (free.empty()) {
                    break;
                }
                end = free[rng.below(static_cast<uint32_t>(free.size()))];
                taken[end] = 1;
            }
            // A path of one cell has no second dot, and a dot on a bridge breaks the puzzle rules.
            lone = lone || end == start ||
                   std::find(bridges.begin(), bridges.end(), start) != bridges.end() ||
                   std::find(bridges.begin(), bridges.end(), end) != bridges.end();
            dots.emplace_back(start, end);
        }
        if (!lone) {
            return dots;
        }
    }
}

// Two solutions already mean Multiple, so a capped count gives the same verdict as a full one if
// the cap is at least 2.
Verdict verdictOf(size_t count) {
    return count == 0 ? Verdict::Unsolvable : count == 1 ? Verdict::Unique : Verdict::Multiple;
}

TEST(SolverTest, PathTouchingItselfCountsAsASecondSolution) {
    // 0  1  2  3
    // 4  5  6  7     dots: 0-10, 1-3, 9-15
    // 8  9 10 11
    // 12 13 14 15
    const Paths plain = {{0, 4, 8, 12, 13, 14, 10}, {1, 2, 3}, {9, 5, 6, 7, 11, 15}};
    // The first path goes through 6 and later 10, which are neighbours but not consecutive steps.
    // That contact does not disqualify it.
    const Paths touching = {{0, 4, 5, 6, 7, 11, 10}, {1, 2, 3}, {9, 8, 12, 13, 14, 15}};
    SolveReport proof = PuzzleSolver::proveUnique(levelOf(4, plain));
    EXPECT_EQ(proof.verdict, Verdict::Multiple);
    ASSERT_EQ(proof.solutions.size(), 2u);
    EXPECT_EQ(proof.solutions[1].paths, touching);
    EXPECT_EQ(PuzzleSolver::proveUnique(levelOf(4, touching)).verdict, Verdict::Multiple);
    SolveReport solved = PuzzleSolver::solve(puzzleOf(4, {{0, 10}, {1, 3}, {9, 15}}));
    EXPECT_EQ(solved.verdict, Verdict::Multiple);
}

TEST(SolverTest, CrossingPairsWithoutABridgeAreUnsolvable) {
    // The pairs sit in opposite corners, so their pipes would have to cross.
    EXPECT_EQ(PuzzleSolver::solve(puzzleOf(4, {{0, 15}, {3, 12}})).verdict, Verdict::Unsolvable);
    // Dots that break the rules themselves: shared, on a bridge, off the board.
    EXPECT_EQ(PuzzleSolver::solve(puzzleOf(4, {{0, 15}, {0, 12}})).verdict, Verdict::Unsolvable);
    EXPECT_EQ(PuzzleSolver::solve(puzzleOf(4, {{5, 15}}, {5})).verdict, Verdict::Unsolvable);
    // Cells of a 4x4 board run from 0 to 15, so 16 lies just outside.
    EXPECT_EQ(PuzzleSolver::solve(puzzleOf(4, {{0, 16}})).verdict, Verdict::Unsolvable);
}

TEST(SolverTest, BridgeCrossingIsForced) {
    const std::vector<std::pair<int, int>> dots = {{0, 7}, {1, 8}};
    // Dot 1 blocks the way right from 0 and dot 8 the way down from 4, so the first pipe must
    // begin 0, 4, 5. With a bridge on 5 it goes straight on to 6 while the other pipe passes 1, 5,
    // 9.
    EXPECT_EQ(PuzzleSolver::solve(puzzleOf(4, dots)).verdict, Verdict::Unsolvable);
    SolveReport report = PuzzleSolver::solve(puzzleOf(4, dots, {5}));
    ASSERT_EQ(report.verdict, Verdict::Unique);
    const Paths expected = {{0, 4, 5, 6, 2, 3, 7}, {1, 5, 9, 10, 11, 15, 14, 13, 12, 8}};
    EXPECT_EQ(report.solutions[0].paths, expected);
    EXPECT_EQ(PuzzleSolver::proveUnique(report.solutions[0]).verdict, Verdict::Unique);
}

// Random small puzzles: the solver's verdict and solutions are exactly the enumeration's.
TEST(SolverTest, AgreesWithEnumerationOnSmallBoards) {
    // The fixed seed gives the same puzzles on every run, so a reported round can be reproduced.
    Rng rng(20261223);
    int seen[3] = {0, 0, 0};
    for (int round = 0; round < 400; ++round) {
        const int size = 4;
        std::vector<int> bridges;
        if (round % 2) {
            // These are the four inner cells of a 4x4 board, where a bridge has neighbours on all
            // sides.
            bridges.push_back(std::vector<int>{5, 6, 9, 10}[rng.below(4)]);
        }
        std::vector<int> cells;
        for (int cell = 0; cell < size * size; ++cell) {
            if (std::find(bridges.begin(), bridges.end(), cell) == bridges.end()) {
                cells.push_back(cell);
            }
        }
        rng.shuffle(cells);
        std::vector<std::pair<int, int>> dots;
        // Every fourth round is even and so has no bridge. Its dots come from a real cover, which
        // guarantees at least one solution; dots picked at random carry no such promise.
        if (round % 4 == 0) {
            dots = coverDots(size, bridges, rng);
        } else {
            const int pairs = rng.between(1, 4);
            for (int k = 0; k < pairs; ++k) {
                // The cells are shuffled and each is used once, so no two dots share a cell and
                // none is on the bridge.
                dots.emplace_back(cells[2 * k], cells[2 * k + 1]);
            }
        }
        Puzzle puzzle = puzzleOf(size, dots, bridges);
        // A cap of 3 is one more than the verdict needs: fewer than 3 results prove that the list
        // is complete.
        Enumerator all(puzzle, 3);
        std::set<Paths> known(all.solutions().begin(), all.solutions().end());
        SolveReport report = PuzzleSolver::solve(puzzle);
        Verdict expected = verdictOf(known.size());
        ASSERT_EQ(report.verdict, expected) << "round " << round;
        ++seen[static_cast<int>(expected)];
        for (const Level& solution : report.solutions) {
            // With 3 known solutions the search may have stopped early, so the solver could
            // rightly return one that is not in the set.
            if (known.size() < 3) {
                EXPECT_EQ(known.count(solution.paths), 1u) << "round " << round;
            }
        }
        if (!known.empty()) {
            Level first = levelOf(size, *known.begin(), bridges);
            // Starting from a known solution must lead to the same verdict as starting from the
            // dots alone.
            EXPECT_EQ(PuzzleSolver::proveUnique(first).verdict, expected) << "round " << round;
        }
    }
    // The rounds reach every verdict.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
}

// Two bridges on 5x5: solutions may cross either bridge once or twice, in any mix.
TEST(SolverTest, AgreesWithEnumerationWithTwoBridges) {
    Rng rng(7);
    // On 5x5 these put the bridges in one row with a cell between them, on a diagonal, and next to
    // each other in a column, where a pipe can step straight from one bridge onto the other.
    const std::vector<std::vector<int>> layouts = {{6, 8}, {6, 18}, {12, 7}};
    int seen[3] = {0, 0, 0};
    for (int round = 0; round < 60; ++round) {
        const std::vector<int>& bridges = layouts[round % layouts.size()];
        Puzzle puzzle = puzzleOf(5, coverDots(5, bridges, rng), bridges);
        Enumerator all(puzzle, 3);
        std::set<Paths> known(all.solutions().begin(), all.solutions().end());
        Verdict expected = verdictOf(known.size());
        ++seen[static_cast<int>(expected)];
        SolveReport report = PuzzleSolver::solve(puzzle);
        ASSERT_EQ(report.verdict, expected) << "round " << round;
        for (const Level& solution : report.solutions) {
            if (known.size() < 3) {
                EXPECT_EQ(known.count(solution.paths), 1u) << "round " << round;
            }
        }
        if (!known.empty()) {
            EXPECT_EQ(PuzzleSolver::proveUnique(levelOf(5, *known.begin(), bridges)).verdict,
                      expected)
                << "round " << round;
        }
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
}

}  // namespace

TEST(SolverTest, ConflictBudgetLeavesAHardProofUndecided) {
    levelgen::PackFile pack =
        levelgen::PackFile::read(std::string(DOTWEAVE_SOURCE_DIR) + "/assets/1/levelpack_5.txt");
    // back() on an empty list would be undefined, so a pack without lines ends the test here.
    ASSERT_FALSE(pack.lines.empty());
    Level hardest = Level::fromRecord(LoadLevelData::parseLevel(pack.lines.back()));
    // One conflict is too few for this level, and the solver must then answer Undecided rather
    // than guess.
    EXPECT_EQ(PuzzleSolver::proveUnique(hardest, 1).verdict, Verdict::Undecided);
    SolveReport full = PuzzleSolver::proveUnique(hardest);
    EXPECT_EQ(full.verdict, Verdict::Unique);
    EXPECT_GT(full.conflicts, 1);
    // A budget above what the full proof used must not change its verdict.
    EXPECT_EQ(PuzzleSolver::proveUnique(hardest, full.conflicts + 1000).verdict, Verdict::Unique);
}
