// PipeHistory: what each gesture that changed the pipes changed, so that undo can put it back.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

class PipeHistory {
public:
    // The cells of every dot's pipe, in the board's dot order.
    using Pipes = std::vector<std::vector<int>>;

    struct Step {
        // (dot, the cells of its pipe before the gesture) for every pipe the gesture changed.
        std::vector<std::pair<size_t, std::vector<int>>> pipesBefore;
        // The dot that had received the last added segment before the gesture; -1 for none.
        int lastDotBefore = -1;
    };

    // The pipes as a gesture finds them.
    void gestureBegan(Pipes pipes, int lastDot);
    // Keeps what the gesture changed; false when it left the pipes as they were.
    bool gestureEnded(const Pipes& after);

    bool empty() const { return steps_.empty(); }
    // The latest step, taken off the history; an empty step when there is none.
    Step takeLast();

private:
    Pipes before_;
    int lastDotBefore_ = -1;
    std::vector<Step> steps_;
};
