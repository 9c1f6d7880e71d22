/*
 * Covers a square board with paths so that each ordinary cell lies on one path and each bridge is
 * crossed on both axes. start builds a first cover; step and join then reshape paths_ without
 * uncovering a cell, until finished accepts it and level copies it out. Two rules hold between
 * calls: a path has at least two cells, and a bridge is never the end of a path.
 */
#include "levelgen/path_cover.h"

#include <algorithm>
#include <cstdlib>

#include "levelgen/rules.h"

namespace levelgen {

namespace {

using Path = PathCover::Path;

// The division rounds down: sizes 4 to 6 give 1, 7 to 9 give 2, and 10 gives 3.
int mostBridges(int size) {
    return 1 + (size - 4) / 3;
}

// The row and column tests stop a step from wrapping into the next row: on size 5, cell 4 has only
// the neighbours 9 and 3.
std::vector<int> neighboursOn(int size, int cell) {
    std::vector<int> result;
    int row = cell / size;
    int column = cell % size;
    if (row > 0) {
        result.push_back(cell - size);
    }
    if (row + 1 < size) {
        result.push_back(cell + size);
    }
    if (column > 0) {
        result.push_back(cell - 1);
    }
    if (column + 1 < size) {
        result.push_back(cell + 1);
    }
    return result;
}

// Bridges off the edge whose four neighbours are ordinary cells no other bridge uses.
std::vector<int> placeBridges(int size, Rng& rng) {
    std::vector<int> interior;
    for (int cell = 0; cell < size * size; ++cell) {
        int row = cell / size;
        int column = cell % size;
        if (row > 0 && column > 0 && row + 1 < size && column + 1 < size) {
            interior.push_back(cell);
        }
    }
    rng.shuffle(interior);
    int wanted = rng.between(1, mostBridges(size));
    std::vector<int> bridges;
    std::vector<char> used(size * size, 0);
    // wanted is an upper limit: the interior cells may run out first, and then fewer bridges, or
    // none, are returned.
    for (int cell : interior) {
        if (static_cast<int>(bridges.size()) == wanted) {
            break;
        }
        std::vector<int> around = neighboursOn(size, cell);
        around.push_back(cell);
        bool clear = true;
        // On size 5 a bridge at 6 uses cells 1, 5, 6, 7 and 11. A bridge at 12 is then refused,
        // because it needs 7 and 11 too.
        for (int c : around) {
            clear = clear && !used[c];
        }
        std::vector<int> trial = bridges;
        // checkBridges sees the whole set with the new cell in it, and an empty answer accepts it.
        trial.push_back(cell);
        if (!clear || !checkBridges(size, trial).empty()) {
            continue;
        }
        for (int c : around) {
            used[c] = 1;
        }
        bridges.push_back(cell);
    }
    return bridges;
}

}  // namespace

bool PathCover::isBridge(int cell) const {
    return std::find(bridges_.begin(), bridges_.end(), cell) != bridges_.end();
}

// Distance counted in rows plus columns, so diagonal cells are 2 apart and row ends do not touch:
// on size 5, cells 4 and 5 are 4 + 1 = 5 apart.
bool PathCover::adjacent(int a, int b) const {
    return std::abs(a % size_ - b % size_) + std::abs(a / size_ - b / size_) == 1;
}

std::vector<int> PathCover::neighbours(int cell) const {
    return neighboursOn(size_, cell);
}

// Each bridge starts with a straight piece of three cells on either axis, and the rest grows
// from the most hemmed-in free cells.
std::optional<PathCover> PathCover::start(int size, bool withBridges, Rng& rng) {
    std::vector<int> bridges;
    if (withBridges) {
        bridges = placeBridges(size, rng);
        if (bridges.empty()) {
            return std::nullopt;
        }
    }
    PathCover cover(size, bridges, {});
    const int cells = size * size;
    std::vector<char> taken(cells, 0);
    std::vector<Path>& paths = cover.paths_;
    // The bridge cell goes into both pieces. Marking it and its neighbours as taken keeps the
    // growth below from running through the crossing.
    for (int b : bridges) {
        paths.push_back({b - 1, b, b + 1});
        paths.push_back({b - size, b, b + size});
        for (int c : {b - 1, b, b + 1, b - size, b + size}) {
            taken[c] = 1;
        }
    }
    auto freeDegree = [&](int cell) {
        int degree = 0;
        for (int n : cover.neighbours(cell)) {
            degree += !taken[n];
        }
        return degree;
    };
    // The free cell with the fewest free neighbours, ties broken at random.
    auto mostHemmed = [&](const std::vector<int>& among) {
        int best = -1;
        // One more than the four neighbours a cell can have, so the first free cell is always
        // accepted.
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
                // The n-th tied cell replaces the choice with a chance of 1 in n, which evens out
                // the odds: of three, the third wins 1/3, and each earlier one 1/2 x 2/3 = 1/3.
                best = cell;
            }
        }
        // Still -1 when no cell is free, which ends the outer loop and tells a growing path that
        // it is stuck.
        return best;
    };
    std::vector<int> all(cells);
    for (int cell = 0; cell < cells; ++cell) {
        all[cell] = cell;
    }
    for (int first = mostHemmed(all); first >= 0; first = mostHemmed(all)) {
        Path path{first};
        taken[first] = 1;
        int length = rng.between(3, 5);
        while (static_cast<int>(path.size()) < length) {
            int next = mostHemmed(cover.neighbours(path.back()));
            if (next < 0) {
                // Stuck at one end, the path is turned round to grow from the other. A path of one
                // cell gains nothing from this and stays alone for the pass below.
                std::reverse(path.begin(), path.end());
                next = mostHemmed(cover.neighbours(path.back()));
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
    for (size_t lone = 0; lone < paths.size(); ++lone) {
        // The split below appends to paths during this loop, but a piece it adds has at least two
        // cells and is skipped here.
        if (paths[lone].size() != 1) {
            continue;
        }
        int cell = paths[lone][0];
        std::vector<int> around = cover.neighbours(cell);
        rng.shuffle(around);
        bool placed = false;
        for (size_t p = 0; p < paths.size() && !placed; ++p) {
            Path& path = paths[p];
            // Lone cells placed before are left empty until the end.
            if (p == lone || path.empty()) {
                continue;
            }
            for (int n : around) {
                // Another lone cell counts as an end too; the two then form a path of two cells,
                // and neither is lone any more.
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
            // Only inner cells are tried, since the loop above has already ruled out both ends.
            for (size_t i = 1; !placed && i + 1 < path.size(); ++i) {
                if (!cover.adjacent(path[i], cell) || cover.isBridge(path[i])) {
                    continue;
                }
                // For a b c d e cut at c, the head is a b c plus the cell and the tail is d e. Cut
                // at d, the tail would be e alone, so the head becomes e d plus the cell and the
                // tail a b c.
                Path head(path.begin(), path.begin() + i + 1);
                Path tail(path.begin() + i + 1, path.end());
                if (tail.size() < 2) {
                    head = Path(path.begin() + i, path.end());
                    tail = Path(path.begin(), path.begin() + i);
                    std::reverse(head.begin(), head.end());
                }
                // A path of three cells fails here, as either way of cutting leaves a single cell.
                // A bridge must not become an end of the tail.
                if (tail.size() < 2 || cover.isBridge(tail.front()) ||
                    cover.isBridge(tail.back())) {
                    continue;
                }
                head.push_back(cell);
                path = head;
                paths.push_back(tail);
                // push_back may have moved the paths and left the reference path dangling; placed
                // is tested first in the loop condition, so path is not read again.
                placed = true;
            }
        }
        if (!placed) {
            return std::nullopt;
        }
        // Emptied rather than erased, so the indices of both loops stay right; the empty ones are
        // removed after the pass.
        paths[lone].clear();
    }
    paths.erase(std::remove_if(paths.begin(), paths.end(), [](const Path& p) { return p.empty(); }),
                paths.end());
    return cover;
}

// Whether joining makes a path whose dots touch, crosses one bridge twice, or fills a 2x2
// block on its own.
bool PathCover::badJoin(const Path& joined) const {
    if (adjacent(joined.front(), joined.back())) {
        return true;
    }
    std::vector<char> mine(size_ * size_, 0);
    for (int cell : joined) {
        // Ordinary cells lie on one path only, so a cell met twice is a bridge crossed on both
        // axes by this path.
        if (mine[cell]) {
            return true;
        }
        mine[cell] = 1;
    }
    const int n = size_;
    for (int cell : joined) {
        int row = cell / n;
        int column = cell % n;
        // Visits the top left corner of each 2x2 block that holds the cell and fits on the board.
        // On size 5, cell 6 has the corners 0, 1, 5 and 6, but cell 0 only 0.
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

// The end `e` of a path P takes a neighbour x of path Q (Q = A x B): P grows by x and one side
// of Q, and Q keeps the other side. On P itself the step turns P's tail around (a backbite).
// Bridges are never split or entered sideways.
bool PathCover::step(bool mayJoin, Rng& rng) {
    std::vector<Path>& paths = paths_;
    size_t p = rng.below(static_cast<uint32_t>(paths.size()));
    // All work is done on copies, and paths_ changes only once every test has passed, so a false
    // answer leaves the cover as it was.
    Path grown = paths[p];
    if (rng.below(2)) {
        std::reverse(grown.begin(), grown.end());
    }
    int end = grown.back();
    std::vector<int> around = neighbours(end);
    int x = around[rng.below(static_cast<uint32_t>(around.size()))];
    // The cell before the end is already joined to it, so taking it would change nothing. Refusing
    // bridges also means that x lies on exactly one path, so the search below finds its only
    // owner.
    if (isBridge(x) || x == grown[grown.size() - 2]) {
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
        // This cell becomes the new end of the path, which a bridge may not be.
        if (isBridge(grown[k + 1])) {
            return false;
        }
        // With a b c d e f and x = b, the result is a b f e d c: f now follows b, and c is the new
        // end.
        std::reverse(grown.begin() + static_cast<long>(k) + 1, grown.end());
        if (badJoin(grown)) {
            return false;
        }
        paths[p] = grown;
        return true;
    }
    const Path& other = paths[q];
    Path before(other.begin(), other.begin() + static_cast<long>(at));
    Path after(other.begin() + static_cast<long>(at) + 1, other.end());
    bool keepBefore = rng.below(2) == 0;
    // The taken side must lead away from x. For Q = a b x c d, P gains x c d and Q keeps a b, or P
    // gains x b a and Q keeps c d.
    Path taken = keepBefore ? after : Path(before.rbegin(), before.rend());
    Path kept = keepBefore ? before : after;
    // With nothing kept, P swallows Q whole and the cover loses a path, which is allowed only when
    // the caller permits joining.
    if (kept.empty() && !mayJoin) {
        return false;
    }
    if (!kept.empty()) {
        int newEnd = keepBefore ? kept.back() : kept.front();
        // A kept piece of two cells is refused as well, because its ends touch.
        if (kept.size() < 2 || isBridge(newEnd) || adjacent(kept.front(), kept.back())) {
            return false;
        }
    }
    grown.push_back(x);
    grown.insert(grown.end(), taken.begin(), taken.end());
    if (badJoin(grown)) {
        return false;
    }
    // Written before the erase below, which would shift index p whenever q comes before it.
    paths[p] = grown;
    if (kept.empty()) {
        paths.erase(paths.begin() + static_cast<long>(q));
    } else {
        paths[q] = kept;
    }
    return true;
}

// Lists every place where the ends of two paths meet, then tries them in random order until
// badJoin accepts one. On false, the cover is unchanged.
bool PathCover::join(Rng& rng) {
    struct Joint {
        size_t p;
        size_t q;
        bool reverseP;
        bool reverseQ;
    };
    std::vector<Joint> joints;
    for (size_t p = 0; p < paths_.size(); ++p) {
        for (size_t q = p + 1; q < paths_.size(); ++q) {
            // Bit 1 takes P's front instead of its back, and bit 2 takes Q's back instead of its
            // front, so 0 to 3 cover all four pairs of ends.
            for (int ends = 0; ends < 4; ++ends) {
                // P's last cell meets Q's first, after turning either round as needed.
                int a = ends & 1 ? paths_[p].front() : paths_[p].back();
                int b = ends & 2 ? paths_[q].back() : paths_[q].front();
                if (adjacent(a, b)) {
                    joints.push_back({p, q, (ends & 1) != 0, (ends & 2) != 0});
                }
            }
        }
    }
    rng.shuffle(joints);
    for (const Joint& joint : joints) {
        Path joined = paths_[joint.p];
        if (joint.reverseP) {
            std::reverse(joined.begin(), joined.end());
        }
        Path tail = paths_[joint.q];
        if (joint.reverseQ) {
            std::reverse(tail.begin(), tail.end());
        }
        joined.insert(joined.end(), tail.begin(), tail.end());
        if (!badJoin(joined)) {
            paths_[joint.p] = joined;
            // q is greater than p, so the erase does not move the joined path. The remaining
            // joints now hold stale indices, hence the return at once.
            paths_.erase(paths_.begin() + static_cast<long>(joint.q));
            return true;
        }
    }
    return false;
}

// pairs is an upper limit, so a cover with fewer paths can also be finished. Short paths and
// touching ends, which start may leave behind, must be gone.
bool PathCover::finished(int pairs) const {
    if (static_cast<int>(paths_.size()) > pairs) {
        return false;
    }
    for (const Path& path : paths_) {
        if (path.size() < 3 || adjacent(path.front(), path.back())) {
            return false;
        }
    }
    return true;
}

Level PathCover::level() const {
    Level level;
    level.size = size_;
    level.bridges = bridges_;
    level.paths = paths_;
    // Each path runs from its lower end and the paths are sorted by that cell, so the order left
    // by the random steps does not show. Ends are never bridges, so no two paths tie.
    for (Path& path : level.paths) {
        if (path.front() > path.back()) {
            std::reverse(path.begin(), path.end());
        }
    }
    std::sort(level.paths.begin(), level.paths.end(),
              [](const Path& a, const Path& b) { return a.front() < b.front(); });
    std::sort(level.bridges.begin(), level.bridges.end());
    return level;
}

}  // namespace levelgen
