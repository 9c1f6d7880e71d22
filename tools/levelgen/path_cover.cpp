/*
 * Covers every cell of a square board with random paths and then reshapes that cover by small
 * random moves. Cells are numbered row by row; an ordinary cell lies on one path, a bridge cell on
 * two, and no path ends on a bridge. `cover` lays the first pieces and absorbs leftover single
 * cells. After that `step` draws a move for `apply`, and `join` picks touching ends for `joinAt`;
 * both reject results that `badJoin` dislikes. On a symmetric cover each change is repeated under
 * the half turn when needed, and the old paths are restored if symmetry cannot be kept.
 */
#include "levelgen/path_cover.h"

#include <algorithm>
#include <cstdlib>

#include "levelgen/rules.h"

namespace levelgen {

namespace {

using Path = PathCover::Path;

// One more bridge for every three cells of side: 1 for sizes 4 to 6, 2 for 7 to 9, 3 for 10 to 12.
int mostBridges(int size) {
    return 1 + (size - 4) / 3;
}

// Two to four cells, in the order up, down, left, right. On a 5x5 board cell 7 (row 1, column 2)
// gives 2, 12, 6, 8. The border tests stop rows from wrapping, so 5 is no neighbour of 4.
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
// On a symmetric cover, each bridge comes with its half turn.
std::vector<int> placeBridges(int size, bool symmetric, Rng& rng) {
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
    for (int cell : interior) {
        if (static_cast<int>(bridges.size()) >= wanted) {
            break;
        }
        // The half turn reverses the cell numbering. On a 5x5 board 6 goes to 18, and the centre
        // 12 stays where it is, so it is placed once instead of as a pair.
        const int image = size * size - 1 - cell;
        std::vector<int> placed = {cell};
        if (symmetric && image != cell) {
            placed.push_back(image);
        }
        std::vector<int> around;
        for (int b : placed) {
            around.push_back(b);
            for (int c : neighboursOn(size, b)) {
                around.push_back(c);
            }
        }
        // After sorting, a cell claimed twice shows up as two equal values side by side. This
        // catches a pair whose own surroundings overlap: on a 4x4 board 5 and its half turn 10
        // share the neighbours 6 and 9, so they are refused.
        std::sort(around.begin(), around.end());
        bool clear = std::adjacent_find(around.begin(), around.end()) == around.end();
        for (int c : around) {
            clear = clear && !used[c];
        }
        std::vector<int> trial = bridges;
        trial.insert(trial.end(), placed.begin(), placed.end());
        // A symmetric pair may make two bridges even when only one was wanted, because its halves
        // cannot be placed separately. With 3 wanted and 2 placed, another pair would make 4 and
        // is skipped, while the centre cell of an odd board can still fit.
        if (!clear || static_cast<int>(trial.size()) > std::max(wanted, 2) ||
            !checkBridges(size, trial).empty()) {
            continue;
        }
        for (int c : around) {
            used[c] = 1;
        }
        bridges = trial;
    }
    // May hold fewer bridges than wanted. An empty list means no candidate fitted, and `cover`
    // gives up the attempt.
    return bridges;
}

}  // namespace

bool PathCover::isBridge(int cell) const {
    return std::find(bridges_.begin(), bridges_.end(), cell) != bridges_.end();
}

bool PathCover::adjacent(int a, int b) const {
    return std::abs(a % size_ - b % size_) + std::abs(a / size_ - b / size_) == 1;
}

std::vector<int> PathCover::neighbours(int cell) const {
    return neighboursOn(size_, cell);
}

std::optional<PathCover> PathCover::start(int size, bool withBridges, Rng& rng) {
    return cover(size, withBridges, false, rng);
}

std::optional<PathCover> PathCover::startSymmetric(int size, bool withBridges, Rng& rng) {
    return cover(size, withBridges, true, rng);
}

// Each bridge starts with a straight piece of three cells on either axis, and the rest grows
// from the most hemmed-in free cells. On a symmetric cover every piece is laid together with its
// half turn, and the centre of an odd board gets a piece of its own.
std::optional<PathCover> PathCover::cover(int size, bool withBridges, bool symmetric, Rng& rng) {
    std::vector<int> bridges;
    if (withBridges) {
        bridges = placeBridges(size, symmetric, rng);
        if (bridges.empty()) {
            return std::nullopt;
        }
    }
    PathCover cover(size, bridges, {});
    cover.symmetric_ = symmetric;
    const int cells = size * size;
    std::vector<char> taken(cells, 0);
    std::vector<Path>& paths = cover.paths_;
    // The bridge cell goes into both pieces, as the middle cell of each, so neither piece ends on
    // it. The pieces of different bridges cannot overlap, since placeBridges let no two bridges
    // share a surrounding cell.
    for (int b : bridges) {
        paths.push_back({b - 1, b, b + 1});
        paths.push_back({b - size, b, b + size});
        for (int c : {b - 1, b, b + 1, b - size, b + size}) {
            taken[c] = 1;
        }
    }
    // The centre is its own half turn. If an ordinary piece grew over it, the piece and its image
    // would both contain that cell, so it must be taken before the growing starts. On an even
    // board there is no such cell, hence -1.
    const int centre = size % 2 == 1 ? cells / 2 : -1;
    if (symmetric && centre >= 0 && !taken[centre]) {
        const int step = rng.below(2) ? 1 : size;
        // Tries the randomly drawn axis first, then the other. The piece maps onto itself under
        // the half turn, so no image is added for it.
        for (int along : {step, step == 1 ? size : 1}) {
            if (!taken[centre - along] && !taken[centre + along]) {
                paths.push_back({centre - along, centre, centre + along});
                for (int c : paths.back()) {
                    taken[c] = 1;
                }
                break;
            }
        }
        if (!taken[centre]) {
            return std::nullopt;
        }
    }
    // Marking the half turn at the same moment keeps a growing path from running into its own
    // image, which is only added once the path is complete.
    auto take = [&](int cell) {
        taken[cell] = 1;
        if (symmetric) {
            taken[cover.turned(cell)] = 1;
        }
    };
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
        // Above the largest possible degree of 4, so the first free cell is accepted whatever its
        // degree. When no cell is free, the result stays -1.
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
                // Picks evenly among equals in one pass: the second tied cell replaces the choice
                // with chance 1/2, the third with 1/3, and so on.
                ties = 1;
            } else if (degree == bestDegree && rng.below(++ties) == 0) {
                best = cell;
            }
        }
        return best;
    };
    std::vector<int> all(cells);
    for (int cell = 0; cell < cells; ++cell) {
        all[cell] = cell;
    }
    // Starting at the most enclosed cell uses up cells that would soon be cut off. Each round
    // takes at least one cell, so the loop ends with the whole board covered.
    for (int first = mostHemmed(all); first >= 0; first = mostHemmed(all)) {
        Path path{first};
        take(first);
        int length = rng.between(3, 5);
        while (static_cast<int>(path.size()) < length) {
            int next = mostHemmed(cover.neighbours(path.back()));
            // The current end is stuck, so the path is turned over and growth goes on from its
            // other end. If both are stuck the path stays short, possibly a single cell, which is
            // dealt with below.
            if (next < 0) {
                std::reverse(path.begin(), path.end());
                next = mostHemmed(cover.neighbours(path.back()));
            }
            if (next < 0) {
                break;
            }
            take(next);
            path.push_back(next);
        }
        paths.push_back(path);
        if (symmetric) {
            Path image;
            for (int cell : path) {
                image.push_back(cover.turned(cell));
            }
            paths.push_back(image);
        }
    }
    if (symmetric) {
        return cover.placeLonePairs() ? std::optional<PathCover>(cover) : std::nullopt;
    }
    // A lone cell joins a neighbouring path's end, or splits a path running past it.
    for (size_t lone = 0; lone < paths.size(); ++lone) {
        if (paths[lone].size() != 1) {
            continue;
        }
        int cell = paths[lone][0];
        std::vector<int> around = cover.neighbours(cell);
        rng.shuffle(around);
        bool placed = false;
        // First choice: lengthen a path at one of its ends, which leaves the number of paths as it
        // is.
        for (size_t p = 0; p < paths.size() && !placed; ++p) {
            Path& path = paths[p];
            // Lone cells placed before are left empty until the end.
            if (p == lone || path.empty()) {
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
        // Second choice: cut a path at an inner cell next to the lone one. Ends need no look here,
        // as the pass above would have used them.
        for (size_t p = 0; p < paths.size() && !placed; ++p) {
            Path& path = paths[p];
            // `placed` has to be tested first. Appending the tail can move the storage of `paths`
            // and leave `path` dangling, so it must not be read again after a split.
            for (size_t i = 1; !placed && i + 1 < path.size(); ++i) {
                if (!cover.adjacent(path[i], cell) || cover.isBridge(path[i])) {
                    continue;
                }
                Path head(path.begin(), path.begin() + i + 1);
                Path tail(path.begin() + i + 1, path.end());
                // A cut may not leave a single cell. Path {a, b, c, d} cut at b gives {a, b, cell}
                // and {c, d}; at c the tail would be just {d}, so the other side is used instead,
                // giving {d, c, cell} and {a, b}. A path of three cells fails both ways and is not
                // split.
                if (tail.size() < 2) {
                    head = Path(path.begin() + i, path.end());
                    tail = Path(path.begin(), path.begin() + i);
                    std::reverse(head.begin(), head.end());
                }
                if (tail.size() < 2 || cover.isBridge(tail.front()) ||
                    cover.isBridge(tail.back())) {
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
        // Emptied rather than erased, so that the indices used by the loop stay valid. The empty
        // paths are removed together after it.
        paths[lone].clear();
    }
    paths.erase(std::remove_if(paths.begin(), paths.end(), [](const Path& p) { return p.empty(); }),
                paths.end());
    return cover;
}

// Whether joining makes a path whose dots touch, crosses one bridge twice, or fills a 2x2
// block on its own.
bool PathCover::badJoin(const Path& joined) const {
    // True for every two-cell path as well, since its ends are neighbours.
    if (adjacent(joined.front(), joined.back())) {
        return true;
    }
    std::vector<char> mine(size_ * size_, 0);
    for (int cell : joined) {
        // Only a bridge cell can lie on two paths, so a repeated cell means both crossings of one
        // bridge ended up in the same path.
        if (mine[cell]) {
            return true;
        }
        mine[cell] = 1;
    }
    const int n = size_;
    for (int cell : joined) {
        int row = cell / n;
        int column = cell % n;
        // Visits the top-left corners of the blocks that contain this cell, clipped to the board.
        // On a 5x5 board cell 7 checks corners 1, 2, 6 and 7, while cell 0 checks only corner 0.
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

// A lone cell and its half turn join the ends of neighbouring pipes that are half turns of
// each other; false when some lone cell has no such neighbour.
bool PathCover::placeLonePairs() {
    for (size_t lone = 0; lone < paths_.size(); ++lone) {
        if (paths_[lone].size() != 1) {
            continue;
        }
        const int cell = paths_[lone][0];
        const int image = turned(cell);
        bool placed = false;
        for (int n : neighbours(cell)) {
            for (size_t p = 0; p < paths_.size() && !placed; ++p) {
                Path& path = paths_[p];
                // The size test comes first because paths cleared in earlier rounds are still in
                // the list, and reading the front of an empty vector is undefined.
                if (path.size() < 2 || (path.front() != n && path.back() != n)) {
                    continue;
                }
                if (path.front() == n) {
                    path.insert(path.begin(), cell);
                } else {
                    path.push_back(cell);
                }
                placed = true;
            }
            if (!placed) {
                continue;
            }
            // Finds the end that mirrors `n`. It can be the other end of the path just lengthened,
            // when that path is its own half turn.
            for (Path& path : paths_) {
                if (path.size() >= 2 && path.front() == turned(n)) {
                    path.insert(path.begin(), image);
                    break;
                }
                if (path.size() >= 2 && path.back() == turned(n)) {
                    path.push_back(image);
                    break;
                }
            }
            break;
        }
        if (!placed) {
            return false;
        }
        // Clears both single-cell paths, so the loop passes over the image when it reaches it.
        for (Path& path : paths_) {
            if (path.size() == 1 && (path[0] == cell || path[0] == image)) {
                path.clear();
            }
        }
    }
    paths_.erase(
        std::remove_if(paths_.begin(), paths_.end(), [](const Path& p) { return p.empty(); }),
        paths_.end());
    return isSymmetric();
}

bool PathCover::isSymmetric() const {
    std::vector<int> pathOf(size_ * size_, -1);
    for (size_t k = 0; k < paths_.size(); ++k) {
        for (int cell : paths_[k]) {
            // Bridges are left out because they belong to two paths and could not name one. The
            // lookup below uses a path's first cell, which is not a bridge.
            if (!isBridge(cell)) {
                pathOf[cell] = static_cast<int>(k);
            }
        }
    }
    for (const Path& path : paths_) {
        const int other = pathOf[turned(path.front())];
        if (other < 0 || paths_[other].size() != path.size()) {
            return false;
        }
        const Path& image = paths_[other];
        // Paths are stored in either direction, so both are compared. On a 5x5 board {0, 1, 2}
        // matches a stored {24, 23, 22} forwards and {22, 23, 24} backwards; {11, 12, 13} matches
        // itself backwards.
        bool forward = true;
        bool backward = true;
        for (size_t i = 0; i < path.size(); ++i) {
            forward = forward && image[i] == turned(path[i]);
            backward = backward && image[path.size() - 1 - i] == turned(path[i]);
        }
        if (!forward && !backward) {
            return false;
        }
    }
    return true;
}

// The end `e` of a path P takes a neighbour x of path Q (Q = A x B): P grows by x and one side
// of Q, and Q keeps the other side. On P itself the step turns P's tail around (a backbite).
// Bridges are never split or entered sideways.
bool PathCover::step(bool mayJoin, Rng& rng) {
    const Path& path = paths_[rng.below(static_cast<uint32_t>(paths_.size()))];
    const int end = rng.below(2) ? path.front() : path.back();
    std::vector<int> around = neighbours(end);
    const int x = around[rng.below(static_cast<uint32_t>(around.size()))];
    // Stays -1 when `x` lies on the same path, where `apply` ignores it, or when the drawn side of
    // the other path is empty, which asks for a full join.
    int keep = -1;
    for (const Path& other : paths_) {
        auto found = std::find(other.begin(), other.end(), x);
        if (found == other.end() || &other == &path) {
            continue;
        }
        const size_t at = static_cast<size_t>(found - other.begin());
        if (rng.below(2) == 0) {
            keep = at > 0 ? other[at - 1] : -1;
        } else {
            keep = at + 1 < other.size() ? other[at + 1] : -1;
        }
        break;
    }
    const Move move{end, x, keep};
    if (!symmetric_) {
        return apply(move, mayJoin);
    }
    const std::vector<Path> before = paths_;
    // The move is described by cells, not path indices, so its half turn can still be looked up
    // after the first move has changed or erased paths.
    const Move image{turned(end), turned(x), keep < 0 ? -1 : turned(keep)};
    if (apply(move, mayJoin) && (isSymmetric() || (apply(image, mayJoin) && isSymmetric()))) {
        return true;
    }
    // Needed although a refused `apply` changes nothing: the first move may have succeeded before
    // its image was refused.
    paths_ = before;
    return false;
}

bool PathCover::apply(const Move& move, bool mayJoin) {
    std::vector<Path>& paths = paths_;
    size_t p = 0;
    while (p < paths.size() && paths[p].front() != move.end && paths[p].back() != move.end) {
        ++p;
    }
    if (p == paths.size() || !adjacent(move.end, move.x)) {
        return false;
    }
    Path grown = paths[p];
    // Turned so that the growing end is last; new cells are then simply appended.
    if (grown.back() != move.end) {
        std::reverse(grown.begin(), grown.end());
    }
    const int x = move.x;
    // Rejects the cell just before the end, which would be no move at all. Reading it relies on
    // every path having at least two cells.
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
    if (q == paths.size()) {
        return false;
    }
    if (q == p) {
        // grown = v1 .. vk=x .. vn=end: becomes v1 .. vk vn .. v(k+1).
        size_t k = static_cast<size_t>(std::find(grown.begin(), grown.end(), x) - grown.begin());
        // The cell after `x` becomes the new end, and a path may not end on a bridge.
        if (isBridge(grown[k + 1])) {
            return false;
        }
        // On a 5x5 board {0, 1, 2, 3, 8, 13, 12, 11, 6} with end 6 and x = 1 becomes {0, 1, 6, 11,
        // 12, 13, 8, 3, 2}: the same cells, with the end moved from 6 to 2.
        std::reverse(grown.begin() + static_cast<long>(k) + 1, grown.end());
        if (badJoin(grown)) {
            return false;
        }
        paths[p] = grown;
        return true;
    }
    const Path& other = paths[q];
    bool keepBefore = false;
    // Without a side to keep, `x` must itself be an end of its path; otherwise cells on both sides
    // would be left over. The path is checked afresh because an earlier mirrored move may have
    // altered it.
    if (move.keep < 0) {
        if (at != 0 && at + 1 != other.size()) {
            return false;
        }
        keepBefore = at == 0;
    } else if (at > 0 && other[at - 1] == move.keep) {
        keepBefore = true;
    } else if (at + 1 >= other.size() || other[at + 1] != move.keep) {
        return false;
    }
    Path before(other.begin(), other.begin() + static_cast<long>(at));
    Path after(other.begin() + static_cast<long>(at) + 1, other.end());
    // The taken side must start at the cell next to `x`, so the part before it is reversed.
    // Example on a 5x5 board: {6, 7, 8} takes 9 from {4, 9, 14, 19, 18} with keep 14. The taken
    // part is {4}, giving {6, 7, 8, 9, 4}, and {14, 19, 18} remains.
    Path taken = keepBefore ? after : Path(before.rbegin(), before.rend());
    Path kept = keepBefore ? before : after;
    if (kept.empty() && !mayJoin) {
        return false;
    }
    if (!kept.empty()) {
        int newEnd = keepBefore ? kept.back() : kept.front();
        // The remainder must still be a proper path with no end on a bridge. The last test also
        // turns down two-cell remainders, so at least three cells stay.
        if (kept.size() < 2 || isBridge(newEnd) || adjacent(kept.front(), kept.back())) {
            return false;
        }
    }
    grown.push_back(x);
    grown.insert(grown.end(), taken.begin(), taken.end());
    if (badJoin(grown)) {
        return false;
    }
    // Stored before the erase, which shifts later indices and would make `p` wrong whenever q < p.
    paths[p] = grown;
    if (kept.empty()) {
        paths.erase(paths.begin() + static_cast<long>(q));
    } else {
        paths[q] = kept;
    }
    return true;
}

bool PathCover::joinAt(int a, int b) {
    auto endingAt = [&](int cell) {
        for (size_t p = 0; p < paths_.size(); ++p) {
            if (paths_[p].front() == cell || paths_[p].back() == cell) {
                return p;
            }
        }
        return paths_.size();
    };
    const size_t p = endingAt(a);
    const size_t q = endingAt(b);
    // The same-path test matters on symmetric covers, where the first join can already have put
    // both mirrored ends on one path.
    if (p == paths_.size() || q == paths_.size() || p == q || !adjacent(a, b)) {
        return false;
    }
    // Oriented so that `a` comes last and `b` first, which makes the two neighbouring cells meet
    // in the middle.
    Path joined = paths_[p];
    if (joined.back() != a) {
        std::reverse(joined.begin(), joined.end());
    }
    Path tail = paths_[q];
    if (tail.front() != b) {
        std::reverse(tail.begin(), tail.end());
    }
    joined.insert(joined.end(), tail.begin(), tail.end());
    if (badJoin(joined)) {
        return false;
    }
    paths_[p] = joined;
    paths_.erase(paths_.begin() + static_cast<long>(q));
    return true;
}

bool PathCover::join(Rng& rng) {
    // Pairs of pipe ends side by side, on two pipes.
    std::vector<std::pair<int, int>> joints;
    for (size_t p = 0; p < paths_.size(); ++p) {
        for (size_t q = p + 1; q < paths_.size(); ++q) {
            for (int a : {paths_[p].back(), paths_[p].front()}) {
                for (int b : {paths_[q].front(), paths_[q].back()}) {
                    if (adjacent(a, b)) {
                        joints.emplace_back(a, b);
                    }
                }
            }
        }
    }
    // Joints are kept as cells and tried in random order until one is accepted, so a refused joint
    // does not end the search.
    rng.shuffle(joints);
    for (const auto& [a, b] : joints) {
        if (!symmetric_) {
            if (joinAt(a, b)) {
                return true;
            }
            continue;
        }
        const std::vector<Path> before = paths_;
        if (joinAt(a, b) && (isSymmetric() || (joinAt(turned(a), turned(b)) && isSymmetric()))) {
            return true;
        }
        paths_ = before;
    }
    return false;
}

bool PathCover::finished(int pairs) const {
    if (static_cast<int>(paths_.size()) > pairs) {
        return false;
    }
    for (const Path& path : paths_) {
        // Two-cell paths would also fail the second test. Having fewer paths than `pairs` is
        // accepted.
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
    // Works on the copy, so the cover keeps its own order. {8, 7, 6} becomes {6, 7, 8}; the sort
    // then has no ties, because no two paths share an end cell.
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
