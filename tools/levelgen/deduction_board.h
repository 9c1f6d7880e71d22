// DeductionBoard: what a player has worked out about a puzzle so far (each edge between two
// neighbouring nodes used, unused or still open, and the colours each node may still take),
// with the local forced moves that follow from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "levelgen/board_graph.h"
#include "levelgen/level.h"
#include "levelgen/puzzle_solver.h"

namespace levelgen {

// Bit k: pair k + 1 may hold the node. Wide enough for the many short pipes a level starts
// from while it is being generated.
using ColourSet = uint64_t;
constexpr int kMostColours = 64;

inline ColourSet colourBit(int pair) {
    return ColourSet{1} << pair;
}

inline ColourSet allColours(int pairs) {
    return pairs >= kMostColours ? ~ColourSet{0} : (ColourSet{1} << pairs) - 1;
}

// Whether exactly one colour is left.
inline bool oneColour(ColourSet set) {
    return set != 0 && (set & (set - 1)) == 0;
}

// The rules a player uses, each named for the work counts and for a rule that goes wrong.
enum class Rule : uint8_t {
    OneWayOn,        // a pipe end with one way left goes that way
    TwoWaysIn,       // an empty cell with two ways in uses both
    Full,            // a cell whose pipe is complete takes no more
    NoLoop,          // a pipe end never joins its own pipe's other end
    ColoursApart,    // cells that cannot share a colour are not joined
    BridgeAxis,      // a bridge is crossed straight; an unused axis means the other is crossed
    FewNeighbours,   // a cell takes a colour only if enough of its neighbours can
    PairDone,        // a joined pair's colour leaves every other cell
    Reach,           // a colour that cannot reach a cell leaves it
    DeadEnd,         // a colour could only enter a pocket by the way it would leave
    Pocket,          // an empty pocket needs two ways in, from ends of one colour
    Bottleneck,      // a passage every route of a pair must take
    NoBlock,         // uniqueness: a 2x2 block is never one colour
    ShortLookahead,  // assuming the opposite, the local moves run into a contradiction
    Lookahead,       // assuming the opposite, local and region rules run into one
};
constexpr int kRuleCount = 15;
const char* ruleName(Rule rule);
// 1 local forced moves, 2 region rules, 3 lookahead; the uniqueness rule counts as tier 1.
int tierOf(Rule rule);

enum class EdgeState : uint8_t { Open, On, Off };

// The fixed facts of a puzzle the board reasons over, shared by all its copies.
class DeductionLayout {
public:
    explicit DeductionLayout(const Puzzle& puzzle);

    const BoardGraph& graph() const { return graph_; }
    int pairs() const { return static_cast<int>(dots_.size()); }
    // False when the dots break the rules (off the board, on a bridge, shared).
    bool consistent() const { return consistent_; }
    int dotPair(int node) const { return dotPair_[node]; }
    // The two dot nodes of a pair (0-based).
    const std::pair<int, int>& dots(int pair) const { return dots_[pair]; }
    // The other node of a bridge cell, -1 for an ordinary cell.
    int partner(int node) const { return partner_[node]; }
    // The uniqueness rule's blocks: four cells in reading order, none a bridge.
    const std::vector<std::array<int, 4>>& blocks() const { return blocks_; }

private:
    BoardGraph graph_;
    std::vector<std::pair<int, int>> dots_;
    std::vector<int> dotPair_;
    std::vector<int> partner_;
    std::vector<std::array<int, 4>> blocks_;
    bool consistent_ = true;
};

// The stored solution in the board's terms, to catch a rule that deduces something false.
struct Truth {
    std::vector<char> edgeOn;
    std::vector<ColourSet> colour;  // one bit per node; 0 for a node no pipe uses

    static Truth of(const Level& level, const DeductionLayout& layout);
};

class DeductionBoard {
public:
    explicit DeductionBoard(const DeductionLayout& layout);

    const DeductionLayout& layout() const { return *layout_; }
    // Every later deduction is compared with `truth` (nullptr: none are, as under an assumption).
    void checkAgainst(const Truth* truth) { truth_ = truth; }
    // The first deduction that contradicted the truth, "" when none did.
    const std::string& disagreement() const { return disagreement_; }

    bool contradiction() const { return contradiction_; }
    bool solved() const { return !contradiction_ && openEdges_ == 0; }
    int openEdges() const { return openEdges_; }
    // Cells with at least one undecided edge.
    int openCells() const;
    EdgeState edge(int e) const { return static_cast<EdgeState>(edges_[e]); }
    ColourSet colours(int node) const { return colours_[node]; }
    // Used edges at a node, and edges still open.
    int onCount(int node) const;
    int openCount(int node) const;
    // Edges a node still needs: 1 at a dot, 2 elsewhere (a bridge node needs 0 or 2).
    int capacity(int node) const;
    // The far end of the pipe piece ending at `node` (the node itself when it has no edge).
    int otherEnd(int node) const { return otherEnd_[node]; }

    // Deductions; a deduction against what is known makes the board contradictory.
    void setEdge(int e, bool on, Rule rule);
    void restrictColours(int node, ColourSet allowed, Rule rule);
    void fail(Rule rule);

    // Local forced moves (and the uniqueness rule when asked) until nothing changes.
    void propagate(bool uniqueness);

    // Deductions made, per rule: edges decided, and cells left with one colour.
    const std::array<int, kRuleCount>& work() const { return work_; }
    // Findings of the region rules: each pair or pocket a rule found something about.
    void countFinding(Rule rule) { ++findings_[static_cast<int>(rule)]; }
    const std::array<int, kRuleCount>& findings() const { return findings_; }
    // Grows with every change to the board, deductions or not.
    int changes() const { return changes_; }
    // The colours that lost a cell, or an edge between two of their cells, since the last
    // call: the pairs whose routes the region rules must look at again.
    ColourSet takeChangedColours() {
        ColourSet changed = changedColours_;
        changedColours_ = 0;
        return changed;
    }

private:
    void push(int node);
    void process(int node);
    void processBridge(int node, int on, int open);
    void restrictToNeighbours(int node);
    void pushNeighbours(int node);
    bool clearDonePairs();
    bool applyNoBlock();
    void disagree(const std::string& what, Rule rule);
    std::string edgeName(int e) const;

    const DeductionLayout* layout_;
    const Truth* truth_ = nullptr;
    std::vector<uint8_t> edges_;
    std::vector<ColourSet> colours_;
    std::vector<int> otherEnd_;
    std::vector<int> queue_;
    std::vector<char> queued_;
    std::array<int, kRuleCount> work_{};
    std::array<int, kRuleCount> findings_{};
    int openEdges_ = 0;
    int changes_ = 0;
    ColourSet changedColours_ = 0;
    // Pairs whose dots were joined and whose colour has not yet been cleared elsewhere.
    ColourSet donePairs_ = 0;
    bool contradiction_ = false;
    std::string disagreement_;
};

}  // namespace levelgen
