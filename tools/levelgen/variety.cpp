/*
 * Measures how monotonous one level's solution looks and how closely two levels resemble each
 * other. The pipe and run figures come from spreadOf; checkVariety turns them into a message,
 * excessOf into a number of cells and looksOf into flags, so a changed figure or limit reaches all
 * three. LevelShape works apart from that: its constructor stores the edges and dots as bit sets
 * under all eight symmetries, and alikeTo counts the bits two finished shapes share. Both halves
 * number edges through edgeSlot.
 */
#include "levelgen/variety.h"

#include <algorithm>

namespace levelgen {

namespace {

// Shares as tenths, so the limits are exact in whole cells.
constexpr int kMostBorderOfAPipe = 4;
// Taken over all pipes together, unlike the limit above, which is for one pipe.
constexpr int kMostBorderInRuns = 5;
// A count of cells, not tenths.
constexpr int kLongRun = 4;
constexpr int kMostBoardOfAPipe = 3;
// A board side, not tenths; smaller boards skip the limit on a pipe's share of the board.
constexpr int kBoardShareFrom = 7;
// Tenths again, of the larger of the two levels' counts.
constexpr int kAlike = 8;

// Two slots a cell for the pipe edges that start there: to its right (even) and below (odd).
// -1 for a step that leaves the board.
int edgeSlot(int cells, int a, int b) {
    // Sorting the ends gives an edge the same slot whichever way the pipe is walked. On a 7x7
    // board, 10 to 11 is slot 20 and 17 to 10 is slot 21.
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    if (lo < 0 || hi >= cells) {
        return -1;
    }
    // Adjacency is not checked: board cells that differ by anything but 1 get the odd slot, so
    // callers must pass neighbours.
    return 2 * lo + (hi == lo + 1 ? 0 : 1);
}

// Gives plain counts, such as "10 of the 24", and no percentage.
std::string percentOf(int part, int whole) {
    return std::to_string(part) + " of the " + std::to_string(whole);
}

// The border cells of one side in order, corners included.
std::vector<int> side(int size, int which) {
    // Consecutive entries are neighbours on the board, so spreadOf can look up the edge between
    // them.
    std::vector<int> cells;
    for (int i = 0; i < size; ++i) {
        switch (which) {
            case 0:
                cells.push_back(i);
                break;
            case 1:
                cells.push_back((size - 1) * size + i);
                break;
            case 2:
                cells.push_back(i * size);
                break;
            default:
                cells.push_back(i * size + size - 1);
                break;
        }
    }
    return cells;
}

// The figures the variety checks look at.
struct Spread {
    int border = 0;
    int mostBorder = 0;  // border cells of the pipe holding most of them
    // Pair numbers start at 1; 0 means that no pipe has set the figure.
    int mostBorderPair = 0;
    int inRuns = 0;     // border cells in straight runs of four or more
    int mostCells = 0;  // cells of the longest pipe
    int mostCellsPair = 0;
    int straight = 0;  // cells of the longest straight piece of a pipe
    int straightPair = 0;
    bool boardShareCounts = false;

