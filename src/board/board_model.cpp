/*
 * Holds the pipes as plain lists of segments and applies the rules of drawing to them. A gesture
 * runs begin, step for each cell entered, then end: begin saves the state and sets currentDot_,
 * addLine retreats, extends and recomputes what is hidden, and end removes the hidden parts and
 * stores the saved state for undo. The methods that change which segments a pipe holds call
 * noteJoins, so closedPairs follows the pipes; hideUnder only sets flags. mayStep and stepCost put
 * the same rules to a copy, so asking changes nothing. restore, offerUndoTo and undo refuse to
 * work during a gesture.
 */
#include "board/board_model.h"

#include <algorithm>
#include <utility>

#include "level/board_geometry.h"

namespace {
// More segments than any pipe can hold: nothing is hidden.
constexpr size_t kNoCut = 1000;
}  // namespace

BoardModel::BoardModel(int size, const std::vector<Pair>& pairs, std::vector<int> bridges)
    : size_(size), bridges_(std::move(bridges)) {
    for (const Pair& pair : pairs) {
        // front() and back() need at least one cell. A skipped pair takes no dot numbers, so
        // partners stay at 2i and 2i + 1, which partnerOf relies on when it flips the lowest bit.
        if (pair.path.empty()) {
            continue;
        }
        // Each dot stores the solution from its own side. Path 3, 4, 9 gives a dot on 3 with 3, 4,
        // 9 and a dot on 9 with 9, 4, 3.
        std::vector<int> backwards(pair.path.rbegin(), pair.path.rend());
        dots_.push_back({pair.path.front(), pair.number, pair.path});
        dots_.push_back({pair.path.back(), pair.number, std::move(backwards)});
    }
    // One pipe per dot: pipe() and pipeOf() index this list without a check.
    state_.pipes.resize(dots_.size());
}

bool BoardModel::isAdjacent(int a, int b) const {
    // Where the cells lie does not matter here, only which touch.
    return BoardGeometry(size_, 0).isAdjacent(a, b);
}

// With size 5 and bridge 12, the steps 11 to 12 and 12 to 13 change column and take the upper
// pass; 7 to 12 and 12 to 17 stay in column 2 and take the lower one.
bool BoardModel::isUpperPass(int size, int from, int cell, int bridge) {
    if (bridge == kNone || size <= 0) {
        return false;
    }
    // A pipe's first cell comes from nowhere, which lines up with no bridge.
    return from == kNone || bridge % size != from % size || from % size != cell % size;
}

bool BoardModel::isBridge(int cell) const {
    return std::find(bridges_.begin(), bridges_.end(), cell) != bridges_.end();
}

int BoardModel::dotOn(int cell) const {
    for (int dot = 0; dot < dotCount(); ++dot) {
        if (dotCell(dot) == cell) {
            return dot;
        }
    }
    return kNone;
}

int BoardModel::positionOf(int dot, int cell) const {
    if (!isValidDot(dot)) {
        return kNone;
    }
    const Pipe& cells = pipe(dot);
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].cell == cell) {
            return static_cast<int>(i);
        }
    }
    return kNone;
}

// A bridge cell can hold two pipes, so the search goes on after a lower segment and stops at an
// upper one. Both outputs are reset first and stay kNone when nothing is found.
bool BoardModel::segmentOn(int cell, int& dot, int& position) const {
    dot = kNone;
    position = kNone;
    for (int d = 0; d < dotCount(); ++d) {
        const Pipe& cells = pipe(d);
        for (size_t i = 0; i < cells.size(); ++i) {
            if (cells[i].cell != cell) {
                continue;
            }
            dot = d;
            position = static_cast<int>(i);
            if (cells[i].upperPass) {
                return true;
            }
        }
    }
    return dot != kNone;
}

// The step off a bridge counts as a bridge step too; this is how refuses comes to test it for a
// turn.
int BoardModel::bridgeForStep(const Pipe& cells, int cell) const {
    if (isBridge(cell)) {
        return cell;
    }
    if (!cells.empty() && isBridge(cells.back().cell)) {
        return cells.back().cell;
    }
    return kNone;
}

int BoardModel::bridgeForStep(int dot, int cell) const {
    return isValidDot(dot) ? bridgeForStep(pipe(dot), cell) : kNone;
}

