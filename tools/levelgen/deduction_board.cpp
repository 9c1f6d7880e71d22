/*
 * Deduces a puzzle step by step: edges between nodes go from open to on or off, and each node's
 * set of possible colours shrinks, until nothing more follows or a contradiction appears.
 * DeductionLayout holds the fixed facts of a puzzle, and DeductionBoard the changing state over
 * it. A change goes through setEdge or restrictColours, or spreads along a used edge in process,
 * and queues the nodes it touches. propagate drains that queue, then tries the rules that look at
 * whole pipes and 2x2 blocks. When a Truth built from a stored solution is attached, deductions
 * are compared with it and the first disagreement is kept as text.
 */
#include "levelgen/deduction_board.h"

#include <algorithm>

namespace levelgen {

const char* ruleName(Rule rule) {
    switch (rule) {
        case Rule::OneWayOn:
            return "one way on";
        case Rule::TwoWaysIn:
            return "two ways in";
        case Rule::Full:
            return "full cell";
        case Rule::NoLoop:
            return "no loop";
        case Rule::ColoursApart:
            return "colours apart";
        case Rule::BridgeAxis:
            return "bridge axis";
        case Rule::FewNeighbours:
            return "few neighbours";
        case Rule::PairDone:
            return "pair done";
        case Rule::Reach:
            return "out of reach";
        case Rule::DeadEnd:
            return "dead end";
        case Rule::Pocket:
            return "pocket";
        case Rule::Bottleneck:
            return "bottleneck";
        case Rule::NoBlock:
            return "no 2x2 block";
        case Rule::ShortLookahead:
            return "short lookahead";
        case Rule::Lookahead:
            return "lookahead";
    }
    return "?";
}

// A rule without a case of its own lands in tier 1, as NoBlock and PairDone do, so a new harder
// rule has to be listed here.
int tierOf(Rule rule) {
    switch (rule) {
        case Rule::Reach:
        case Rule::DeadEnd:
        case Rule::Pocket:
        case Rule::Bottleneck:
            return 2;
        case Rule::ShortLookahead:
        case Rule::Lookahead:
            return 3;
        default:
            return 1;
    }
}

DeductionLayout::DeductionLayout(const Puzzle& puzzle)
    : graph_(puzzle.size, puzzle.bridges),
      dotPair_(graph_.nodeCount(), -1),
      partner_(graph_.nodeCount(), -1) {
    // The horizontal node of a bridge has the cell's own number, so the partner table links cell
    // and vertical node both ways. It stays -1 for plain cells, which is how the rest of the code
    // tells a bridge axis from a cell.
    for (int cell : graph_.bridges()) {
        partner_[cell] = graph_.verticalNode(cell);
        partner_[graph_.verticalNode(cell)] = cell;
    }
    for (size_t k = 0; k < puzzle.dots.size(); ++k) {
        dots_.push_back(puzzle.dots[k]);
        for (int cell : {puzzle.dots[k].first, puzzle.dots[k].second}) {
            // The range test comes first because the other two index tables by cell. A dot outside
            // the board, on a bridge or on a cell already taken, even by its own pair, makes the
            // layout inconsistent, and a board built on it starts in contradiction.
            if (cell < 0 || cell >= graph_.cellCount() || graph_.isBridge(cell) ||
                dotPair_[cell] >= 0) {
                consistent_ = false;
                continue;
            }
            dotPair_[cell] = static_cast<int>(k);
        }
    }
    consistent_ = consistent_ && !dots_.empty() && dots_.size() <= kMostColours;
    const int n = puzzle.size;
    for (int row = 0; row + 1 < n; ++row) {
        for (int column = 0; column + 1 < n; ++column) {
            int c = row * n + column;
            // Corners in the order upper left, upper right, lower left, lower right, which
            // applyNoBlock relies on: with size 5, row 1 and column 2, c is 7 and the block is 7,
            // 8, 12, 13. Blocks touching a bridge are left out, so a corner's cell number is also
            // its node number.
            std::array<int, 4> block{c, c + 1, c + n, c + n + 1};
            bool plain = true;
            for (int cell : block) {
                plain = plain && !graph_.isBridge(cell);
            }
            if (plain) {
                blocks_.push_back(block);
            }
        }
    }
}

Truth Truth::of(const Level& level, const DeductionLayout& layout) {
    const BoardGraph& graph = layout.graph();
    Truth truth;
    truth.edgeOn.assign(graph.edges().size(), 0);
    truth.colour.assign(graph.nodeCount(), 0);
    for (size_t k = 0; k < level.paths.size(); ++k) {
        const std::vector<int>& path = level.paths[k];
        for (size_t i = 1; i < path.size(); ++i) {
            int e = graph.edgeBetween(path[i - 1], path[i]);
            if (e < 0) {
                continue;
            }
            // The edge's own nodes take the colour, not the path's cells, so on a bridge each axis
            // gets the bit of the path that crosses it. A node no path edge touches keeps 0.
            truth.edgeOn[e] = 1;
            truth.colour[graph.edges()[e].nodeA] |= colourBit(static_cast<int>(k));
            truth.colour[graph.edges()[e].nodeB] |= colourBit(static_cast<int>(k));
        }
    }
    return truth;
}

// Keeps a pointer to the layout, which must outlive the board. All nodes are queued, so the first
// propagate looks at the whole board, and each starts as a pipe of its own whose far end is
// itself.
DeductionBoard::DeductionBoard(const DeductionLayout& layout)
    : layout_(&layout),
      edges_(layout.graph().edges().size(), static_cast<uint8_t>(EdgeState::Open)),
      colours_(layout.graph().nodeCount(), allColours(layout.pairs())),
      otherEnd_(layout.graph().nodeCount()),
      queued_(layout.graph().nodeCount(), 0),
      openEdges_(static_cast<int>(edges_.size())),
      changedColours_(allColours(layout.pairs())) {
    contradiction_ = !layout.consistent();
    for (int node = 0; node < layout.graph().nodeCount(); ++node) {
        otherEnd_[node] = node;
        if (layout.dotPair(node) >= 0) {
            colours_[node] = colourBit(layout.dotPair(node));
        }
        push(node);
    }
}

int DeductionBoard::onCount(int node) const {
    int on = 0;
    for (const BoardGraph::Link& link : layout_->graph().links(node)) {
        on += edges_[link.edge] == static_cast<uint8_t>(EdgeState::On);
    }
    return on;
}

int DeductionBoard::openCount(int node) const {
    int open = 0;
    for (const BoardGraph::Link& link : layout_->graph().links(node)) {
        open += edges_[link.edge] == static_cast<uint8_t>(EdgeState::Open);
    }
    return open;
}

// Counts cells rather than nodes: a bridge with open edges on both axes counts once.
int DeductionBoard::openCells() const {
    const BoardGraph& graph = layout_->graph();
    std::vector<char> open(graph.cellCount(), 0);
    for (size_t e = 0; e < edges_.size(); ++e) {
        if (edges_[e] == static_cast<uint8_t>(EdgeState::Open)) {
            open[graph.edges()[e].cellA] = 1;
            open[graph.edges()[e].cellB] = 1;
        }
    }
    return static_cast<int>(std::count(open.begin(), open.end(), 1));
}

// A dot ends its pipe and takes one used edge; any other node is passed through and takes two.
int DeductionBoard::capacity(int node) const {
    return layout_->dotPair(node) >= 0 ? 1 : 2;
}

std::string DeductionBoard::edgeName(int e) const {
    const BoardGraph::Edge& edge = layout_->graph().edges()[e];
    return "the edge between cells " + std::to_string(edge.cellA) + " and " +
           std::to_string(edge.cellB);
}

// Only the first disagreement is kept, since later ones may merely follow from it.
void DeductionBoard::disagree(const std::string& what, Rule rule) {
    if (disagreement_.empty()) {
        disagreement_ = std::string("rule '") + ruleName(rule) + "' " + what;
    }
}

// Once contradiction_ is set, setEdge and restrictColours do nothing, so callers may finish their
// loops without testing after each call. With a truth attached, the first failure is also a
// disagreement, because a puzzle with a stored solution has to be solvable.
void DeductionBoard::fail(Rule rule) {
    if (truth_ && !contradiction_) {
        disagree("finds a contradiction in the stored solution's puzzle", rule);
    }
    contradiction_ = true;
}

void DeductionBoard::push(int node) {
    if (!queued_[node]) {
        queued_[node] = 1;
        queue_.push_back(node);
    }
}

// Fixes an edge for good: repeating its state does nothing, and asking for the opposite is a
// contradiction.
void DeductionBoard::setEdge(int e, bool on, Rule rule) {
    const uint8_t want = static_cast<uint8_t>(on ? EdgeState::On : EdgeState::Off);
    if (contradiction_ || edges_[e] == want) {
        return;
    }
    if (edges_[e] != static_cast<uint8_t>(EdgeState::Open)) {
        fail(rule);
        return;
    }
    if (truth_ && (truth_->edgeOn[e] != 0) != on) {
        disagree(std::string("sets ") + edgeName(e) + (on ? " on" : " off") +
                     ", against the stored solution",
                 rule);
    }
    const BoardGraph::Edge& edge = layout_->graph().edges()[e];
    const int u = edge.nodeA;
    const int v = edge.nodeB;
    if (on) {
        int a = otherEnd_[u];
        int b = otherEnd_[v];
        // Runs before the edge is stored, so onCount does not include it yet. If v is already the
        // far end of u's pipe, joining them would close a loop.
        if (onCount(u) >= capacity(u) || onCount(v) >= capacity(v) || a == v) {
            fail(rule);
            return;
        }
        // otherEnd_ is kept up to date only at the two ends of a pipe. Joining 0-1 and then 1-2
        // leaves 0 and 2 pointing at each other, while the entry of node 1 is stale; that does no
        // harm, as node 1 is full and the capacity test refuses further edges.
        otherEnd_[a] = b;
        otherEnd_[b] = a;
        const int pair = layout_->dotPair(a);
        if (pair >= 0 && layout_->dotPair(b) == pair) {
            donePairs_ |= colourBit(pair);
        }
    }
    edges_[e] = want;
    --openEdges_;
    ++changes_;
    // Colours both ends could still hold have lost a way through here, so they are marked as
    // changed.
    if (!on) {
        changedColours_ |= colours_[u] & colours_[v];
    }
    ++work_[static_cast<int>(rule)];
    push(u);
    push(v);
}

void DeductionBoard::restrictColours(int node, ColourSet allowed, Rule rule) {
    const ColourSet next = colours_[node] & allowed;
    if (contradiction_ || next == colours_[node]) {
        return;
    }
    if (truth_ && (colours_[node] & ~next & truth_->colour[node])) {
        disagree("rules out the stored colour of node " + std::to_string(node), rule);
    }
    changedColours_ |= colours_[node] & ~next;
    colours_[node] = next;
    ++changes_;
    // True when at most one colour is left, so only settling a node counts as work: 0110 cut to
    // 0100 counts, 0111 cut to 0110 does not.
    if ((next & (next - 1)) == 0) {
        ++work_[static_cast<int>(rule)];
    }
    push(node);
    pushNeighbours(node);
    // An empty set is a contradiction for a plain cell, but for a bridge axis it means that no
    // pipe uses it; processBridge then turns its edges off.
    if (next == 0 && layout_->partner(node) < 0) {
        fail(rule);
    }
}

// The edges of an axis are used together or not at all, so one decided edge decides the other. The
// counts are those process took before any change made here.
void DeductionBoard::processBridge(int node, int on, int open) {
    const BoardGraph& graph = layout_->graph();
    const int off = static_cast<int>(graph.edgesOfNode(node).size()) - on - open;
    const int partner = layout_->partner(node);
    if (on > 0 && (off > 0 || colours_[node] == 0)) {
        fail(Rule::BridgeAxis);
        return;
    }
    for (int e : graph.edgesOfNode(node)) {
        if (edges_[e] != static_cast<uint8_t>(EdgeState::Open)) {
            continue;
        }
        if (on > 0) {
            setEdge(e, true, Rule::BridgeAxis);
        } else if (off > 0) {
            setEdge(e, false, Rule::BridgeAxis);
        } else if (colours_[node] == 0) {
            setEdge(e, false, Rule::ColoursApart);
        }
    }
    // Counted afresh, because the loop above may just have turned the last open edges off.
    if (openCount(node) == 0 && onCount(node) == 0) {
        // This axis is unused, so the other one is crossed.
        if (openCount(partner) == 0 && onCount(partner) == 0) {
            fail(Rule::BridgeAxis);
        }
        for (int e : graph.edgesOfNode(partner)) {
            setEdge(e, true, Rule::BridgeAxis);
        }
    }
    // Both axes crossed: by two different pipes.
    if (onCount(node) > 0 && onCount(partner) > 0) {
        // If both axes were down to the same colour, both sets become empty. restrictColours
        // accepts that for a bridge, and the contradiction shows when a used edge is found with no
        // colour common to its ends.
        ColourSet mine = colours_[node];
        ColourSet theirs = colours_[partner];
        if (oneColour(mine)) {
            restrictColours(partner, static_cast<ColourSet>(~mine), Rule::BridgeAxis);
        }
        if (oneColour(theirs)) {
            restrictColours(node, static_cast<ColourSet>(~theirs), Rule::BridgeAxis);
        }
    }
}

// Applies the local rules to one node: first how many edges it must use, then what each edge says
// about the colours at its ends, and last which colours its neighbours can still carry through it.
void DeductionBoard::process(int node) {
    const BoardGraph& graph = layout_->graph();
    const BoardGraph::Links links = graph.links(node);
    int on = 0;
    int open = 0;
    for (const BoardGraph::Link& link : links) {
        on += edges_[link.edge] == static_cast<uint8_t>(EdgeState::On);
        open += edges_[link.edge] == static_cast<uint8_t>(EdgeState::Open);
    }
    if (layout_->partner(node) >= 0) {
        processBridge(node, on, open);
    } else {
        const int need = capacity(node);
        if (on > need || on + open < need) {
            fail(on > need ? Rule::Full : Rule::OneWayOn);
            return;
        }
        // Either the node is full and its open edges go off, or it needs every open edge and they
        // go on. A plain cell with 1 on and 1 open gives OneWayOn, 0 on and 2 open gives
        // TwoWaysIn, and 2 on and 1 open gives Full.
        if (open > 0 && (on == need || on + open == need)) {
            const bool use = on < need;
            const Rule rule = !use                                    ? Rule::Full
                              : on > 0 || layout_->dotPair(node) >= 0 ? Rule::OneWayOn
                                                                      : Rule::TwoWaysIn;
            for (const BoardGraph::Link& link : links) {
                if (edges_[link.edge] == static_cast<uint8_t>(EdgeState::Open)) {
                    setEdge(link.edge, use, rule);
                }
            }
        }
    }
    for (const BoardGraph::Link& link : links) {
        if (contradiction_) {
            return;
        }
        const int e = link.edge;
        const int other = link.node;
        if (edges_[e] == static_cast<uint8_t>(EdgeState::On)) {
            // One pipe, one colour: not a deduction of its own, so not counted as work.
            const ColourSet common = colours_[node] & colours_[other];
            for (int end : {node, other}) {
                if (colours_[end] != common) {
                    if (truth_ && (colours_[end] & ~common & truth_->colour[end])) {
                        disagree("spreads a colour the stored solution does not have",
                                 Rule::ColoursApart);
                    }
                    changedColours_ |= colours_[end] & ~common;
                    colours_[end] = common;
                    ++changes_;
                    // Can queue the very node being processed, which then gets another turn with
                    // its smaller set.
                    push(end);
                    pushNeighbours(end);
                }
            }
            if (common == 0) {
                fail(Rule::ColoursApart);
            }
        } else if (edges_[e] == static_cast<uint8_t>(EdgeState::Open)) {
            if ((colours_[node] & colours_[other]) == 0) {
                setEdge(e, false, Rule::ColoursApart);
            } else if (otherEnd_[node] == other) {
                setEdge(e, false, Rule::NoLoop);
            }
        }
    }
    if (!contradiction_) {
        restrictToNeighbours(node);
    }
}

void DeductionBoard::pushNeighbours(int node) {
    for (const BoardGraph::Link& link : layout_->graph().links(node)) {
        push(link.node);
    }
}

// A pipe passes through a cell, so a colour holds it only where two of its neighbours, joined
// by edges still usable, could hold that colour too (a bridge's axis alike). Dots are fixed.
void DeductionBoard::restrictToNeighbours(int node) {
    if (layout_->dotPair(node) >= 0) {
        return;
    }
    ColourSet once = 0;
    ColourSet twice = 0;
    for (const BoardGraph::Link& link : layout_->graph().links(node)) {
        if (edges_[link.edge] == static_cast<uint8_t>(EdgeState::Off)) {
            continue;
        }
        const ColourSet there = colours_[link.node];
        // twice must be updated before once, or each colour would count as seen twice at its first
        // neighbour. Neighbours 011, 110 and 100 give twice = 010 after the second and 110 after
        // the third.
        twice |= once & there;
        once |= there;
    }
    if ((colours_[node] & ~twice) != 0) {
        restrictColours(node, twice, Rule::FewNeighbours);
    }
}

// Once a pair's dots are joined, its pipe is all there is of its colour: every node off that
// pipe loses the colour. Whether anything changed.
bool DeductionBoard::clearDonePairs() {
    bool changed = false;
    const BoardGraph& graph = layout_->graph();
    std::vector<char> onPipe(graph.nodeCount(), 0);
    while (donePairs_ != 0 && !contradiction_) {
        // Takes the lowest marked pair and clears its bit.
        const int pair = __builtin_ctzll(donePairs_);
        donePairs_ &= donePairs_ - 1;
        std::fill(onPipe.begin(), onPipe.end(), 0);
        int previous = -1;
        int node = layout_->dots(pair).first;
        // Walks the pipe from one dot along used edges, never straight back. Nodes are marked, not
        // cells, so on a bridge the axis the pipe crosses keeps the colour and the other loses it.
        // The step limit bounds the walk by the number of nodes.
        for (int steps = 0; node >= 0 && steps < graph.nodeCount(); ++steps) {
            onPipe[node] = 1;
            int next = -1;
            for (const BoardGraph::Link& link : graph.links(node)) {
                if (link.node != previous &&
                    edges_[link.edge] == static_cast<uint8_t>(EdgeState::On)) {
                    next = link.node;
                    break;
                }
            }
            previous = node;
            node = next;
        }
        const ColourSet mine = colourBit(pair);
        for (int n = 0; n < graph.nodeCount() && !contradiction_; ++n) {
            if (!onPipe[n] && (colours_[n] & mine) != 0) {
                restrictColours(n, static_cast<ColourSet>(~mine), Rule::PairDone);
                changed = true;
            }
        }
    }
    return changed;
}

bool DeductionBoard::applyNoBlock() {
    const BoardGraph& graph = layout_->graph();
    const int before = openEdges_;
    int removed = 0;
    auto isOn = [&](int a, int b) {
        return edges_[graph.edgeBetween(a, b)] == static_cast<uint8_t>(EdgeState::On);
    };
    for (const std::array<int, 4>& block : layout_->blocks()) {
        // Corner i: its two block neighbours and the opposite corner.
        static constexpr int kSides[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 3, 1}, {1, 2, 0}};
        for (int i = 0; i < 4 && !contradiction_; ++i) {
            const int cell = block[i];
            const int sideA = block[kSides[i][0]];
            const int sideB = block[kSides[i][1]];
            const int opposite = block[kSides[i][2]];
            // The other three of one known colour: this one is another.
            const ColourSet three = colours_[sideA] & colours_[sideB] & colours_[opposite];
            // Each of the three must equal the common colour: sets 001, 011 and 101 share only
            // 001, yet two of those cells are still undecided.
            if (oneColour(three) && colours_[sideA] == three && colours_[sideB] == three &&
                colours_[opposite] == three && (colours_[cell] & three)) {
                restrictColours(cell, static_cast<ColourSet>(~three), Rule::NoBlock);
                ++removed;
            }
            // The other three joined as an L: this one joins neither arm.
            if (isOn(sideA, opposite) && isOn(sideB, opposite)) {
                setEdge(graph.edgeBetween(cell, sideA), false, Rule::NoBlock);
                setEdge(graph.edgeBetween(cell, sideB), false, Rule::NoBlock);
            }
        }
    }
    // Reports only real changes: an edge already off leaves openEdges_ alone, and removed grows
    // only when the cell still had the colour. Otherwise propagate would never stop repeating.
    return !contradiction_ && (openEdges_ != before || removed > 0);
}

// Runs to a fixed point, going back to the local rules after each change by the wider ones, so
// work is credited to a wider rule only for what the local rules left undecided. It ends because
// edges never reopen and colour sets never grow. The block rule is used only when the caller asks
// for uniqueness.
void DeductionBoard::propagate(bool uniqueness) {
    for (;;) {
        while (!queue_.empty() && !contradiction_) {
            int node = queue_.back();
            queue_.pop_back();
            // Cleared before process, so that a change made there can queue this node again.
            queued_[node] = 0;
            process(node);
        }
        if (contradiction_) {
            return;
        }
        if (clearDonePairs()) {
            continue;
        }
        if (!uniqueness || !applyNoBlock()) {
            return;
        }
    }
}

}  // namespace levelgen