    // The most each figure may be, in cells.
    int borderLimit() const { return kMostBorderOfAPipe * border / 10; }
    // The division rounds down: of 24 border cells one pipe may hold 9 (96 / 10) and runs may take
    // 12.
    int runsLimit() const { return kMostBorderInRuns * border / 10; }
    int cellsLimit(int cells) const { return kMostBoardOfAPipe * cells / 10; }
    // The 4 decides up to side 7, where 7 / 2 + 1 is 4 as well; side 8 allows 5.
    int straightLimit() const { return std::max(4, size / 2 + 1); }
    int size = 0;
};

// Walks the pipes first, for the per-pipe maxima and the used edges, then scans the four sides for
// runs. The scan needs the edges of all pipes, so the two parts cannot be swapped or merged.
Spread spreadOf(const Level& level) {
    const int size = level.size;
    Spread spread;
    spread.size = size;
    // Counts each corner once: 24 cells on a 7x7 board.
    spread.border = 4 * (size - 1);
    spread.boardShareCounts = size >= kBoardShareFrom;
    auto onBorder = [&](int cell) {
        int row = cell / size;
        int column = cell % size;
        return row == 0 || column == 0 || row == size - 1 || column == size - 1;
    };
    // Per edge slot, whether a pipe uses it.
    std::vector<char> joined(2 * static_cast<size_t>(level.cells()), 0);
    for (size_t k = 0; k < level.paths.size(); ++k) {
        const std::vector<int>& path = level.paths[k];
        int mine = static_cast<int>(std::count_if(path.begin(), path.end(), onBorder));
        // Strictly greater, so the first of several equal pipes is the one named.
        if (mine > spread.mostBorder) {
            spread.mostBorder = mine;
            spread.mostBorderPair = static_cast<int>(k) + 1;
        }
        if (static_cast<int>(path.size()) > spread.mostCells) {
            spread.mostCells = static_cast<int>(path.size());
            spread.mostCellsPair = static_cast<int>(k) + 1;
        }
        int run = 1;
        for (size_t i = 1; i < path.size(); ++i) {
            const int slot = edgeSlot(level.cells(), path[i - 1], path[i]);
            if (slot >= 0) {
                joined[slot] = 1;
            }
            // A step equal to the one before extends the piece; a turn starts a new piece of 2, as
            // the corner cell belongs to both. On a 7x7 board the path 0, 1, 2, 9, 16 gives 2, 3,
            // 2, 3.
            run = i >= 2 && path[i] - path[i - 1] == path[i - 1] - path[i - 2] ? run + 1 : 2;
            if (run > spread.straight) {
                spread.straight = run;
                spread.straightPair = static_cast<int>(k) + 1;
            }
        }
    }
    // Touching border cells of different pipes have no joined edge, so a run ends where the pipe
    // changes.
    auto linked = [&](int a, int b) { return joined[edgeSlot(level.cells(), a, b)] != 0; };
    // Flags rather than a running sum, so that a corner lying in runs on two sides counts once.
    std::vector<char> inRun(level.cells(), 0);
    for (int which = 0; which < 4; ++which) {
        std::vector<int> cells = side(size, which);
        for (size_t first = 0; first < cells.size();) {
            size_t end = first + 1;
            while (end < cells.size() && linked(cells[end - 1], cells[end])) {
                ++end;
            }
            if (static_cast<int>(end - first) >= kLongRun) {
                for (size_t i = first; i < end; ++i) {
                    inRun[cells[i]] = 1;
                }
            }
            first = end;
        }
    }
    spread.inRuns = static_cast<int>(std::count(inRun.begin(), inRun.end(), 1));
    return spread;
}

}  // namespace

// Makes the same comparisons as excessOf without slack, so "" and a varietyExcess of 0 go
// together; a new limit has to go into both.
std::string checkVariety(const Level& level) {
    const Spread spread = spreadOf(level);
    if (spread.mostBorder > spread.borderLimit()) {
        return "pair " + std::to_string(spread.mostBorderPair) + " holds " +
               percentOf(spread.mostBorder, spread.border) + " border cells";
    }
    if (spread.boardShareCounts && spread.mostCells > spread.cellsLimit(level.cells())) {
        return "pair " + std::to_string(spread.mostCellsPair) + " covers " +
               percentOf(spread.mostCells, level.cells()) + " cells";
    }
    if (spread.straight > spread.straightLimit()) {
        return "pair " + std::to_string(spread.straightPair) + " runs straight for " +
               std::to_string(spread.straight) + " cells";
    }
    if (spread.inRuns > spread.runsLimit()) {
        return percentOf(spread.inRuns, spread.border) + " border cells lie in straight runs of " +
               std::to_string(kLongRun) + " or more";
    }
    return "";
}

namespace {

// Adds the overshoots of all limits. A slack of 1 tightens the terms it is added to, while the
// runs term keeps its limit: a pipe on 9 of 24 border cells adds 0 without slack and 1 with it.
int excessOf(const Spread& spread, int cells, int slack) {
    int excess = std::max(0, spread.mostBorder - spread.borderLimit() + slack) +
                 std::max(0, spread.inRuns - spread.runsLimit()) +
                 std::max(0, spread.straight - spread.straightLimit() + slack);
    if (spread.boardShareCounts) {
        excess += std::max(0, spread.mostCells - spread.cellsLimit(cells) + slack);
    }
    return excess;
}

bool onBorder(int size, int cell) {
    const int row = cell / size;
    const int column = cell % size;
    return row == 0 || column == 0 || row == size - 1 || column == size - 1;
}

// The dots as a set, and whether a turn or mirror maps them onto themselves.
bool symmetricDots(const Level& level) {
    std::vector<char> dot(level.cells(), 0);
    for (const std::vector<int>& path : level.paths) {
        if (!path.empty()) {
            dot[path.front()] = 1;
            dot[path.back()] = 1;
        }
    }
    // Starts at 1 because the identity maps any set of dots onto itself.
    for (int t = 1; t < kSymmetries; ++t) {
        bool same = true;
        for (int cell = 0; cell < level.cells() && same; ++cell) {
            // One direction is enough: a symmetry sends distinct cells to distinct cells, so when
            // each dot lands on a dot the whole set is covered.
            same = !dot[cell] || dot[transformCell(level.size, t, cell)];
        }
        if (same) {
            return true;
        }
    }
    return false;
}

}  // namespace

int varietyExcess(const Level& level) {
    return excessOf(spreadOf(level), level.cells(), 0);
}

int mostBorderDots(int size, int dots) {
    const int border = 4 * (size - 1);
    // Multiplies everything out before the single division, so rounding happens once, downwards:
    // size 7 with 14 dots gives 1680 / 196, so 8.
    return 5 * border * dots / (4 * size * size);
}

LevelLooks looksOf(const Level& level) {
    const Spread spread = spreadOf(level);
    LevelLooks looks;
    for (const std::vector<int>& path : level.paths) {
        if (path.empty()) {
            continue;
        }
        looks.dots += 2;
        looks.borderDots += onBorder(level.size, path.front()) + onBorder(level.size, path.back());
    }
    // Equality on purpose: a figure beyond its limit does not count as sitting at it.
    looks.atStraightCap = spread.straight == spread.straightLimit();
    looks.atBorderCap = spread.mostBorder == spread.borderLimit();
    looks.atBoardCap =
        spread.boardShareCounts && spread.mostCells == spread.cellsLimit(level.cells());
    looks.symmetricDots = symmetricDots(level);
    return looks;
}

int walkExcess(const Level& level, bool underCaps) {
    return excessOf(spreadOf(level), level.cells(), underCaps ? 1 : 0);
}

int borderDotExcess(const Level& level) {
    int dots = 0;
    int border = 0;
    for (const std::vector<int>& path : level.paths) {
        dots += 2;
        border += onBorder(level.size, path.front()) + onBorder(level.size, path.back());
    }
    return std::max(0, border - mostBorderDots(level.size, dots));
}

LevelShape::LevelShape(const Level& level) : size_(level.size) {
    const int cells = level.cells();
    // Two bits a cell, rounded up to whole words: 49 cells need 98 bits, so 2 words.
    const size_t words = (2 * static_cast<size_t>(cells) + 63) / 64;
    for (int t = 0; t < kSymmetries; ++t) {
        edges_[t].assign(words, 0);
        dots_[t].assign(words, 0);
    }
    // Tells whether the bit was new, so a repeated dot or edge is counted once.
    auto set = [](Bits& bits, int index) {
        uint64_t bit = uint64_t{1} << (index % 64);
        uint64_t& word = bits[static_cast<size_t>(index) / 64];
        const bool fresh = (word & bit) == 0;
        word |= bit;
        return fresh;
    };
    auto seen = [&](int t, int cell) { return transformCell(size_, t, cell); };
    for (const std::vector<int>& path : level.paths) {
        if (path.empty()) {
            continue;
        }
        for (int cell : {path.front(), path.back()}) {
            if (cell < 0 || cell >= cells) {
                continue;
            }
            dotCount_ += set(dots_[0], cell);
            for (int t = 1; t < kSymmetries; ++t) {
                set(dots_[t], seen(t, cell));
            }
        }
        for (size_t i = 1; i < path.size(); ++i) {
            const int slot = edgeSlot(cells, path[i - 1], path[i]);
            if (slot < 0 || path[i - 1] < 0 || path[i] < 0) {
                continue;
            }
            edgeCount_ += set(edges_[0], slot);
            // Both ends are transformed and the edge numbered afresh, since a turn makes a
            // horizontal edge vertical and can swap which end is lower.
            for (int t = 1; t < kSymmetries; ++t) {
                set(edges_[t], edgeSlot(cells, seen(t, path[i - 1]), seen(t, path[i])));
            }
        }
    }
}

std::string LevelShape::alikeTo(const LevelShape& other) const {
    // Must come before shared, which walks b by the length of a.
    if (other.size_ != size_) {
        return "";
    }
    auto shared = [](const Bits& a, const Bits& b) {
        int count = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            count += __builtin_popcountll(a[i] & b[i]);
        }
        return count;
    };
    auto how = [](int t) { return t == 0 ? std::string() : " turned or mirrored"; };
    // Against the larger count, the share holds for both levels. With 40 and 30 edges 32 must
    // match, so such a pair cannot be alike by edges.
    const int edges = std::max(edgeCount_, other.edgeCount_);
    const int dots = std::max(dotCount_, other.dotCount_);
    // The closest match over the symmetries, as drawn first.
    int sameEdges = -1;
    int edgesBy = 0;
    int sameDots = -1;
    int dotsBy = 0;
    for (int t = 0; t < kSymmetries; ++t) {
        const int e = shared(edges_[0], other.edges_[t]);
        const int d = shared(dots_[0], other.dots_[t]);
        // Strictly greater, so a tie keeps the earlier symmetry and an equally good match as drawn
        // is not called turned.
        if (e > sameEdges) {
            sameEdges = e;
            edgesBy = t;
        }
        if (d > sameDots) {
            sameDots = d;
            dotsBy = t;
        }
    }
    if (10 * sameEdges >= kAlike * edges) {
        return "shares " + std::to_string(sameEdges) + " of " + std::to_string(edges) +
               " solution edges" + how(edgesBy);
    }
    if (10 * sameDots >= kAlike * dots) {
        return "shares " + std::to_string(sameDots) + " of " + std::to_string(dots) + " dot cells" +
               how(dotsBy);
    }
    return "";
}

}  // namespace levelgen
