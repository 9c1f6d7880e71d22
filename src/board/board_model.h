// BoardModel: the board of a level as plain data (its dots, bridges and the pipes drawn between
// them) with every rule of drawing, crossing, cutting, finishing and undoing. The pieces on
// screen only show what it holds; it knows nothing of nodes, pictures or touches.
#pragma once

#include <cstddef>
#include <vector>

class BoardModel {
public:
    static constexpr int kNone = -1;

    // One pair of dots and its stored solution, from its first dot's cell to its second's.
    struct Pair {
        int number = 0;  // the pair number k (its field in the level)
        std::vector<int> path;
    };

    // One cell of a pipe.
    struct Segment {
        int cell = 0;
        // The bridge the step onto this cell was drawn with (kNone for none): it decides the
        // pass, and the picture's mirroring.
        int bridge = kNone;
        // Drawn over the bridge: the pipe passes it along x.
        bool upperPass = false;
        // Covered by the pipe being drawn; goes for good when the gesture ends.
        bool hidden = false;
        bool operator==(const Segment& other) const {
            return cell == other.cell && bridge == other.bridge && upperPass == other.upperPass &&
                   hidden == other.hidden;
        }
        bool operator!=(const Segment& other) const { return !(*this == other); }
    };
    using Pipe = std::vector<Segment>;

    // Everything that playing changes; the dots, solutions and bridges are fixed with the level.
    struct State {
        std::vector<Pipe> pipes;  // one per dot, in dot order
        // The dot whose pipe received the most recent added segment; kNone on a new board.
        int lastDot = kNone;
        // The pairs whose pipe now joins their two dots, in the order they were joined.
        std::vector<int> closedPairs;
        bool operator==(const State& other) const {
            return pipes == other.pipes && lastDot == other.lastDot &&
                   closedPairs == other.closedPairs;
        }
        bool operator!=(const State& other) const { return !(*this == other); }
    };

    // What one drawing step did.
    struct StepResult {
        bool ran = false;     // the step was tried (no other pair's dot on the cell)
        int dot = kNone;      // whose pipe it drew
        bool added = false;   // the pipe grew by a segment
        bool joined = false;  // ... onto the partner's cell
        bool taken = false;   // the pipe now ends on the cell
    };

    BoardModel() = default;
    // `size` cells a side; dots 2i and 2i + 1 are the first and second dot of pairs[i], on the
    // first and last cell of its path. Pairs without a path are left out.
    BoardModel(int size, const std::vector<Pair>& pairs, std::vector<int> bridges);

    // --- geometry (x along a row, y up the board: row 0 is the top) -------------------------
    int size() const { return size_; }
    int column(int cell) const { return size_ > 0 ? cell % size_ : 0; }
    int row(int cell) const { return size_ > 0 ? cell / size_ : 0; }
    bool isAdjacent(int a, int b) const;
    // The pass a step from `from` (kNone for a pipe's first cell) onto `cell` takes with the
    // given bridge: the lower one unless it runs along x through or out of the bridge cell.
    bool isUpperPass(int from, int cell, int bridge) const {
        return isUpperPass(size_, from, cell, bridge);
    }
    static bool isUpperPass(int size, int from, int cell, int bridge);
    // A bridge is crossed straight: a pipe that came onto `at` from `before` (kNone for a pipe
    // that starts there, which counts as along x) leaves it along the same axis for `after`.
    bool leavesStraight(int before, int at, int after) const;

    // --- the level ----------------------------------------------------------------------------
    int dotCount() const { return static_cast<int>(dots_.size()); }
    int dotCell(int dot) const { return dots_[static_cast<size_t>(dot)].cell; }
    int pairOf(int dot) const { return dots_[static_cast<size_t>(dot)].pair; }
    static int partnerOf(int dot) { return dot ^ 1; }
    // The solution seen from the dot: its own cell first, the partner's last.
    const std::vector<int>& solution(int dot) const {
        return dots_[static_cast<size_t>(dot)].solution;
    }
    const std::vector<int>& bridges() const { return bridges_; }
    bool isBridge(int cell) const;
    // The first dot on the cell, kNone when there is none.
    int dotOn(int cell) const;

    // --- pipes --------------------------------------------------------------------------------
    const Pipe& pipe(int dot) const { return state_.pipes[static_cast<size_t>(dot)]; }
    // Position of the first segment of the dot's pipe on the cell, kNone when it is not there.
    int positionOf(int dot, int cell) const;
    // The segment a touch on the cell picks: the upper pass where one lies there, else the
    // last one found going through the dots in order. False when no pipe holds the cell.
    bool segmentOn(int cell, int& dot, int& position) const;
    // Which bridge a step of the dot's pipe onto the cell goes with: the one on the cell, or
    // else the one on the cell the pipe now ends on; kNone for none.
    int bridgeForStep(int dot, int cell) const;

