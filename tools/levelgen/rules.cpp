/*
 * Tests a level in stages, with plain comparisons first and solver proofs last. checkSolution
 * validates the size, pair count and bridges before it builds the board objects, then walks every
 * path while tallying who holds each cell, and judges the tallies at the end. checkQuality and
 * blockOfOnePipe look only at the shape of the paths and repeat none of that, so a level should
 * pass checkSolution first: an empty path, for instance, would break checkQuality.
 * checkBridgesNeeded ignores the stored paths' validity too and asks PuzzleSolver about the board
 * with one bridge removed at a time.
 */
#include "levelgen/rules.h"

#include <algorithm>
#include <cstdlib>

#include "board/board_model.h"
#include "level/level_check.h"
#include "levelgen/board_graph.h"
#include "levelgen/puzzle_solver.h"

namespace levelgen {

namespace {

// Messages count pairs from 1, so index 0 reads "pair 1".
std::string pairName(size_t index) {
    return "pair " + std::to_string(index + 1);
}

bool onBoard(int size, int cell) {
    return cell >= 0 && cell < size * size;
}

}  // namespace

std::string checkBridges(int size, const std::vector<int>& bridges) {
    for (size_t i = 0; i < bridges.size(); ++i) {
        int cell = bridges[i];
        // Must come before the divisions below: with size 0 no cell is on the board, so this
        // return also prevents dividing by zero.
        if (!onBoard(size, cell)) {
            return "bridge " + std::to_string(cell) + " is off the board";
        }
        int row = cell / size;
        int column = cell % size;
        if (row == 0 || column == 0 || row == size - 1 || column == size - 1) {
            return "bridge " + std::to_string(cell) + " is on the board's edge";
        }
        // Comparing with earlier bridges only still covers each couple once. On a board of size 5,
        // cells 6 (row 1, column 1) and 12 (row 2, column 2) differ by one both ways and touch,
        // while 6 and 8 are two columns apart and pass.
        for (size_t j = 0; j < i; ++j) {
            int other = bridges[j];
            if (std::abs(other / size - row) <= 1 && std::abs(other % size - column) <= 1) {
                return "bridges " + std::to_string(other) + " and " + std::to_string(cell) +
                       (other == cell ? " are the same cell" : " touch");
            }
        }
    }
    return "";
}

std::string checkSolution(const Level& level) {
    const int size = level.size;
    if (size < LevelCheck::kMinSize || size > LevelCheck::kMaxSize) {
        return "board size " + std::to_string(size) + " is outside 5..14";
    }
    if (level.paths.empty() || level.paths.size() > static_cast<size_t>(LevelCheck::kMaxPairs)) {
        return std::to_string(level.paths.size()) + " pairs, not 1..14";
    }
    std::string bridgeFault = checkBridges(size, level.bridges);
    if (!bridgeFault.empty()) {
        return bridgeFault;
    }
    BoardGraph graph(size, level.bridges);
    const BoardModel play(size, {}, level.bridges);
    // Pipes per cell, and for bridges how many cross along each axis.
    std::vector<int> holders(level.cells(), 0);
    std::vector<int> horizontal(level.cells(), 0);
    std::vector<int> vertical(level.cells(), 0);
    for (size_t k = 0; k < level.paths.size(); ++k) {
        const std::vector<int>& path = level.paths[k];
        if (path.size() < 2) {
            return pairName(k) + " has fewer than two cells";
        }
        for (size_t i = 0; i < path.size(); ++i) {
            int cell = path[i];
            if (!onBoard(size, cell)) {
                return pairName(k) + " leaves the board at cell " + std::to_string(cell);
            }
            // The previous cell has already passed the board test. Once this loop ends, every
            // consecutive couple is known to have an edge, which the bridge step below relies on
            // when it indexes edges().
            if (i > 0 && graph.edgeBetween(path[i - 1], cell) < 0) {
                return pairName(k) + " jumps from " + std::to_string(path[i - 1]) + " to " +
                       std::to_string(cell);
            }
            ++holders[cell];
        }
        for (size_t i = 0; i < path.size(); ++i) {
            // Bridges are not exempt, so a path cannot cross itself there; the two crossings of a
            // bridge come from different pairs.
            for (size_t j = 0; j < i; ++j) {
                if (path[i] == path[j]) {
                    return pairName(k) + " visits cell " + std::to_string(path[i]) + " twice";
                }
            }
        }
        if (level.isBridge(path.front()) || level.isBridge(path.back())) {
            return pairName(k) + " has a dot on a bridge";
        }
        // The ends were just shown to be off bridges, so the inner cells cover every bridge on the
        // path and always have both neighbours.
        for (size_t i = 1; i + 1 < path.size(); ++i) {
            int cell = path[i];
            if (!level.isBridge(cell)) {
                continue;
            }
            // The game's own crossing rule; stepping straight back is a retreat, not a crossing.
            if (!play.leavesStraight(path[i - 1], cell, path[i + 1]) ||
                path[i - 1] == path[i + 1]) {
                return pairName(k) + " turns on bridge " + std::to_string(cell);
            }
            // A straight crossing leaves along the axis it entered by, so the edge going in
            // settles it: at size 5, 11 to 12 to 13 counts as horizontal for bridge 12, and 7 to
            // 12 to 17 as vertical.
            bool inH = graph.edges()[graph.edgeBetween(path[i - 1], cell)].horizontal;
            ++(inH ? horizontal : vertical)[cell];
        }
    }
    // Only complete tallies can show a cell nobody holds, so this waits until all paths are
    // walked.
    for (int cell = 0; cell < level.cells(); ++cell) {
        if (level.isBridge(cell)) {
            if (horizontal[cell] != 1 || vertical[cell] != 1) {
                return "bridge " + std::to_string(cell) + " is not crossed once along each axis";
            }
        } else if (holders[cell] != 1) {
            return "cell " + std::to_string(cell) + " is held by " + std::to_string(holders[cell]) +
                   " pipes";
        }
    }
    return "";
}

std::string checkQuality(const Level& level) {
    const int size = level.size;
    for (size_t k = 0; k < level.paths.size(); ++k) {
        const std::vector<int>& path = level.paths[k];
        // Such a path also has neighbouring dots, so testing it first gives it the more exact
        // message.
        if (path.size() == 2) {
            return pairName(k) + " is a path of two cells";
        }
        int a = path.front();
        int b = path.back();
        // Rows and columns are compared apart so that a row's end does not adjoin the next row's
        // start: at size 5, cells 4 and 5 are 4 + 1 = 5 steps apart.
        if (std::abs(a % size - b % size) + std::abs(a / size - b / size) == 1) {
            return pairName(k) + " has its dots side by side";
        }
    }
    const int block = blockOfOnePipe(level);
    if (block >= 0) {
        return "a pipe fills the 2x2 block at cell " + std::to_string(block);
    }
    return "";
}

int blockOfOnePipe(const Level& level) {
    const int size = level.size;
    // A list per cell, because a bridge can belong to two pairs.
    std::vector<std::vector<int>> owners(level.cells());
    for (size_t k = 0; k < level.paths.size(); ++k) {
        for (int cell : level.paths[k]) {
            if (onBoard(size, cell)) {
                owners[cell].push_back(static_cast<int>(k));
            }
        }
    }
    auto holds = [&](int cell, int pair) {
        return std::find(owners[cell].begin(), owners[cell].end(), pair) != owners[cell].end();
    };
    for (int row = 0; row + 1 < size; ++row) {
        for (int column = 0; column + 1 < size; ++column) {
            int corner = row * size + column;
            // A pipe filling the block must hold its upper left cell, so only that cell's owners
            // are tried. The order in which the pipe visits the four cells does not matter.
            for (int pair : owners[corner]) {
                if (holds(corner + 1, pair) && holds(corner + size, pair) &&
                    holds(corner + size + 1, pair)) {
                    return corner;
                }
            }
        }
    }
    return -1;
}

std::string checkBridgesNeeded(const Level& level) {
    for (int bridge : level.bridges) {
        // A fresh puzzle each time keeps all the other bridges in place while this one is tested.
        Puzzle plain = Puzzle::of(level);
        plain.bridges.erase(std::find(plain.bridges.begin(), plain.bridges.end(), bridge));
        // Only a definite false passes; an empty optional also differs from false and would be
        // reported as a fault. No budget is given, so the search runs until it has an answer.
        if (PuzzleSolver::fillable(plain) != false) {
            return "bridge " + std::to_string(bridge) +
                   " is not needed: the board can be filled with it as a plain cell";
        }
    }
    return "";
}

}  // namespace levelgen
