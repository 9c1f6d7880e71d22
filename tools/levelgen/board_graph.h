// BoardGraph: the cells of a board as nodes joined by edges; a bridge cell is two nodes, one
// crossed left-right and one crossed top-bottom.
#pragma once

#include <vector>

namespace levelgen {

class BoardGraph {
public:
    struct Edge {
        int cellA;  // the left or upper cell
        int cellB;
        bool horizontal;
        int nodeA;
        int nodeB;
    };

    // An edge at a node and the node at its far end.
    struct Link {
        int edge;
        int node;
    };
    struct Links {
        const Link* first;
        const Link* last;
        const Link* begin() const { return first; }
        const Link* end() const { return last; }
    };

    BoardGraph(int size, const std::vector<int>& bridges);

    int size() const { return size_; }
    int cellCount() const { return size_ * size_; }
    int nodeCount() const { return static_cast<int>(nodeEdges_.size()); }
    const std::vector<Edge>& edges() const { return edges_; }
    // Edge joining two cells, -1 when they are not side by side.
    int edgeBetween(int a, int b) const;
    const std::vector<int>& edgesOfNode(int node) const { return nodeEdges_[node]; }
    // The same edges laid out flat, for the grader's inner loops.
    Links links(int node) const {
        return {links_.data() + linkStart_[node], links_.data() + linkStart_[node + 1]};
    }
    int otherNode(int edge, int node) const {
        const Edge& e = edges_[edge];
        return e.nodeA == node ? e.nodeB : e.nodeA;
    }

    // Node of a cell on the given axis: the cell's own node unless it is a bridge.
    int node(int cell, bool horizontal) const;
    int cellOfNode(int node) const { return nodeCell_[node]; }
    bool isBridge(int cell) const { return bridgeIndex_[cell] >= 0; }
    // For a bridge cell, its vertical node; its horizontal node is the cell's own.
    int verticalNode(int cell) const { return cellCount() + bridgeIndex_[cell]; }
    const std::vector<int>& bridges() const { return bridges_; }

private:
    int size_;
    std::vector<int> bridges_;
    std::vector<int> bridgeIndex_;
    std::vector<Edge> edges_;
    std::vector<int> right_;  // edge to the right of a cell, or -1
    std::vector<int> down_;   // edge below a cell, or -1
    std::vector<std::vector<int>> nodeEdges_;
    std::vector<Link> links_;
    std::vector<int> linkStart_;
    std::vector<int> nodeCell_;
};

}  // namespace levelgen