bool BoardModel::refuses(const Pipe& cells, int partnerCell, int cell, int bridge) const {
    for (const Segment& segment : cells) {
        if (segment.cell == cell) {
            return true;
        }
    }
    // An empty pipe takes any cell here, so the choice of the starting cell is up to the caller.
    if (cells.empty()) {
        return false;
    }
    const int last = cells.back().cell;
    if (!isAdjacent(last, cell) || last == partnerCell) {
        return true;  // a jump, or a complete pipe: shorten it first
    }
    // The bridge equals the last cell when the pipe is leaving that bridge. A pipe of one segment
    // has no cell before it, hence kNone.
    if (bridge == last) {
        const int before = cells.size() < 2 ? kNone : cells[cells.size() - 2].cell;
        return !leavesStraight(before, last, cell);
    }
    return false;
}

// With size 5, a pipe that went 11 to 12 may go on to 13 but not to 17; one that went 7 to 12 may
// go on to 17 but not to 13.
bool BoardModel::leavesStraight(int before, int at, int after) const {
    const bool enteredAlongX = before == kNone || column(before) != column(at);
    return enteredAlongX ? column(after) != column(at) : row(after) != row(at);
}

bool BoardModel::extend(int dot, int cell, int bridge) {
    // The dot number is tested first because the calls after it index by it unchecked.
    if (!isValidDot(dot) || refuses(pipe(dot), dotCell(partnerOf(dot)), cell, bridge)) {
        return false;
    }
    Pipe& cells = pipeOf(dot);
    // Read before the push, since the pass depends on the cell the pipe comes from.
    const int from = cells.empty() ? kNone : cells.back().cell;
    cells.push_back({cell, bridge, isUpperPass(from, cell, bridge), false});
    noteJoins(dot);
    return true;
}

void BoardModel::retreat(int dot, int cell) {
    if (!isValidDot(dot) || pipe(dot).empty() || pipe(dot).back().cell == cell) {
        return;
    }
    const int position = positionOf(dot, cell);
    if (position != kNone) {
        // Position is an index, so one more is kept: 3, 4, 5, 6 retreated to 4 has position 1 and
        // becomes 3, 4.
        pipeOf(dot).resize(static_cast<size_t>(position) + 1);
        noteJoins(dot);
    }
}

void BoardModel::cutAfter(int dot, int position, bool inclusive) {
    if (!isValidDot(dot)) {
        return;
    }
    // keep is the last index that stays. In a pipe of four, position 2 keeps three segments, or
    // two when inclusive. A negative keep changes nothing; clear is what empties a pipe.
    const int keep = inclusive ? position - 1 : position;
    const int length = static_cast<int>(pipe(dot).size());
    if (keep >= 0 && keep < length - 1) {
        pipeOf(dot).resize(static_cast<size_t>(keep) + 1);
        noteJoins(dot);
    }
}

void BoardModel::removeAt(int dot, int position) {
    if (!isValidDot(dot) || position < 0 || position >= static_cast<int>(pipe(dot).size())) {
        return;
    }
    Pipe& cells = pipeOf(dot);
    cells.erase(cells.begin() + position);
    noteJoins(dot);
}

void BoardModel::clear(int dot) {
    if (isValidDot(dot) && !pipe(dot).empty()) {
        pipeOf(dot).clear();
        noteJoins(dot);
    }
}

void BoardModel::hideUnder(int dot, const Pipe& drawn) {
    if (!isValidDot(dot)) {
        return;
    }
    Pipe& cells = pipeOf(dot);
    size_t cut = kNoCut;
    // The break leaves just the inner loop; the test on cut ends the outer one, so the first
    // covered position counts.
    for (size_t i = 0; i < cells.size() && cut == kNoCut; ++i) {
        for (const Segment& other : drawn) {
            if (covers(other, cells[i])) {
                cut = i;
                break;
            }
        }
    }
    // Each flag is written again, so a tail shows once more when the drawn pipe has backed off. In
    // 5, 6, 7, 8 with 7 covered, cut is 2 and both 7 and 8 are hidden.
    for (size_t j = 0; j < cells.size(); ++j) {
        cells[j].hidden = j >= cut;
    }
}

void BoardModel::removeHidden(int dot) {
    if (!isValidDot(dot)) {
        return;
    }
    Pipe& cells = pipeOf(dot);
    const size_t before = cells.size();
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [](const Segment& segment) { return segment.hidden; }),
                cells.end());
    if (cells.size() != before) {
        noteJoins(dot);
    }
}

bool BoardModel::isFinished(int dot) const {
    if (!isValidDot(dot)) {
        return false;
    }
    const Pipe& cells = pipe(dot);
    const std::vector<int>& path = solution(dot);
    // The equal length also keeps path[i] within range below.
    if (cells.size() != path.size()) {
        return false;
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].cell != path[i]) {
            return false;
        }
    }
    return true;
}

