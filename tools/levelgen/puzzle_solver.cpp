#include "levelgen/puzzle_solver.h"

#include <cadical.hpp>

#include <algorithm>
#include <climits>
#include <memory>
#include <numeric>

#include "levelgen/board_graph.h"

namespace levelgen {

Puzzle Puzzle::of(const Level& level) {
    Puzzle puzzle;
    puzzle.size = level.size;
    puzzle.bridges = level.bridges;
    for (const std::vector<int>& path : level.paths) {
        if (!path.empty()) {
            puzzle.dots.emplace_back(path.front(), path.back());
        }
    }
    return puzzle;
}

const char* verdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Unsolvable:
            return "unsolvable";
        case Verdict::Unique:
            return "unique";
        case Verdict::Multiple:
            return "not unique";
        case Verdict::Undecided:
            return "undecided";
    }
    return "?";
}

namespace {

// Counts learned clauses, one per conflict, without asking for their literals.
class ConflictCounter : public CaDiCaL::Learner {
public:
    bool learning(int) override {
        ++count;
        return false;
    }
    void learn(int) override {}
    int64_t count = 0;
};

// Two tunings of the same model. `Measure` is the one whose effort `levelgen solve` reports, a
// plain one-hot model searched edge by edge. `Prove` numbers the pairs in binary colour bits (4
// instead of up to 14 one-hot), drops the implied neighbour-colour clauses and tunes CaDiCaL for
// refutations: the same answers, found several times faster on large boards.
enum class Tuning { Measure, Prove };

class Model {
public:
    Model(const Puzzle& puzzle, Tuning tuning)
        : puzzle_(puzzle),
          tuning_(tuning),
          graph_(puzzle.size, puzzle.bridges),
          pairOfNode_(graph_.nodeCount(), -1) {
        sat_.set("quiet", 1);
        if (tuning_ == Tuning::Prove) {
            sat_.configure("unsat");
            // Chronological backtracking pays off on satisfiable runs, not on refutations.
            sat_.set("chrono", 0);
        }
        sat_.connect_learner(&counter_);
        consistent_ = placeDots();
        if (consistent_) {
            encode();
        }
    }
    ~Model() { sat_.disconnect_learner(); }

    // False when the dots themselves break the rules (off the board, on a bridge, shared).
    bool consistent() const { return consistent_; }

    // A solution that fills the board (closed loops cut on the way), with `assumption` true
    // when it is not 0; false when there is none.
    bool next(std::vector<char>& used, int assumption = 0) {
        if (!consistent_) {
            return false;
        }
        for (;;) {
            ++satCalls_;
            if (assumption != 0) {
                sat_.assume(assumption);
            }
            if (conflictBudget_ > 0) {
                int64_t left = conflictBudget_ - counter_.count;
                if (left <= 0) {
                    undecided_ = true;
                    return false;
                }
                sat_.limit("conflicts", static_cast<int>(std::min<int64_t>(left, INT32_MAX)));
            }
            int result = sat_.solve();
            if (result == 0) {
                undecided_ = true;
            }
            if (result != 10) {
                return false;
            }
            used.assign(graph_.edges().size(), 0);
            for (size_t e = 0; e < used.size(); ++e) {
                used[e] = sat_.val(edgeVar(static_cast<int>(e))) > 0;
            }
            if (!cutLoops(used)) {
                return true;
            }
        }
    }

    // Another solution than `known`: one blocking clause (any other full solution lacks some
    // edge of `known`, since every node has its full number of edges in both).
    bool otherThan(const std::vector<char>& known, std::vector<char>& used) {
        for (size_t e = 0; e < known.size(); ++e) {
            if (known[e]) {
                sat_.add(-edgeVar(static_cast<int>(e)));
            }
        }
        sat_.add(0);
        return next(used);
    }

    // The same, asked one edge of `known` at a time (each edge found in every solution is
    // added as a fact). Slower than one blocking clause; its effort is what `solve` reports.
    bool otherEdgeByEdge(const std::vector<char>& known, std::vector<char>& used) {
        for (size_t e = 0; e < known.size(); ++e) {
            if (!known[e]) {
                continue;
            }
            int edge = edgeVar(static_cast<int>(e));
            if (next(used, -edge)) {
                return true;
            }
            clause({edge});
        }
        return false;
    }

