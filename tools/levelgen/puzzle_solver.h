// PuzzleSolver: decides whether the dots of a level have no, one or several solutions that
// fill every cell, under the rules a player can draw (any simple path, touching itself or not).
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "levelgen/level.h"

namespace levelgen {

// What the player is given: the board, the dots of each pair and the bridges.
struct Puzzle {
    int size = 0;
    std::vector<std::pair<int, int>> dots;  // pair k (1-based) is dots[k - 1]
    std::vector<int> bridges;

    static Puzzle of(const Level& level);
};

// Undecided: a proof given a conflict budget ran out of it.
enum class Verdict { Unsolvable, Unique, Multiple, Undecided };

const char* verdictName(Verdict verdict);

struct SolveReport {
    Verdict verdict = Verdict::Unsolvable;
    // The solutions found, at most two, as levels carrying the puzzle's size and bridges.
    std::vector<Level> solutions;
    // Solver effort: conflicts learned and SAT calls (every loop cut needs one more).
    int64_t conflicts = 0;
    int satCalls = 0;
};

// A SAT model handed to CaDiCaL: one variable per edge between neighbouring cells and colour
// bits per node (one-hot when measuring effort, binary when proving); degree 1 at dots and 2
// elsewhere (so every cell is filled); a bridge cell is a horizontal and a vertical node, each
// unused or crossed straight, at least one used and of different colours when both are. Closed
// loops are cut as the solver finds them, all those of one answer at once. Uniqueness is one
// blocking clause over the known solution's edges.
class PuzzleSolver {
public:
    // Up to two solutions: enough to tell unique from not, with the solver's effort (conflicts,
    // SAT calls), which `levelgen solve` reports. (Difficulty is the grader's business.)
    static SolveReport solve(const Puzzle& puzzle);
    // Whether `known`, a full solution of its own puzzle, is the only one. A conflict budget
    // (0: none) bounds the search; generation uses one, so no candidate can stall a pack.
    static SolveReport proveUnique(const Level& known, int64_t conflictBudget = 0);
    // Whether some solution fills the board; nothing when the conflict budget (0: none) ran
    // out first.
    static std::optional<bool> fillable(const Puzzle& puzzle, int64_t conflictBudget = 0);
};

}  // namespace levelgen