bool BoardModel::isLevelFinish() const {
    if (dots_.empty()) {
        return false;
    }
    for (int dot = 0; dot < dotCount(); ++dot) {
        // A pair may be solved from either end, so one matching pipe of the two is enough.
        if (!isFinished(dot) && !isFinished(partnerOf(dot))) {
            return false;
        }
    }
    return true;
}

bool BoardModel::begin(int cell, StepResult* step) {
    if (isDrawing()) {
        return false;
    }
    const int dot = dotOn(cell);
    int owner = kNone;
    int position = kNone;
    // A dot wins over a pipe on the same cell: segmentOn is asked only when no dot lies there.
    if (dot == kNone && !segmentOn(cell, owner, position)) {
        return false;
    }
    // Saved before anything is cut, so that undo also brings back the partner's cleared pipe and
    // the cut tail.
    beforeGesture_ = state_;
    if (dot != kNone) {
        currentDot_ = dot;
        clear(partnerOf(dot));
        const StepResult result = addLine(dot, cell);
        if (step != nullptr) {
            *step = result;
        }
    } else {
        // The pipe goes on from the touched cell. No drawing step runs here, so the caller's step
        // result is left as it was.
        cutAfter(owner, position, false);
        currentDot_ = owner;
    }
    return true;
}

BoardModel::StepResult BoardModel::step(int cell) {
    if (!isDrawing()) {
        return {};
    }
    const int dot = dotOn(cell);
    if (dot != kNone && pairOf(dot) != pairOf(currentDot_)) {
        return {};  // pipes do not pass through other pairs' dots
    }
    return addLine(currentDot_, cell);
}

BoardModel::StepResult BoardModel::addLine(int dot, int cell) {
    // During a gesture the pipe being drawn is used, whatever dot is passed in.
    const int drawn = isDrawing() ? currentDot_ : dot;
    StepResult result;
    if (!isValidDot(drawn)) {
        return result;
    }
    result.ran = true;
    result.dot = drawn;
    // Retreat comes before extend. Going back to 4 in 3, 4, 5 leaves 3, 4; extend then refuses 4
    // as already held, so added stays false while taken becomes true.
    retreat(drawn, cell);
    if (extend(drawn, cell, bridgeForStep(drawn, cell))) {
        result.added = true;
        result.joined = cell == dotCell(partnerOf(drawn));
        // Compared before lastDot is overwritten. The flag stays set until the next touchDown.
        if (state_.lastDot != drawn) {
            incMove_ = true;
        }
        state_.lastDot = drawn;
    }
    // Every step, so that a retreat shows crossed pipes again. Hiding changes only the other
    // pipes, so the drawn one is read in place.
    const Pipe& drawnCells = pipe(drawn);
    for (int other = 0; other < dotCount(); ++other) {
        if (other != drawn) {
            hideUnder(other, drawnCells);
        }
    }
    // Taken when the pipe now ends there: grown onto it, retreated to it, or already there.
    result.taken = !drawnCells.empty() && drawnCells.back().cell == cell;
    return result;
}

void BoardModel::end() {
    if (!isDrawing()) {
        return;
    }
    // Hidden tails go before the comparison below, so a cut in another pipe counts as a change
    // too.
    for (int dot = 0; dot < dotCount(); ++dot) {
        removeHidden(dot);
    }
    currentDot_ = kNone;
    // Only the pipes are compared: tapping a dot whose pipe is just its own cell, with the
    // partner's pipe empty, adds no undo step.
    if (beforeGesture_.pipes != state_.pipes) {
        undoStates_.push_back(std::move(beforeGesture_));
    }
    beforeGesture_ = State();
}

bool BoardModel::mayStep(int dot, int from, int to) const {
    if (!isValidDot(dot)) {
        return false;
    }
    // The same refusal as in step: another pair's dot blocks the way, the partner's does not.
    const int onTo = dotOn(to);
    if (onTo != kNone && pairOf(onTo) != pairOf(dot)) {
        return false;
    }
    const Pipe cells = pipeUpTo(dot, from);
    for (const Segment& segment : cells) {
        if (segment.cell == to) {
            return true;  // a retreat
        }
    }
    // The bridge is worked out from the shortened copy, because the step is judged as if the pipe
    // ended on from.
    return !refuses(cells, dotCell(partnerOf(dot)), to, bridgeForStep(cells, to));
}

