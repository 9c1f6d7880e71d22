/*
 * Reduces each gesture to the earlier cells of the pipes it changed and hands these steps back
 * newest first. gestureBegan has to come before gestureEnded, which compares against its snapshot
 * and then clears it.
 */
#include "board/pipe_history.h"

#include <algorithm>

void PipeHistory::gestureBegan(Pipes pipes, int lastDot) {
    before_ = std::move(pipes);
    lastDotBefore_ = lastDot;
}

bool PipeHistory::gestureEnded(const Pipes& after) {
    // Only the pipes that changed: a long game of small gestures keeps a small history.
    Step step;
    step.lastDotBefore = lastDotBefore_;
    const std::vector<int> none;
    // A dot missing from the shorter list counts as having an empty pipe, so a pipe there is still
    // noticed.
    const size_t dots = std::max(before_.size(), after.size());
    for (size_t dot = 0; dot < dots; ++dot) {
        const std::vector<int>& was = dot < before_.size() ? before_[dot] : none;
        const std::vector<int>& is = dot < after.size() ? after[dot] : none;
        if (was != is) {
            step.pipesBefore.emplace_back(dot, was);
        }
    }
    before_.clear();
    if (step.pipesBefore.empty()) {
        return false;
    }
    steps_.push_back(std::move(step));
    return true;
}

PipeHistory::Step PipeHistory::takeLast() {
    if (steps_.empty()) {
        return {};
    }
    Step last = std::move(steps_.back());
    steps_.pop_back();
    return last;
}