    std::vector<char> edgesOf(const Level& level) const {
        std::vector<char> used(graph_.edges().size(), 0);
        for (const std::vector<int>& path : level.paths) {
            for (size_t i = 1; i < path.size(); ++i) {
                int e = graph_.edgeBetween(path[i - 1], path[i]);
                if (e >= 0) {
                    used[e] = 1;
                }
            }
        }
        return used;
    }

    Level levelOf(const std::vector<char>& used) const {
        Level level;
        level.size = puzzle_.size;
        level.bridges = graph_.bridges();
        for (const auto& [from, to] : puzzle_.dots) {
            std::vector<int> path{from};
            int node = from;
            int came = -1;
            // A solution has no loops, so every walk ends at the pair's other dot.
            while (node != to && path.size() <= static_cast<size_t>(graph_.nodeCount())) {
                int step = -1;
                for (int e : graph_.edgesOfNode(node)) {
                    if (used[e] && e != came) {
                        step = e;
                        break;
                    }
                }
                if (step < 0) {
                    break;
                }
                node = graph_.otherNode(step, node);
                came = step;
                path.push_back(graph_.cellOfNode(node));
            }
            level.paths.push_back(path);
        }
        return level;
    }

    // Conflicts all later searches may take together; 0: no bound.
    void setConflictBudget(int64_t budget) { conflictBudget_ = budget; }
    // Whether a search ran out of its budget.
    bool undecided() const { return undecided_; }

    void fill(SolveReport& report) const {
        report.conflicts = counter_.count;
        report.satCalls = satCalls_;
    }

private:
    int edgeVar(int edge) const { return 1 + edge; }
    int colourVar(int node, int colour) const {
        return 1 + static_cast<int>(graph_.edges().size()) + node * colours_ + colour;
    }

    bool placeDots() {
        for (size_t k = 0; k < puzzle_.dots.size(); ++k) {
            for (int cell : {puzzle_.dots[k].first, puzzle_.dots[k].second}) {
                if (cell < 0 || cell >= graph_.cellCount() || graph_.isBridge(cell) ||
                    pairOfNode_[cell] >= 0) {
                    return false;
                }
                pairOfNode_[cell] = static_cast<int>(k);
            }
        }
        return true;
    }

    void clause(std::initializer_list<int> literals) {
        for (int literal : literals) {
            sat_.add(literal);
        }
        sat_.add(0);
    }

    // Exactly `count` of the variables are true (at most four variables).
    void exactly(const std::vector<int>& vars, int count) {
        const int n = static_cast<int>(vars.size());
        for (int mask = 0; mask < (1 << n); ++mask) {
            int chosen = __builtin_popcount(static_cast<unsigned>(mask));
            if (chosen == count + 1) {  // not all of these: at most `count`
                for (int i = 0; i < n; ++i) {
                    if (mask & (1 << i)) {
                        sat_.add(-vars[i]);
                    }
                }
                sat_.add(0);
            }
            if (chosen == n - count + 1) {  // one of these: at least `count`
                for (int i = 0; i < n; ++i) {
                    if (mask & (1 << i)) {
                        sat_.add(vars[i]);
                    }
                }
                sat_.add(0);
            }
        }
    }

