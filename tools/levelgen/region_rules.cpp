#include "levelgen/region_rules.h"

#include <algorithm>

namespace levelgen {

RegionRules::RegionRules(const DeductionLayout& layout)
    : layout_(layout),
      disc_(layout.graph().nodeCount()),
      low_(layout.graph().nodeCount()),
      parentEdge_(layout.graph().nodeCount()),
      blockOf_(layout.graph().edges().size()),
      reachedStamp_(layout.graph().nodeCount(), 0),
      routeStamp_(layout.graph().nodeCount(), 0),
      pocketOf_(layout.graph().nodeCount()),
      exitCount_(layout.graph().nodeCount()) {}

bool RegionRules::apply(DeductionBoard& board) {
    const int before = board.changes();
    // Only a pair whose cells changed can have new routes.
    const ColourSet changed = board.takeChangedColours();
    for (int pair = 0; pair < layout_.pairs() && !board.contradiction(); ++pair) {
        if (changed & colourBit(pair)) {
            const std::array<int, kRuleCount> workBefore = board.work();
            routesOfPair(board, pair);
            for (Rule rule : {Rule::Reach, Rule::DeadEnd, Rule::Bottleneck}) {
                if (board.work()[static_cast<int>(rule)] != workBefore[static_cast<int>(rule)]) {
                    board.countFinding(rule);
                }
            }
        }
    }
    if (!board.contradiction()) {
        emptyPockets(board);
    }
    return board.changes() != before;
}

// The pair's routes are the simple paths between its dots through cells that may take its
// colour. Their blocks (biconnected pieces, found depth first from one dot) on the way to the
// other dot hold every cell a route can visit; a cell outside them is out of reach or a dead
// end, and a cell or edge that the way passes alone is a bottleneck.
void RegionRules::routesOfPair(DeductionBoard& board, int pair) {
    const BoardGraph& graph = layout_.graph();
    const ColourSet bit = colourBit(pair);
    const auto [from, to] = layout_.dots(pair);
    ++stamp_;
    reached_.clear();
    if (board.otherEnd(from) == to) {
        // Joined: the pipe keeps the colour alone.
        for (int node = from, came = -1; node != to;) {
            reachedStamp_[node] = stamp_;
            for (int e : graph.edgesOfNode(node)) {
                if (e != came && board.edge(e) == EdgeState::On) {
                    came = e;
                    node = graph.otherNode(e, node);
                    break;
                }
            }
        }
        reachedStamp_[to] = stamp_;
        for (int node = 0; node < graph.nodeCount(); ++node) {
            if ((board.colours(node) & bit) && reachedStamp_[node] != stamp_) {
                board.restrictColours(node, static_cast<ColourSet>(~bit), Rule::Reach);
            }
        }
        return;
    }
    blockSize_.clear();
    edgeStack_.clear();
    frames_.clear();
    int timer = 0;
    auto discover = [&](int node, int parentEdge) {
        reachedStamp_[node] = stamp_;
        reached_.push_back(node);
        disc_[node] = low_[node] = timer++;
        parentEdge_[node] = parentEdge;
        frames_.push_back({node, 0});
    };
    auto isReached = [&](int node) { return reachedStamp_[node] == stamp_; };
    discover(from, -1);
    while (!frames_.empty()) {
        Frame& frame = frames_.back();
        const BoardGraph::Links links = graph.links(frame.node);
        if (links.first + frame.next < links.last) {
            const BoardGraph::Link& link = links.first[frame.next++];
            const int e = link.edge;
            if (e == parentEdge_[frame.node] || board.edge(e) == EdgeState::Off) {
                continue;
            }
            const int other = link.node;
            if (!(board.colours(other) & bit)) {
                continue;
            }
            if (!isReached(other)) {
                edgeStack_.push_back(e);
                discover(other, e);
            } else if (disc_[other] < disc_[frame.node]) {
                edgeStack_.push_back(e);
                low_[frame.node] = std::min(low_[frame.node], disc_[other]);
            }
            continue;
        }
        const int node = frame.node;
        frames_.pop_back();
        if (frames_.empty()) {
            break;
        }
        const int parent = frames_.back().node;
        low_[parent] = std::min(low_[parent], low_[node]);
        if (low_[node] >= disc_[parent]) {
            const int block = static_cast<int>(blockSize_.size());
            blockSize_.push_back(0);
            for (int e = -1; e != parentEdge_[node];) {
                e = edgeStack_.back();
                edgeStack_.pop_back();
                blockOf_[e] = block;
                ++blockSize_[block];
            }
        }
    }
    if (!isReached(to)) {
        board.restrictColours(to, static_cast<ColourSet>(~bit), Rule::Reach);
        return;
    }
    blockOnRoute_.assign(blockSize_.size(), 0);
    for (int node = to; node != from;) {
        const int e = parentEdge_[node];
        blockOnRoute_[blockOf_[e]] = 1;
        node = graph.otherNode(e, node);
    }
    for (int node : reached_) {
        for (const BoardGraph::Link& link : graph.links(node)) {
            if (board.edge(link.edge) != EdgeState::Off && isReached(link.node) &&
                blockOnRoute_[blockOf_[link.edge]]) {
                routeStamp_[node] = routeStamp_[link.node] = stamp_;
            }
        }
    }
    for (int node = 0; node < graph.nodeCount(); ++node) {
        if ((board.colours(node) & bit) && routeStamp_[node] != stamp_) {
            board.restrictColours(node, static_cast<ColourSet>(~bit),
                                  isReached(node) ? Rule::DeadEnd : Rule::Reach);
        }
    }
    // Walking the way back from the far dot: where the block changes, the cell between is a
    // cut every route passes; a block of one edge is an edge every route uses.
    for (int node = to; node != from && !board.contradiction();) {
        const int e = parentEdge_[node];
        const int next = graph.otherNode(e, node);
        if (blockSize_[blockOf_[e]] == 1) {
            board.setEdge(e, true, Rule::Bottleneck);
        }
        if (next != from && blockOf_[parentEdge_[next]] != blockOf_[e]) {
            if (layout_.partner(next) >= 0) {
                board.setEdge(e, true, Rule::Bottleneck);
                board.setEdge(parentEdge_[next], true, Rule::Bottleneck);
            }
            board.restrictColours(next, bit, Rule::Bottleneck);
        }
        node = next;
    }
}

// A pocket: cells without a dot or a pipe, joined by open edges. Every pipe through it comes
// in and goes out again, so it needs two ways in from the ends of one colour (not the two ends
// of one pipe piece, which would close a loop), and with exactly two ways in both are used.
void RegionRules::emptyPockets(DeductionBoard& board) {
    const BoardGraph& graph = layout_.graph();
    auto empty = [&](int node) {
        return layout_.dotPair(node) < 0 && board.onCount(node) == 0 && board.openCount(node) > 0;
    };
    std::fill(pocketOf_.begin(), pocketOf_.end(), -1);
    std::fill(exitCount_.begin(), exitCount_.end(), 0);
    int pockets = 0;
    std::vector<int> exits;
    std::vector<int> ends;
    for (int seed = 0; seed < graph.nodeCount() && !board.contradiction(); ++seed) {
        if (pocketOf_[seed] >= 0 || !empty(seed)) {
            continue;
        }
        const int pocket = pockets++;
        members_.assign(1, seed);
        pocketOf_[seed] = pocket;
        exits.clear();
        bool needy = false;
        for (size_t i = 0; i < members_.size(); ++i) {
            const int node = members_[i];
            needy = needy || layout_.partner(node) < 0;
            for (const BoardGraph::Link& link : graph.links(node)) {
                const int e = link.edge;
                if (board.edge(e) != EdgeState::Open) {
                    continue;
                }
                const int other = link.node;
                if (empty(other)) {
                    if (pocketOf_[other] < 0) {
                        pocketOf_[other] = pocket;
                        members_.push_back(other);
                    }
                } else {
                    exits.push_back(e);
                }
            }
        }
        if (!needy) {
            continue;
        }
        ends.clear();
        int ways = 0;
        for (int e : exits) {
            const BoardGraph::Edge& edge = graph.edges()[e];
            const int end = pocketOf_[edge.nodeA] == pocket ? edge.nodeB : edge.nodeA;
            if (exitCount_[end]++ == 0) {
                ends.push_back(end);
            }
            if (exitCount_[end] <= board.capacity(end) - board.onCount(end)) {
                ++ways;
            }
        }
        bool paired = false;
        for (size_t i = 0; i < ends.size() && !paired; ++i) {
            for (size_t j = 0; j < i && !paired; ++j) {
                paired = (board.colours(ends[i]) & board.colours(ends[j])) != 0 &&
                         board.otherEnd(ends[i]) != ends[j];
            }
        }
        for (int end : ends) {
            exitCount_[end] = 0;
        }
        if (ways < 2 || !paired) {
            board.fail(Rule::Pocket);
            return;
        }
        if (exits.size() == 2 && ends.size() == 2 &&
            (board.edge(exits[0]) == EdgeState::Open || board.edge(exits[1]) == EdgeState::Open)) {
            board.setEdge(exits[0], true, Rule::Pocket);
            board.setEdge(exits[1], true, Rule::Pocket);
            board.countFinding(Rule::Pocket);
        }
    }
}

}  // namespace levelgen
