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

struct Join {
    size_t first;   // path index, joined at its back
    size_t second;  // path index, joined at its front
    bool flipFirst;
    bool flipSecond;
    int weight;
    std::pair<int, int> dots;  // the two dots that disappear
};

// Joins pairs whose dots are side by side for as long as the level stays unique, down to
// `target` pairs. Once a join has made the level ambiguous it stays so after any later join
// (every old solution still works), so failed joins are never tried again.
std::vector<Path> joinPaths(const Board& board, const std::vector<int>& bridges,
                            std::vector<Path> paths, int target, Rng& rng) {
    std::set<std::pair<int, int>> failed;
    while (static_cast<int>(paths.size()) > target) {
        std::vector<Join> joins;
        for (size_t i = 0; i < paths.size(); ++i) {
            for (size_t j = 0; j < paths.size(); ++j) {
                if (i == j) {
                    continue;
                }
                for (int flipI = 0; flipI < 2; ++flipI) {
                    for (int flipJ = 0; flipJ < 2; ++flipJ) {
                        int a = flipI ? paths[i].front() : paths[i].back();
                        int b = flipJ ? paths[j].back() : paths[j].front();
                        if (a > b || !board.adjacent(a, b) || failed.count({a, b})) {
                            continue;
                        }
                        int shortest = static_cast<int>(std::min(paths[i].size(), paths[j].size()));
                        int weight = (shortest == 2 ? 0 : 100) +
                                     static_cast<int>(paths[i].size() + paths[j].size()) +
                                     static_cast<int>(rng.below(8));
                        joins.push_back({i, j, flipI != 0, flipJ != 0, weight, {a, b}});
                    }
                }
            }
        }
        std::stable_sort(joins.begin(), joins.end(),
                         [](const Join& x, const Join& y) { return x.weight < y.weight; });
        bool joined = false;
        for (const Join& join : joins) {
            Path first = paths[join.first];
            Path second = paths[join.second];
            if (join.flipFirst) {
                std::reverse(first.begin(), first.end());
            }
            if (join.flipSecond) {
                std::reverse(second.begin(), second.end());
            }
            first.insert(first.end(), second.begin(), second.end());
            if (badJoin(board, first)) {
                continue;
            }
            std::vector<Path> trial;
            for (size_t k = 0; k < paths.size(); ++k) {
                if (k != join.first && k != join.second) {
                    trial.push_back(paths[k]);
                }
            }
            trial.push_back(first);
            if (PuzzleSolver::proveUnique(levelOf(board.size(), bridges, trial)).verdict !=
                Verdict::Unique) {
                failed.insert(join.dots);
                continue;
            }
            paths = trial;
            joined = true;
            break;
        }
        if (!joined) {
            break;
        }
    }
    return paths;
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

std::optional<Level> generateLevel(int size, bool withBridges, Rng& rng) {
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
    if (PuzzleSolver::proveUnique(levelOf(size, bridges, *start)).verdict != Verdict::Unique) {
        return std::nullopt;
    }
    int target = rng.between(fewestPairs(size), mostPairs(size));
    Level level = levelOf(size, bridges, joinPaths(board, bridges, *start, target, rng));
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
    // Slot i draws from its own stream, so threads change only the speed.
    auto makeSlot = [&](uint64_t stream) {
        Rng rng = Rng::forStream(options.seed, stream);
        for (;;) {
            if (std::optional<Level> level = generateLevel(size, bridges, rng)) {
                return *level;
            }
        }
    };
    std::atomic<int> nextSlot{0};
    std::atomic<int> done{0};
    auto worker = [&] {
        for (int slot = nextSlot++; slot < options.count; slot = nextSlot++) {
            levels[slot] = makeSlot(static_cast<uint64_t>(slot));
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
    // A level alike to an earlier one is drawn again from a fresh stream, in slot order.
    std::unordered_set<std::string> seen;
    uint64_t spare = static_cast<uint64_t>(options.count);
    for (Level& level : levels) {
        while (!seen.insert(canonicalKey(level)).second) {
            level = makeSlot(spare++);
        }
    }
    std::stable_sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) {
        return a.score != b.score ? a.score < b.score : a.toLine() < b.toLine();
    });
    return levels;
}

}  // namespace levelgen
