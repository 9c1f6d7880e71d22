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

    // One random step: the end of a pipe takes a cell of a neighbouring pipe, that pipe keeping
    // one side (the two joined, one pair fewer, when nothing is left of it and `mayJoin`), or
    // turns its own tail around. False when the step drawn was not possible.
    bool step(bool mayJoin, Rng& rng);

    // Joins two pipes whose ends are side by side, drawn at random; false when none can be.
    bool join(Rng& rng);

    // At most `pairs` pipes, none of two cells and none with its dots side by side.
    bool finished(int pairs) const;

    // The cover as a level: each path from its lower-numbered dot, pairs by first dot.
    Level level() const;

private:
    PathCover(int size, std::vector<int> bridges, std::vector<Path> paths)
        : size_(size), bridges_(std::move(bridges)), paths_(std::move(paths)) {}

    bool isBridge(int cell) const;
    bool adjacent(int a, int b) const;
    std::vector<int> neighbours(int cell) const;
    bool badJoin(const Path& joined) const;

    int size_;
    std::vector<int> bridges_;
    std::vector<Path> paths_;
};

}  // namespace levelgen
