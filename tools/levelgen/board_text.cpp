#include "levelgen/board_text.h"

#include <vector>

namespace levelgen {

std::string drawLevel(const Level& level) {
    const int size = level.size;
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
        char letter = static_cast<char>('A' + k % 26);
        for (int cell : level.paths[k]) {
            if (onBoard(cell)) {
                solution[cell] = static_cast<char>(letter - 'A' + 'a');
            }
        }
        for (int cell : {level.paths[k].front(), level.paths[k].back()}) {
            if (onBoard(cell)) {
                puzzle[cell] = solution[cell] = letter;
            }
        }
    }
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

}  // namespace levelgen