BoardModel::StepCost BoardModel::stepCost(int dot, int from, int to) const {
    if (!mayStep(dot, from, to)) {
        return StepCost::Refused;
    }
    const Pipe cells = pipeUpTo(dot, from);
    for (const Segment& segment : cells) {
        if (segment.cell == to) {
            return StepCost::Retreat;
        }
    }
    const int bridge = bridgeForStep(cells, to);
    const int last = cells.empty() ? kNone : cells.back().cell;
    // Built as extend would build it, so covers judges the pass the real step would take; crossing
    // on the other pass of a bridge therefore costs nothing.
    const Segment step{to, bridge, isUpperPass(last, to, bridge), false};
    for (int other = 0; other < dotCount(); ++other) {
        if (other == dot) {
            continue;
        }
        for (const Segment& segment : pipe(other)) {
            // A segment this gesture already covers is cut whichever way it goes on.
            if (!segment.hidden && covers(step, segment)) {
                return StepCost::Crossing;
            }
        }
    }
    return StepCost::Free;
}

bool BoardModel::isWalledIn(int cell, int taken, int alsoTaken) const {
    if (cell < 0 || cell >= size_ * size_ || dotOn(cell) != kNone || isOnPipe(cell)) {
        return false;
    }
    const int neighbours[] = {cell - size_, cell + size_, cell - 1, cell + 1};
    int open = 0;
    for (int next : neighbours) {
        // The range test alone is not enough: with size 5, cell 4 has cell + 1 = 5, which is in
        // range but starts the next row, so isAdjacent must rule it out.
        if (next >= 0 && next < size_ * size_ && isAdjacent(cell, next) && next != taken &&
            next != alsoTaken && !isOnPipe(next)) {
            ++open;
        }
    }
    // A pipe needs one way in and another out. A corner cell has two neighbours, so a single taken
    // one walls it in.
    return open < 2;
}

bool BoardModel::isOnPipe(int cell) const {
    for (const Pipe& cells : state_.pipes) {
        for (const Segment& segment : cells) {
            // Hidden segments count as free, since they are removed when the gesture ends.
            if (segment.cell == cell && !segment.hidden) {
                return true;
            }
        }
    }
    return false;
}

// Returns a copy that may be cut freely; when from is not on the pipe, the whole pipe comes back.
BoardModel::Pipe BoardModel::pipeUpTo(int dot, int from) const {
    Pipe cells = pipe(dot);
    const int at = positionOf(dot, from);
    if (at != kNone) {
        cells.resize(static_cast<size_t>(at) + 1);
    }
    return cells;
}

// Off a bridge, sharing the cell is enough. On a bridge the passes must match too, so an upper
// segment leaves a lower one visible.
bool BoardModel::covers(const Segment& drawn, const Segment& below) const {
    return drawn.cell == below.cell &&
           (drawn.upperPass == below.upperPass || !isBridge(below.cell));
}

bool BoardModel::restore(const State& state) {
    // The number of pipes is the whole test of fit. The undo list is not touched by a restore.
    if (isDrawing() || state.pipes.size() != dots_.size()) {
        return false;
    }
    state_ = state;
    return true;
}

bool BoardModel::offerUndoTo(const State& state) {
    if (isDrawing() || state.pipes.size() != dots_.size()) {
        return false;
    }
    undoStates_.push_back(state);
    return true;
}

bool BoardModel::undo() {
    if (isDrawing() || undoStates_.empty()) {
        return false;
    }
    // The whole state goes back at once, so lastDot and closedPairs match the restored pipes
    // without noteJoins.
    state_ = std::move(undoStates_.back());
    undoStates_.pop_back();
    return true;
}

bool BoardModel::isJoined(int dot) const {
    const Pipe& cells = pipe(dot);
    // The empty test guards front() and back(). The first cell is tested as well because removeAt
    // can take it out.
    return !cells.empty() && cells.front().cell == dotCell(dot) &&
           cells.back().cell == dotCell(partnerOf(dot));
}

void BoardModel::noteJoins(int dot) {
    // Only the changed pipe's pair can have been joined or opened.
    const int pair = pairOf(dot);
    // Either dot's pipe can join the pair, so closing one while the other is open still counts.
    const bool joined = isJoined(dot) || isJoined(partnerOf(dot));
    std::vector<int>& order = state_.closedPairs;
    auto at = std::find(order.begin(), order.end(), pair);
    // A pair already listed keeps its place. From 2, 5, 1, opening pair 5 leaves 2, 1, and joining
    // it again gives 2, 1, 5.
    if (joined && at == order.end()) {
        order.push_back(pair);
    } else if (!joined && at != order.end()) {
        order.erase(at);
    }
}
