/*
 * Builds a fixed graph of a square board and answers lookups on it. The constructor filters the
 * bridge list, numbers the nodes, creates the edges and then flattens the per-node edge lists.
 * Cells keep their own number as a node, and the vertical nodes of bridges follow after the last
 * cell, so a cell number can be used directly wherever the cell is known not to be a bridge.
 */
#include "levelgen/board_graph.h"

#include <algorithm>

namespace levelgen {

namespace {

// Bridges on the board, each once; anything else is left to the rule checks to report.
std::vector<int> usableBridges(int size, const std::vector<int>& bridges) {
    std::vector<int> usable;
    for (int cell : bridges) {
        if (cell >= 0 && cell < size * size &&
            std::find(usable.begin(), usable.end(), cell) == usable.end()) {
            usable.push_back(cell);
        }
    }
    return usable;
}

}  // namespace

// Member order matters, because bridges_ must be filled before its size is used for the node
// arrays. With size 3 and one bridge at cell 4 there are 10 nodes, and node 9 is the vertical node
// of cell 4.
BoardGraph::BoardGraph(int size, const std::vector<int>& bridges)
    : size_(size),
      bridges_(usableBridges(size, bridges)),
      bridgeIndex_(size * size, -1),
      right_(size * size, -1),
      down_(size * size, -1),
      nodeEdges_(size * size + bridges_.size()),
      nodeCell_(size * size + bridges_.size()) {
    for (int cell = 0; cell < cellCount(); ++cell) {
        nodeCell_[cell] = cell;
    }
    for (size_t i = 0; i < bridges_.size(); ++i) {
        bridgeIndex_[bridges_[i]] = static_cast<int>(i);
        nodeCell_[cellCount() + i] = bridges_[i];
    }
    auto addEdge = [this](int a, int b, bool horizontal) {
        int id = static_cast<int>(edges_.size());
        Edge edge{a, b, horizontal, node(a, horizontal), node(b, horizontal)};
        edges_.push_back(edge);
        nodeEdges_[edge.nodeA].push_back(id);
        nodeEdges_[edge.nodeB].push_back(id);
        return id;
    };
    for (int cell = 0; cell < cellCount(); ++cell) {
        if (cell % size_ + 1 < size_) {
            right_[cell] = addEdge(cell, cell + 1, true);
        }
        if (cell / size_ + 1 < size_) {
            down_[cell] = addEdge(cell, cell + size_, false);
        }
    }
    // linkStart_ gets one entry per node plus a closing one, so links(node) can read entry node +
    // 1 even for the last node.
    for (int n = 0; n < nodeCount(); ++n) {
        linkStart_.push_back(static_cast<int>(links_.size()));
        for (int e : nodeEdges_[n]) {
            links_.push_back({e, otherNode(e, n)});
        }
    }
    linkStart_.push_back(static_cast<int>(links_.size()));
}

int BoardGraph::edgeBetween(int a, int b) const {
    if (a > b) {
        return edgeBetween(b, a);
    }
    if (a < 0 || b >= cellCount()) {
        return -1;
    }
    // The column test stops a row from wrapping. With size 5, cells 4 and 5 differ by one, but 4 %
    // 5 + 1 is 5, so they are not neighbours.
    if (b == a + 1 && a % size_ + 1 < size_) {
        return right_[a];
    }
    if (b == a + size_) {
        return down_[a];
    }
    return -1;
}

int BoardGraph::node(int cell, bool horizontal) const {
    return !horizontal && isBridge(cell) ? verticalNode(cell) : cell;
}

}  // namespace levelgen