    void encode() {
        const int pairs = static_cast<int>(puzzle_.dots.size());
        binary_ = tuning_ == Tuning::Prove;
        colours_ = pairs;
        if (binary_) {
            colours_ = 1;
            while ((1 << colours_) < pairs) {
                ++colours_;
            }
        }
        freeVar_ = 1 + static_cast<int>(graph_.edges().size()) + graph_.nodeCount() * colours_;
        for (int node = 0; node < graph_.nodeCount() && !binary_; ++node) {
            // One colour per node.
            for (int k = 0; k < pairs; ++k) {
                sat_.add(colourVar(node, k));
            }
            sat_.add(0);
            for (int k = 0; k < pairs; ++k) {
                for (int j = 0; j < k; ++j) {
                    clause({-colourVar(node, k), -colourVar(node, j)});
                }
            }
        }
        for (int cell = 0; cell < graph_.cellCount(); ++cell) {
            if (graph_.isBridge(cell)) {
                encodeBridge(cell);
                continue;
            }
            std::vector<int> vars;
            for (int e : graph_.edgesOfNode(cell)) {
                vars.push_back(edgeVar(e));
            }
            int pair = pairOfNode_[cell];
            exactly(vars, pair >= 0 ? 1 : 2);
            if (pair >= 0 && binary_) {
                for (int bit = 0; bit < colours_; ++bit) {
                    clause({(pair >> bit) & 1 ? colourVar(cell, bit) : -colourVar(cell, bit)});
                }
            } else if (pair >= 0) {
                clause({colourVar(cell, pair)});
            }
            if (tuning_ == Tuning::Measure) {
                encodeNeighbourColours(cell, pair >= 0 ? 1 : 2);
            }
        }
        for (size_t e = 0; e < graph_.edges().size(); ++e) {
            const BoardGraph::Edge& edge = graph_.edges()[e];
            int used = edgeVar(static_cast<int>(e));
            for (int k = 0; k < colours_; ++k) {
                int a = colourVar(edge.nodeA, k);
                int b = colourVar(edge.nodeB, k);
                clause({-used, -a, b});
                clause({-used, a, -b});
            }
        }
        // The smallest loops, cut up front: four cells around one corner.
        const int size = puzzle_.size;
        for (int row = 0; row + 1 < size; ++row) {
            for (int column = 0; column + 1 < size; ++column) {
                int c = row * size + column;
                clause({-edgeVar(graph_.edgeBetween(c, c + 1)),
                        -edgeVar(graph_.edgeBetween(c + size, c + size + 1)),
                        -edgeVar(graph_.edgeBetween(c, c + size)),
                        -edgeVar(graph_.edgeBetween(c + 1, c + size + 1))});
            }
        }
    }

    // Implied, but it lets colours spread before edges are chosen: a node of colour k that
    // needs `links` used edges has at least that many neighbours of colour k.
    void encodeNeighbourColours(int node, int links) {
        std::vector<int> others;
        for (int e : graph_.edgesOfNode(node)) {
            others.push_back(graph_.otherNode(e, node));
        }
        for (int k = 0; k < colours_; ++k) {
            // At least `links` of the neighbours: every set of size - links + 1 holds one.
            const int n = static_cast<int>(others.size());
            for (int mask = 0; mask < (1 << n); ++mask) {
                if (__builtin_popcount(static_cast<unsigned>(mask)) != n - links + 1) {
                    continue;
                }
                sat_.add(-colourVar(node, k));
                for (int i = 0; i < n; ++i) {
                    if (mask & (1 << i)) {
                        sat_.add(colourVar(others[i], k));
                    }
                }
                sat_.add(0);
            }
        }
    }

    void encodeBridge(int cell) {
        const int size = puzzle_.size;
        int left = edgeVar(graph_.edgeBetween(cell - 1, cell));
        int right = edgeVar(graph_.edgeBetween(cell, cell + 1));
        int up = edgeVar(graph_.edgeBetween(cell - size, cell));
        int down = edgeVar(graph_.edgeBetween(cell, cell + size));
        // Each axis unused or crossed straight; at least one crossed.
        clause({-left, right});
        clause({left, -right});
        clause({-up, down});
        clause({up, -down});
        clause({left, up});
        // Crossed on both axes: by two different pipes.
        int h = cell;
        int v = graph_.verticalNode(cell);
        if (!binary_) {
            for (int k = 0; k < colours_; ++k) {
                clause({-left, -up, -colourVar(h, k), -colourVar(v, k)});
            }
            return;
        }
        // Binary colours: some bit differs.
        std::vector<int> differs;
        for (int bit = 0; bit < colours_; ++bit) {
            int d = freeVar_++;
            clause({-d, colourVar(h, bit), colourVar(v, bit)});
            clause({-d, -colourVar(h, bit), -colourVar(v, bit)});
            differs.push_back(d);
        }
        sat_.add(-left);
        sat_.add(-up);
        for (int d : differs) {
            sat_.add(d);
        }
        sat_.add(0);
    }

