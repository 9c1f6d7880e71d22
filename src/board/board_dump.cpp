/*
 * Writes the board's state as one JSON object by streaming text in a fixed order, reading the
 * board and its pipes without changing them. Dots without a pipe are skipped.
 */
#include "board/board_dump.h"

#include <sstream>

#include "board/ball.h"
#include "board/game_layer.h"
#include "board/line.h"

std::string boardStateJson(const GameLayer* board, int moves) {
    if (board == nullptr) {
        return "null";
    }
    std::ostringstream out;
    out << "{\"size\": " << board->getSize()
        << ", \"finished\": " << (board->isLevelFinish() ? "true" : "false")
        << ", \"hint\": " << (board->isHintShown() ? "true" : "false");
    if (moves >= 0) {
        out << ", \"moves\": " << moves;
    }
    out << ", \"pipes\": [";
    bool firstPipe = true;
    for (const Ball* ball : board->getBalls()) {
        const std::vector<Line*>& lines = ball->linesDrawn();
        if (lines.empty()) {
            continue;
        }
        // The separator hangs on firstPipe, not on the loop position, since skipped dots must not
        // leave a comma. "cells" and "hidden" run in parallel: cells [7, 8] with hidden [false,
        // true] means the segment on 8 is hidden.
        out << (firstPipe ? "" : ", ") << "{\"pair\": " << ball->getType()
            << ", \"from\": " << ball->getIndex() << ", \"cells\": [";
        firstPipe = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            out << (i == 0 ? "" : ", ") << lines[i]->getIndex();
        }
        out << "], \"hidden\": [";
        for (size_t i = 0; i < lines.size(); ++i) {
            out << (i == 0 ? "" : ", ") << (lines[i]->isHideLine() ? "true" : "false");
        }
        out << "]}";
    }
    out << "]}";
    return out.str();
}
