// PathCover: a cover of the board by pipes, walked at random: the start of every generated
// level and each of its reshaping steps.
#pragma once

#include <optional>
#include <vector>

#include "levelgen/level.h"
#include "levelgen/rng.h"

namespace levelgen {

class PathCover {
public:
    using Path = std::vector<int>;

    // Short pipes over the whole board (and bridges, each crossed along both axes, when asked);
    // nothing when this attempt left a cell that no pipe can take.
    static std::optional<PathCover> start(int size, bool withBridges, Rng& rng);

    int size() const { return size_; }
    int pairs() const { return static_cast<int>(paths_.size()); }
    const std::vector<Path>& paths() const { return paths_; }
    const std::vector<int>& bridges() const { return bridges_; }

    // The same, every pipe the half turn of another (or of itself): dots laid out as
    // hand-made puzzles often have them.
    static std::optional<PathCover> startSymmetric(int size, bool withBridges, Rng& rng);

    // One random step: the end of a pipe takes a cell of a neighbouring pipe, that pipe keeping
    // one side (the two joined, one pair fewer, when nothing is left of it and `mayJoin`), or
    // turns its own tail around. False (the cover unchanged) when the step drawn was not
    // possible. On a symmetric cover, the step and its half turn, so that it stays symmetric.
    bool step(bool mayJoin, Rng& rng);

    // Joins two pipes whose ends are side by side, drawn at random (and their half turns on a
    // symmetric cover); false when none can be.
    bool join(Rng& rng);

    // At most `pairs` pipes, none of two cells and none with its dots side by side.
    bool finished(int pairs) const;

    // The cover as a level: each path from its lower-numbered dot, pairs by first dot.
    Level level() const;

private:
    // A step in terms of cells: the pipe end `end` takes cell `x`; x's pipe keeps the side
    // through `keep` (-1: nothing of it is left, it joins the growing pipe).
    struct Move {
        int end;
        int x;
        int keep;
    };

    PathCover(int size, std::vector<int> bridges, std::vector<Path> paths)
        : size_(size), bridges_(std::move(bridges)), paths_(std::move(paths)) {}

    static std::optional<PathCover> cover(int size, bool withBridges, bool symmetric, Rng& rng);
    bool apply(const Move& move, bool mayJoin);
    bool joinAt(int a, int b);
    bool placeLonePairs();
    int turned(int cell) const { return size_ * size_ - 1 - cell; }
    // Whether the half turn maps every pipe onto a pipe.
    bool isSymmetric() const;

    bool isBridge(int cell) const;
    bool adjacent(int a, int b) const;
    std::vector<int> neighbours(int cell) const;
    bool badJoin(const Path& joined) const;

    int size_;
    std::vector<int> bridges_;
    std::vector<Path> paths_;
    bool symmetric_ = false;
};

}  // namespace levelgen
