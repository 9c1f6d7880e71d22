/*
 * Renders boards as plain text, either a level's puzzle and solution side by side or the current
 * state of a deduction board. drawLevel fills two character grids in layers, where later layers
 * overwrite earlier ones, and then prints them row by row. drawDeductions keeps no grid and asks
 * the board for each cell and edge as it writes, alternating a line of cells with a line of the
 * edges below them.
 */
#include "levelgen/board_text.h"

#include <vector>

#include "levelgen/deduction_board.h"

namespace levelgen {

std::string drawLevel(const Level& level) {
    const int size = level.size;
    // This comes before the grids are allocated, so an unusable size never reaches the allocation.
    if (size <= 0 || size > 64) {
        return "(no board)\n";
    }
    std::vector<char> puzzle(level.cells(), '.');
    std::vector<char> solution(level.cells(), '.');
    auto onBoard = [&](int cell) { return cell >= 0 && cell < level.cells(); };
    for (size_t k = 0; k < level.paths.size(); ++k) {
        if (level.paths[k].empty()) {
            continue;
        }
        // Letters repeat after 26 paths: k = 26 is drawn as 'A' again, like k = 0.
        char letter = static_cast<char>('A' + k % 26);
        for (int cell : level.paths[k]) {
            if (onBoard(cell)) {
                solution[cell] = static_cast<char>(letter - 'A' + 'a');
            }
        }
        // The ends are written after the path body, so the capitals replace the lower-case letters
        // just placed there.
        for (int cell : {level.paths[k].front(), level.paths[k].back()}) {
            if (onBoard(cell)) {
                puzzle[cell] = solution[cell] = letter;
            }
        }
    }
    // Bridges go last because a path that crosses one has already written its own letter on that
    // cell.
    for (int cell : level.bridges) {
        if (onBoard(cell)) {
            puzzle[cell] = solution[cell] = '+';
        }
    }
    std::string text;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            text += puzzle[row * size + column];
            text += ' ';
        }
        text += "   ";
        for (int column = 0; column < size; ++column) {
            text += solution[row * size + column];
            text += ' ';
        }
        text += '\n';
    }
    return text;
}

std::string drawDeductions(const DeductionBoard& board) {
    const BoardGraph& graph = board.layout().graph();
    const int size = graph.size();
    auto cellChar = [&](int cell) {
        if (graph.isBridge(cell)) {
            return '+';
        }
        int dot = board.layout().dotPair(cell);
        if (dot >= 0) {
            return static_cast<char>('A' + dot % 26);
        }
        ColourSet colours = board.colours(cell);
        // The bit index is undefined for zero, which oneColour rules out. A set of binary 100 has
        // index 2 and is drawn as 'c'.
        if (oneColour(colours)) {
            return static_cast<char>('a' + __builtin_ctzll(colours) % 26);
        }
        return '?';
    };
    auto edgeChar = [&](int a, int b, char on) {
        // Both cells must be neighbours, since edgeBetween gives -1 otherwise and that would be
        // used as an index. The loops below ensure this by skipping the last column and the last
        // row.
        switch (board.edge(graph.edgeBetween(a, b))) {
            case EdgeState::On:
                return on;
            case EdgeState::Open:
                return '.';
            case EdgeState::Off:
                break;
        }
        return ' ';
    };
    std::string text;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            int cell = row * size + column;
            text += cellChar(cell);
            if (column + 1 < size) {
                text += edgeChar(cell, cell + 1, '-');
            }
        }
        text += '\n';
        if (row + 1 == size) {
            break;
        }
        for (int column = 0; column < size; ++column) {
            int cell = row * size + column;
            text += edgeChar(cell, cell + size, '|');
            if (column + 1 < size) {
                text += ' ';
            }
        }
        text += '\n';
    }
    return text;
}

}  // namespace levelgen
