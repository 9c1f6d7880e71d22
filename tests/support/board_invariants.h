// What must hold on a board whatever the fingers did: pipes drawn as the board model holds them,
// whole and sharing no plain cell, and between gestures nothing hidden and nothing being drawn.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "board/ball.h"
#include "board/game_layer.h"
#include "board/line.h"
#include "level/game_option.h"

namespace testsupport {

// One line per broken rule; empty when the board is sound.
inline std::vector<std::string> boardFaults(const GameLayer* board) {
    std::vector<std::string> faults;
    // A null board gives the same empty list as a sound one, so a caller that needs a board has to
    // check for it separately.
    if (board == nullptr) {
        return faults;
    }
    const GameOption* option = GameOption::getInstance();
    // Hidden segments and hidden squares are allowed while a pipe is being drawn; they count as
    // faults only once the gesture is over.
    const bool between = !board->isDrawing();
    std::map<int, std::vector<const Line*>> shown;  // cell -> visible segments on it
    std::map<int, const Ball*> dots;
    // Filled for all balls before any pipe is checked, because a pipe may run over the dot of a
    // ball that comes later in the list.
    for (const Ball* ball : board->getBalls()) {
        dots[ball->getIndex()] = ball;
    }
    const BoardModel& model = board->getModel();
    for (const Ball* ball : board->getBalls()) {
        const std::string pipe = "pipe of the dot on " + std::to_string(ball->getIndex());
        const std::vector<Line*>& lines = ball->linesDrawn();
        const BoardModel::Pipe& held = model.pipe(ball->getDot());
        // Comparing sizes first keeps held[i] in range below. The loop stops at the first
        // difference, so a pipe gets at most one such line.
        bool asHeld = held.size() == lines.size();
        for (size_t i = 0; asHeld && i < lines.size(); ++i) {
            asHeld = lines[i]->getIndex() == held[i].cell &&
                     lines[i]->isOverlayBrige() == held[i].upperPass &&
                     lines[i]->isHideLine() == held[i].hidden;
        }
        if (!asHeld) {
            faults.push_back(pipe + " is not drawn as the board model holds it");
        }
        // Hidden segments may only form the end of a pipe: shown, hidden, hidden passes, while
        // shown, hidden, shown reports the third.
        bool tail = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int cell = lines[i]->getIndex();
            if (i == 0 && cell != ball->getIndex()) {
                faults.push_back(pipe + " starts on " + std::to_string(cell));
            }
            if (i > 0 && !option->isAdjacent(lines[i - 1]->getIndex(), cell)) {
                faults.push_back(pipe + " jumps to " + std::to_string(cell));
            }
            // Compares with earlier segments only, so a cell held twice gives one line, and one
            // held three times gives three (one for the second, two for the third).
            for (size_t j = 0; j < i; ++j) {
                if (lines[j]->getIndex() == cell) {
                    faults.push_back(pipe + " holds " + std::to_string(cell) + " twice");
                }
            }
            auto dot = dots.find(cell);
            // Dots of the pipe's own type are allowed, which covers both its start and the dot it
            // leads to.
            if (dot != dots.end() && dot->second->getType() != ball->getType()) {
                faults.push_back(pipe + " runs through another pair's dot on " +
                                 std::to_string(cell));
            }
            if (lines[i]->isHideLine()) {
                tail = true;
                if (between) {
                    faults.push_back(pipe + " still hides " + std::to_string(cell));
                }
            } else {
                if (tail) {
                    faults.push_back(pipe + " shows " + std::to_string(cell) +
                                     " after a hidden one");
                }
                shown[cell].push_back(lines[i]);
            }
            if (between && lines[i]->isBackgroundHide()) {
                faults.push_back(pipe + " keeps the square of " + std::to_string(cell) + " hidden");
            }
        }
    }
    // Sharing can be judged only now that every pipe has added its visible segments.
    for (const auto& [cell, lines] : shown) {
        const bool bridge = board->bridgeWithIndex(cell) != nullptr;
        // Two segments may share a bridge cell if one passes over and the other under; two on the
        // same level, or three of any kind, are a fault.
        const bool crossing =
            lines.size() == 2 && lines[0]->isOverlayBrige() != lines[1]->isOverlayBrige();
        if (lines.size() > 1 && !(bridge && crossing)) {
            faults.push_back(std::to_string(lines.size()) + " pipes hold " +
                             (bridge ? "bridge " : "plain ") + "cell " + std::to_string(cell));
        }
    }
    return faults;
}

}  // namespace testsupport