    // Adds a cut for every closed loop among the used edges; false when there was none. A
    // loop's nodes hold no dot, so in any real solution some pipe must leave them: one of the
    // edges crossing the loop's boundary is used.
    bool cutLoops(const std::vector<char>& used) {
        const int nodes = graph_.nodeCount();
        std::vector<int> parent(nodes);
        std::iota(parent.begin(), parent.end(), 0);
        auto find = [&](int x) {
            while (parent[x] != x) {
                x = parent[x] = parent[parent[x]];
            }
            return x;
        };
        for (size_t e = 0; e < used.size(); ++e) {
            if (used[e]) {
                parent[find(graph_.edges()[e].nodeA)] = find(graph_.edges()[e].nodeB);
            }
        }
        std::vector<char> hasDot(nodes, 0);
        std::vector<char> touched(nodes, 0);
        for (size_t e = 0; e < used.size(); ++e) {
            if (used[e]) {
                touched[graph_.edges()[e].nodeA] = touched[graph_.edges()[e].nodeB] = 1;
            }
        }
        for (int node = 0; node < nodes; ++node) {
            if (pairOfNode_[node] >= 0) {
                hasDot[find(node)] = 1;
            }
        }
        bool cut = false;
        std::vector<char> done(nodes, 0);
        for (int node = 0; node < nodes; ++node) {
            int root = find(node);
            if (!touched[node] || hasDot[root] || done[root]) {
                continue;
            }
            done[root] = 1;
            cut = true;
            for (size_t e = 0; e < used.size(); ++e) {
                const BoardGraph::Edge& edge = graph_.edges()[e];
                bool inA = touched[edge.nodeA] && find(edge.nodeA) == root;
                bool inB = touched[edge.nodeB] && find(edge.nodeB) == root;
                if (inA != inB) {
                    sat_.add(edgeVar(static_cast<int>(e)));
                }
            }
            sat_.add(0);
        }
        return cut;
    }

    const Puzzle& puzzle_;
    Tuning tuning_;
    BoardGraph graph_;
    std::vector<int> pairOfNode_;
    CaDiCaL::Solver sat_;
    ConflictCounter counter_;
    int colours_ = 0;
    bool binary_ = false;
    int64_t conflictBudget_ = 0;
    bool undecided_ = false;
    int freeVar_ = 0;
    int satCalls_ = 0;
    bool consistent_ = true;
};

}  // namespace

SolveReport PuzzleSolver::solve(const Puzzle& puzzle) {
    SolveReport report;
    Model model(puzzle, Tuning::Measure);
    std::vector<char> first;
    std::vector<char> second;
    if (model.next(first)) {
        report.solutions.push_back(model.levelOf(first));
        if (model.otherEdgeByEdge(first, second)) {
            report.solutions.push_back(model.levelOf(second));
        }
    }
    report.verdict = report.solutions.empty()       ? Verdict::Unsolvable
                     : report.solutions.size() == 1 ? Verdict::Unique
                                                    : Verdict::Multiple;
    model.fill(report);
    return report;
}

SolveReport PuzzleSolver::proveUnique(const Level& known, int64_t conflictBudget) {
    SolveReport report;
    Puzzle puzzle = Puzzle::of(known);
    Model model(puzzle, Tuning::Prove);
    if (!model.consistent()) {
        return report;
    }
    model.setConflictBudget(conflictBudget);
    report.solutions.push_back(known);
    std::vector<char> used;
    if (model.otherThan(model.edgesOf(known), used)) {
        report.solutions.push_back(model.levelOf(used));
    }
    report.verdict = model.undecided()              ? Verdict::Undecided
                     : report.solutions.size() == 1 ? Verdict::Unique
                                                    : Verdict::Multiple;
    model.fill(report);
    return report;
}

std::optional<bool> PuzzleSolver::fillable(const Puzzle& puzzle, int64_t conflictBudget) {
    Model model(puzzle, Tuning::Prove);
    model.setConflictBudget(conflictBudget);
    std::vector<char> used;
    bool found = model.next(used);
    if (!found && model.undecided()) {
        return std::nullopt;
    }
    return found;
}

}  // namespace levelgen