    // Grows the pipe by the cell unless a rule refuses: a cell already on it, a cell not next
    // to its end, a pipe that is complete, or a turn on the bridge it ends on.
    bool extend(int dot, int cell, int bridge);
    // Retreats the pipe to the cell when it holds it and does not already end there.
    void retreat(int dot, int cell);
    // Cuts the pipe after the segment at `position` (inclusive: at it).
    void cutAfter(int dot, int position, bool inclusive);
    // Takes one segment out.
    void removeAt(int dot, int position);
    void clear(int dot);
    // Hides the pipe from its first cell that `drawn` covers, bar a crossing on a bridge with
    // one pipe along each axis; recomputed from scratch every call.
    void hideUnder(int dot, const Pipe& drawn);
    // Removes the hidden tail for good.
    void removeHidden(int dot);
    // The pipe follows the solution from this dot.
    bool isFinished(int dot) const;
    // Every pair follows its stored solution (a board without pairs is never finished).
    bool isLevelFinish() const;

    // --- gestures -----------------------------------------------------------------------------
    // A touch went down: the move flag starts again, whether or not a gesture begins.
    void touchDown() { incMove_ = false; }
    // Begins a gesture on the cell: on a dot, its partner's pipe goes and its own is cut to its
    // first cell (or started there: `step` tells how that step went); on a pipe, it is cut
    // after the cell. False when the cell holds neither, or a gesture is already on.
    bool begin(int cell, StepResult* step = nullptr);
    // The finger enters the cell; `taken` when the pipe being drawn now ends there.
    StepResult step(int cell);
    // One drawing step of the pipe being drawn (or of the dot's, between gestures): retreat,
    // extend, and hide what the pipe now covers.
    StepResult addLine(int dot, int cell);
    // Ends the gesture, however the finger left: crossed tails go for good, and a gesture that
    // changed the pipes can be undone.
    void end();
    bool isDrawing() const { return currentDot_ != kNone; }
    int currentDot() const { return currentDot_; }
    int lastDot() const { return state_.lastDot; }
    // The gesture that ended last added a segment to another dot's pipe than the addition before.
    bool isIncMove() const { return incMove_; }
    // Could the pipe of `dot`, ended on `from`, take a step onto `to` now? Off the pipe, `from`
    // is taken as where it is. Asks without changing anything.
    bool mayStep(int dot, int from, int to) const;
    // What such a step would cost, best first: nothing, another pipe crossed and cut, the
    // pipe's own segments taken back; or refused.
    enum class StepCost { Free, Crossing, Retreat, Refused };
    StepCost stepCost(int dot, int from, int to) const;
    // An empty cell, no dot, that no pipe could pass through any more once `taken` and
    // `alsoTaken` are on a pipe: fewer than two of its neighbours are free of pipes.
    bool isWalledIn(int cell, int taken, int alsoTaken) const;
    const std::vector<int>& closedPairs() const { return state_.closedPairs; }

    // --- undo ---------------------------------------------------------------------------------
    const State& snapshot() const { return state_; }
    // Puts a snapshot of this board back; false (and nothing changes) when it does not fit or a
    // gesture is on.
    bool restore(const State& state);
    bool canUndo() const { return !undoStates_.empty(); }
    // Makes `state` (a snapshot of a board of the same level) the step the next undo goes back
    // to; false (and nothing changes) when it does not fit or a gesture is on.
    bool offerUndoTo(const State& state);
    // Back to the state before the last gesture that changed the pipes. False when there is
    // nothing to undo or a gesture is on.
    bool undo();

private:
    struct Dot {
        int cell = 0;
        int pair = 0;
        std::vector<int> solution;
    };

    // Why `pipe` may not grow onto the cell; false when it may.
    bool refuses(const Pipe& pipe, int partnerCell, int cell, int bridge) const;
    int bridgeForStep(const Pipe& pipe, int cell) const;
    // A segment drawn over `below` hides it: on one cell, and on the same pass of a bridge.
    bool covers(const Segment& drawn, const Segment& below) const;
    // Some pipe shows a segment on the cell.
    bool isOnPipe(int cell) const;
    // The dot's pipe as a step from `from` sees it: cut after `from` when it holds it.
    Pipe pipeUpTo(int dot, int from) const;
    Pipe& pipeOf(int dot) { return state_.pipes[static_cast<size_t>(dot)]; }
    bool isValidDot(int dot) const { return dot >= 0 && dot < dotCount(); }
    bool isJoined(int dot) const;
    // Brings the order of joined pairs up to date after the dot's pipe changed.
    void noteJoins(int dot);

    int size_ = 0;
    std::vector<Dot> dots_;
    std::vector<int> bridges_;
    State state_;
    int currentDot_ = kNone;
    bool incMove_ = false;
    State beforeGesture_;
    std::vector<State> undoStates_;
};
