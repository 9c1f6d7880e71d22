#include "levelgen/generator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <thread>
#include <unordered_set>

#include "level/level_check.h"
#include "levelgen/canonical.h"
#include "levelgen/puzzle_solver.h"
#include "levelgen/rules.h"

namespace levelgen {

namespace {

using Path = std::vector<int>;

// Conflicts a candidate's uniqueness proof may take; a harder candidate is dropped. A level
// whose uniqueness needs a long case analysis asks the same of the player, and such proofs
// would dominate the time of generating and of verifying the packs.
constexpr int64_t kProofBudget = 1200;

// Conflicts one slot's stream may spend on proofs: plenty for any ordinary level.
constexpr int64_t kConflictsPerSlot = 2000000;
constexpr int64_t kLeastProofCost = 50;

}  // namespace

// Solver effort a slot's stream may still spend on uniqueness proofs.
class ProofAllowance {
public:
    explicit ProofAllowance(int64_t conflicts) : conflicts_(conflicts) {}
    bool left() const { return conflicts_ > 0; }
    // Undecided once the allowance is spent.
    Verdict prove(const Level& level) {
        if (!left()) {
            return Verdict::Undecided;
        }
        SolveReport report =
            PuzzleSolver::proveUnique(level, std::min<int64_t>(kProofBudget, conflicts_));
        // Every proof costs something, so even a run of trivial ones ends.
        conflicts_ -= std::max<int64_t>(report.conflicts, kLeastProofCost);
        return report.verdict;
    }

private:
    int64_t conflicts_;
};

namespace {

// Pairs to aim for on a board of `size` cells a side; fewer pairs make longer, harder paths.
int fewestPairs(int size) {
    return std::max(3, size - 3);
}
int mostPairs(int size) {
    return std::min(LevelCheck::kMaxPairs, size + 1);
}
int mostBridges(int size) {
    return 1 + (size - 4) / 3;
}

class Board {
public:
    explicit Board(int size) : size_(size) {}
    int size() const { return size_; }
    int cells() const { return size_ * size_; }
    std::vector<int> neighbours(int cell) const {
        std::vector<int> result;
        int row = cell / size_;
        int column = cell % size_;
        if (row > 0) {
            result.push_back(cell - size_);
        }
        if (row + 1 < size_) {
            result.push_back(cell + size_);
        }
        if (column > 0) {
            result.push_back(cell - 1);
        }
        if (column + 1 < size_) {
            result.push_back(cell + 1);
        }
        return result;
    }
    bool adjacent(int a, int b) const {
        return std::abs(a % size_ - b % size_) + std::abs(a / size_ - b / size_) == 1;
    }

private:
    int size_;
};

// Bridges off the edge whose four neighbours are ordinary cells no other bridge uses.
std::vector<int> placeBridges(const Board& board, Rng& rng) {
    std::vector<int> interior;
    for (int cell = 0; cell < board.cells(); ++cell) {
        int row = cell / board.size();
        int column = cell % board.size();
        if (row > 0 && column > 0 && row + 1 < board.size() && column + 1 < board.size()) {
            interior.push_back(cell);
        }
    }
    rng.shuffle(interior);
    int wanted = rng.between(1, mostBridges(board.size()));
    std::vector<int> bridges;
    std::vector<char> used(board.cells(), 0);
    for (int cell : interior) {
        if (static_cast<int>(bridges.size()) == wanted) {
            break;
        }
        std::vector<int> around = board.neighbours(cell);
        around.push_back(cell);
        bool clear = true;
        for (int c : around) {
            clear = clear && !used[c];
        }
        std::vector<int> trial = bridges;
        trial.push_back(cell);
        if (!clear || !checkBridges(board.size(), trial).empty()) {
            continue;
        }
        for (int c : around) {
            used[c] = 1;
        }
        bridges.push_back(cell);
    }
    return bridges;
}

// Covers the board with short paths: each bridge starts with a straight piece of three
// cells on either axis, and the rest grows from the most hemmed-in free cells.
std::optional<std::vector<Path>> initialPaths(const Board& board, const std::vector<int>& bridges,
                                              Rng& rng) {
    std::vector<char> taken(board.cells(), 0);
    std::vector<Path> paths;
    for (int b : bridges) {
        int n = board.size();
        paths.push_back({b - 1, b, b + 1});
        paths.push_back({b - n, b, b + n});
        for (int c : {b - 1, b, b + 1, b - n, b + n}) {
            taken[c] = 1;
        }
    }
    auto freeDegree = [&](int cell) {
        int degree = 0;
        for (int n : board.neighbours(cell)) {
            degree += !taken[n];
        }
        return degree;
    };
    // The free cell with the fewest free neighbours, ties broken at random.
    auto mostHemmed = [&](const std::vector<int>& among) {
        int best = -1;
        int bestDegree = 5;
        int ties = 0;
        for (int cell : among) {
            if (taken[cell]) {
                continue;
            }
            int degree = freeDegree(cell);
            if (degree < bestDegree) {
                best = cell;
                bestDegree = degree;
                ties = 1;
            } else if (degree == bestDegree && rng.below(++ties) == 0) {
                best = cell;
            }
        }
        return best;
    };
    std::vector<int> all(board.cells());
    for (int cell = 0; cell < board.cells(); ++cell) {
        all[cell] = cell;
    }
    for (int start = mostHemmed(all); start >= 0; start = mostHemmed(all)) {
        Path path{start};
        taken[start] = 1;
        int length = rng.between(2, 4);
        while (static_cast<int>(path.size()) < length) {
            int next = mostHemmed(board.neighbours(path.back()));
            if (next < 0) {
                std::reverse(path.begin(), path.end());
                next = mostHemmed(board.neighbours(path.back()));
            }
            if (next < 0) {
                break;
            }
            taken[next] = 1;
            path.push_back(next);
        }
        paths.push_back(path);
    }
    // A lone cell joins a neighbouring path's end, or splits a path running past it.
    auto isBridge = [&](int cell) {
        return std::find(bridges.begin(), bridges.end(), cell) != bridges.end();
    };
    for (size_t lone = 0; lone < paths.size(); ++lone) {
        if (paths[lone].size() != 1) {
            continue;
        }
        int cell = paths[lone][0];
        std::vector<int> around = board.neighbours(cell);
        rng.shuffle(around);
        bool placed = false;
        for (size_t p = 0; p < paths.size() && !placed; ++p) {
            Path& path = paths[p];
            if (p == lone) {
                continue;
            }
            for (int n : around) {
                if (path.back() == n) {
                    path.push_back(cell);
                } else if (path.front() == n) {
                    path.insert(path.begin(), cell);
                } else {
                    continue;
                }
                placed = true;
                break;
            }
        }
        for (size_t p = 0; p < paths.size() && !placed; ++p) {
            Path& path = paths[p];
            for (size_t i = 1; !placed && i + 1 < path.size(); ++i) {
                if (!board.adjacent(path[i], cell) || isBridge(path[i])) {
                    continue;
                }
                Path head(path.begin(), path.begin() + i + 1);
                Path tail(path.begin() + i + 1, path.end());
                if (tail.size() < 2) {
                    head = Path(path.begin() + i, path.end());
                    tail = Path(path.begin(), path.begin() + i);
                    std::reverse(head.begin(), head.end());
                }
                if (tail.size() < 2 || isBridge(tail.front()) || isBridge(tail.back())) {
                    continue;
                }
                head.push_back(cell);
                path = head;
                paths.push_back(tail);
                placed = true;
            }
        }
        if (!placed) {
            return std::nullopt;
        }
        paths[lone].clear();
    }
    paths.erase(std::remove_if(paths.begin(), paths.end(), [](const Path& p) { return p.empty(); }),
                paths.end());
    return paths;
}

Level levelOf(int size, const std::vector<int>& bridges, const std::vector<Path>& paths) {
    Level level;
    level.size = size;
    level.bridges = bridges;
    level.paths = paths;
    return level;
}

// Whether joining makes a path whose dots touch, crosses one bridge twice, or fills a 2x2
// block on its own.
bool badJoin(const Board& board, const Path& joined) {
    if (board.adjacent(joined.front(), joined.back())) {
        return true;
    }
    std::vector<char> mine(board.cells(), 0);
    for (int cell : joined) {
        if (mine[cell]) {
            return true;
        }
        mine[cell] = 1;
    }
    const int n = board.size();
    for (int cell : joined) {
        int row = cell / n;
        int column = cell % n;
        for (int r = std::max(0, row - 1); r <= std::min(row, n - 2); ++r) {
            for (int c = std::max(0, column - 1); c <= std::min(column, n - 2); ++c) {
                int corner = r * n + c;
                if (mine[corner] && mine[corner + 1] && mine[corner + n] && mine[corner + n + 1]) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Cells that several paths may hold.
struct Layout {
    const Board& board;
    const std::vector<int>& bridges;
    bool isBridge(int cell) const {
        return std::find(bridges.begin(), bridges.end(), cell) != bridges.end();
    }
};

// One step of a random walk over path covers of the board. The end `e` of a path P takes a
// neighbour x of path Q (Q = A x B): P grows by x and one side of Q, and Q keeps the other
// side (when that side is empty the two paths are joined, one pair fewer). On P itself the
// step turns P's tail around (a backbite). Bridges are never split or entered sideways.
bool randomStep(const Layout& layout, std::vector<Path>& paths, bool mayJoin, Rng& rng) {
    const Board& board = layout.board;
    size_t p = rng.below(static_cast<uint32_t>(paths.size()));
    Path grown = paths[p];
    if (rng.below(2)) {
        std::reverse(grown.begin(), grown.end());
    }
    int end = grown.back();
    std::vector<int> around = board.neighbours(end);
    int x = around[rng.below(static_cast<uint32_t>(around.size()))];
    if (layout.isBridge(x) || x == grown[grown.size() - 2]) {
        return false;
    }
    size_t q = 0;
    size_t at = 0;
    for (q = 0; q < paths.size(); ++q) {
        auto found = std::find(paths[q].begin(), paths[q].end(), x);
        if (found != paths[q].end()) {
            at = static_cast<size_t>(found - paths[q].begin());
            break;
        }
    }
    if (q == p) {
        // grown = v1 .. vk=x .. vn=end: becomes v1 .. vk vn .. v(k+1).
        size_t k = static_cast<size_t>(std::find(grown.begin(), grown.end(), x) - grown.begin());
        if (layout.isBridge(grown[k + 1])) {
            return false;
        }
        std::reverse(grown.begin() + static_cast<long>(k) + 1, grown.end());
        if (badJoin(board, grown)) {
            return false;
        }
        paths[p] = grown;
        return true;
    }
    const Path& other = paths[q];
    Path before(other.begin(), other.begin() + static_cast<long>(at));
    Path after(other.begin() + static_cast<long>(at) + 1, other.end());
    bool keepBefore = rng.below(2) == 0;
    Path taken = keepBefore ? after : Path(before.rbegin(), before.rend());
    Path kept = keepBefore ? before : after;
    if (kept.empty() && !mayJoin) {
        return false;
    }
    if (!kept.empty()) {
        int newEnd = keepBefore ? kept.back() : kept.front();
        if (kept.size() < 2 || layout.isBridge(newEnd) ||
            board.adjacent(kept.front(), kept.back())) {
            return false;
        }
    }
    grown.push_back(x);
    grown.insert(grown.end(), taken.begin(), taken.end());
    if (badJoin(board, grown)) {
        return false;
    }
    paths[p] = grown;
    if (kept.empty()) {
        paths.erase(paths.begin() + static_cast<long>(q));
    } else {
        paths[q] = kept;
    }
    return true;
}

bool finished(const Board& board, const std::vector<Path>& paths, int target) {
    if (static_cast<int>(paths.size()) > target) {
        return false;
    }
    for (const Path& path : paths) {
        if (path.size() < 3 || board.adjacent(path.front(), path.back())) {
            return false;
        }
    }
    return true;
}

// Walks from the start cover, checking uniqueness after every few steps and stepping back
// when a batch made the level ambiguous, until at most `target` pairs remain and the paths
// have been reshaped for a while.
std::optional<std::vector<Path>> reshape(const Layout& layout, std::vector<Path> paths, int target,
                                         int minSteps, int maxSteps, Rng& rng,
                                         ProofAllowance& allowance) {
    constexpr int kBatch = 8;
    int steps = 0;
    for (int tries = 0; tries < maxSteps * 4 && steps < maxSteps && allowance.left(); ++tries) {
        if (steps >= minSteps && finished(layout.board, paths, target)) {
            return paths;
        }
        std::vector<Path> trial = paths;
        int taken = 0;
        for (int i = 0; i < kBatch * 4 && taken < kBatch; ++i) {
            taken += randomStep(layout, trial, static_cast<int>(trial.size()) > target, rng);
        }
        Level level;
        level.size = layout.board.size();
        level.bridges = layout.bridges;
        level.paths = trial;
        if (allowance.prove(level) == Verdict::Unique) {
            paths = trial;
            steps += taken;
        }
    }
    return std::nullopt;
}

// Dots in reading order: each path runs from its lower-numbered dot, pairs by first dot.
void normalise(Level& level) {
    for (Path& path : level.paths) {
        if (path.front() > path.back()) {
            std::reverse(path.begin(), path.end());
        }
    }
    std::sort(level.paths.begin(), level.paths.end(),
              [](const Path& a, const Path& b) { return a.front() < b.front(); });
    std::sort(level.bridges.begin(), level.bridges.end());
}

}  // namespace

std::optional<Level> generateLevel(int size, bool withBridges, Rng& rng,
                                   ProofAllowance& allowance) {
    Board board(size);
    std::vector<int> bridges;
    if (withBridges) {
        bridges = placeBridges(board, rng);
        if (bridges.empty()) {
            return std::nullopt;
        }
    }
    std::optional<std::vector<Path>> start = initialPaths(board, bridges, rng);
    if (!start) {
        return std::nullopt;
    }
    if (allowance.prove(levelOf(size, bridges, *start)) != Verdict::Unique) {
        return std::nullopt;
    }
    int target = rng.between(fewestPairs(size), mostPairs(size));
    Layout layout{board, bridges};
    std::optional<std::vector<Path>> paths =
        reshape(layout, *start, target, size * size, 20 * size * size, rng, allowance);
    if (!paths) {
        return std::nullopt;
    }
    Level level = levelOf(size, bridges, *paths);
    normalise(level);
    if (level.paths.size() > static_cast<size_t>(LevelCheck::kMaxPairs) ||
        !checkSolution(level).empty() || !checkQuality(level).empty()) {
        return std::nullopt;
    }
    level.score = difficultyScore(level);
    return level;
}

int difficultyScore(const Level& level) {
    SolveReport report = PuzzleSolver::solve(Puzzle::of(level));
    double cellsPerPair = static_cast<double>(level.cells()) / level.paths.size();
    return static_cast<int>(std::lround(20 * std::log2(1.0 + report.conflicts) +
                                        2.0 * report.satCalls + 10 * cellsPerPair));
}

std::vector<Level> generateLevels(const GenerateOptions& options) {
    const int size = options.grid + LevelCheck::kMinSize;
    const bool bridges = options.mode == 1;
    std::vector<Level> levels(options.count);
    // Slot i draws from its own stream, so threads change only the speed. A stream that
    // spends its whole allowance of proofs gives up, and a spare stream takes its place.
    std::vector<char> gaveUp(options.count, 0);
    auto makeSlot = [&](uint64_t stream) -> std::optional<Level> {
        Rng rng = Rng::forStream(options.seed, stream);
        ProofAllowance allowance(kConflictsPerSlot);
        while (allowance.left()) {
            if (std::optional<Level> level = generateLevel(size, bridges, rng, allowance)) {
                return level;
            }
        }
        return std::nullopt;
    };
    std::atomic<int> nextSlot{0};
    std::atomic<int> done{0};
    auto worker = [&] {
        for (int slot = nextSlot++; slot < options.count; slot = nextSlot++) {
            std::optional<Level> level = makeSlot(static_cast<uint64_t>(slot));
            if (level) {
                levels[slot] = *level;
            } else {
                gaveUp[slot] = 1;
            }
            int finished = ++done;
            if (options.progress) {
                options.progress(finished, options.count);
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < std::max(1, options.threads); ++t) {
        pool.emplace_back(worker);
    }
    worker();
    for (std::thread& thread : pool) {
        thread.join();
    }
    // A slot that gave up, or whose level is alike to an earlier one, is drawn again from a
    // fresh stream, in slot order.
    std::unordered_set<std::string> seen;
    uint64_t spare = static_cast<uint64_t>(options.count);
    for (size_t slot = 0; slot < levels.size(); ++slot) {
        Level& level = levels[slot];
        while (gaveUp[slot] || !seen.insert(canonicalKey(level)).second) {
            std::optional<Level> drawn = makeSlot(spare++);
            gaveUp[slot] = !drawn;
            if (drawn) {
                level = *drawn;
            }
        }
    }
    std::stable_sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) {
        return a.score != b.score ? a.score < b.score : a.toLine() < b.toLine();
    });
    return levels;
}

}  // namespace levelgen
