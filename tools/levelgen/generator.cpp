#include "levelgen/generator.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <unordered_set>

#include "level/level_check.h"
#include "levelgen/canonical.h"
#include "levelgen/pack_goals.h"
#include "levelgen/parallel.h"
#include "levelgen/path_cover.h"
#include "levelgen/puzzle_solver.h"
#include "levelgen/rules.h"
#include "levelgen/variety.h"

namespace levelgen {

namespace {

// Conflicts the solver may spend on a candidate's final proofs; a grader-solved level needs few.
constexpr int64_t kProofBudget = 200000;
// Grading work (assumptions tried, and one per grading) a stream may spend on its walks, and
// the walks it may start: plenty for a level, bounded so that no stream can stall a pack.
constexpr int64_t kEffortPerStream = 2000000;
constexpr int kWalksPerStream = 200;
// Accepted steps between two looks at whether a walk's level is hard enough yet.
constexpr int kStepsBetweenLooks = 8;

// How far a cover is from what the walk wants: the edges the grader leaves open, then the
// cells by which it breaks the variety rules. The walk never lets either grow.
struct Distance {
    int open = 0;
    int excess = 0;
    bool zero() const { return open == 0 && excess == 0; }
    bool within(const Distance& other) const {
        return open <= other.open && excess <= other.excess;
    }
};

// The distance of a cover, or nothing when it is already further than `bound` on the variety
// rules, which are quick to check, so that it need not be graded.
std::optional<Distance> distanceOf(const Level& level, const Aim& aim, int64_t& effort,
                                   const Distance* bound) {
    const int excess = varietyExcess(level);
    if (bound && excess > bound->excess) {
        return std::nullopt;
    }
    GradeOptions options;
    options.uniqueness = false;
    options.mostAssumptions = aim.mostAssumptions;
    GradeReport report = gradeLevel(level, options);
    effort -= 1 + report.tried;
    return Distance{report.solved() ? 0 : std::max(1, report.open), excess};
}

// The tier a level needs with the uniqueness argument.
int tierWithUniqueness(const Level& level, int64_t& effort) {
    GradeReport report = gradeLevel(level, GradeOptions{});
    effort -= 1 + report.tried;
    return report.tier;
}

}  // namespace

std::optional<Candidate> makeCandidate(int size, bool bridges, const Aim& aim, Rng& rng,
                                       int64_t& effort) {
    std::optional<PathCover> cover = PathCover::start(size, bridges, rng);
    if (!cover) {
        return std::nullopt;
    }
    Distance distance = *distanceOf(cover->level(), aim, effort, nullptr);
    if (distance.open > 0) {
        return std::nullopt;
    }
    int minSteps = size * size;
    const int maxSteps = 20 * size * size;
    int steps = 0;
    for (int tries = 0; tries < maxSteps && effort > 0; ++tries) {
        if (steps >= minSteps && distance.zero() && cover->finished(aim.pairs)) {
            if (aim.leastTier <= 1 || tierWithUniqueness(cover->level(), effort) >= aim.leastTier) {
                break;
            }
            minSteps = steps + kStepsBetweenLooks;
        }
        PathCover trial = *cover;
        // While there are too many pairs, every other try is a join.
        bool taken = trial.pairs() > aim.pairs && tries % 2 == 0 && trial.join(rng);
        for (int i = 0; i < 4 && !taken; ++i) {
            taken = trial.step(trial.pairs() > aim.pairs, rng);
        }
        if (!taken) {
            continue;
        }
        std::optional<Distance> next = distanceOf(trial.level(), aim, effort, &distance);
        if (next && next->within(distance)) {
            cover = trial;
            distance = *next;
            ++steps;
        }
    }
    if (!distance.zero() || !cover->finished(aim.pairs)) {
        return std::nullopt;
    }
    Candidate candidate{cover->level(), {}};
    const Level& level = candidate.level;
    if (level.paths.size() > static_cast<size_t>(LevelCheck::kMaxPairs) ||
        !checkSolution(level).empty() || !checkQuality(level).empty()) {
        return std::nullopt;
    }
    if (PuzzleSolver::proveUnique(level, kProofBudget).verdict != Verdict::Unique) {
        return std::nullopt;
    }
    if (!checkBridgesNeeded(level).empty()) {
        return std::nullopt;
    }
    candidate.grade = LevelGrade::of(level);
    if (candidate.grade.with.tier < aim.leastTier || !candidate.grade.without.solved()) {
        return std::nullopt;
    }
    candidate.level.score = candidate.grade.with.score;
    return candidate;
}

namespace {

// Pairs along a pack: a few more towards the end, never fewer.
int fewestPairs(int size) {
    return std::min(std::max(5, size - 1), LevelCheck::kMaxPairs - 1);
}
int mostPairs(int size) {
    return std::min(LevelCheck::kMaxPairs, size + 1);
}

// From this board size up, walks aim at harder levels further on in a pack. The smallest
// board has room for few unlike levels that need more than the local moves, so there only
// every other walk aims at them; the rest take what comes.
constexpr int kAimHarderFromSize = 6;

// The aim of a stream's walk for its place in the pack (0 first, 1 last): more pairs further
// on and, by thirds, levels that need no lookahead, levels that need the region rules, and
// levels that need lookahead.
Aim aimAt(int size, double place, uint64_t stream) {
    Aim aim;
    const int range = mostPairs(size) - fewestPairs(size) + 1;
    aim.pairs = fewestPairs(size) + std::min(range - 1, static_cast<int>(place * range));
    const bool harder = size >= kAimHarderFromSize || stream % 2 == 1;
    if (place < 1.0 / 3) {
        aim.mostAssumptions = 0;
    } else if (place < 2.0 / 3) {
        aim.mostAssumptions = 100;
        aim.leastTier = harder ? 2 : 1;
    } else {
        aim.mostAssumptions = 600;
        aim.leastTier = !harder ? 1 : size >= kAimHarderFromSize ? 3 : 2;
    }
    return aim;
}

struct PoolEntry {
    Candidate candidate;
    std::string line;
};

// The most candidates no two of which are alike, nor like a level to avoid, nor the same level
// turned or recoloured: small boards have room for few, so this matters. Greedily, the
// candidate alike to the fewest others first (ties: the earlier stream).
std::vector<PoolEntry> unlikeLevels(const std::vector<std::optional<Candidate>>& pool,
                                    const std::vector<Level>& avoid) {
    std::vector<LevelShape> avoided;
    for (const Level& level : avoid) {
        avoided.emplace_back(level);
    }
    std::unordered_set<std::string> keys;
    std::vector<const Candidate*> candidates;
    std::vector<LevelShape> shapes;
    for (const std::optional<Candidate>& candidate : pool) {
        if (!candidate || !keys.insert(canonicalKey(candidate->level)).second) {
            continue;
        }
        LevelShape shape(candidate->level);
        bool alike = false;
        for (size_t i = 0; i < avoided.size() && !alike; ++i) {
            alike = !shape.alikeTo(avoided[i]).empty();
        }
        if (!alike) {
            candidates.push_back(&*candidate);
            shapes.push_back(shape);
        }
    }
    const int n = static_cast<int>(candidates.size());
    std::vector<std::vector<int>> alikeTo(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            if (!shapes[i].alikeTo(shapes[j]).empty()) {
                alikeTo[i].push_back(j);
                alikeTo[j].push_back(i);
            }
        }
    }
    std::vector<int> conflicts(n);
    for (int i = 0; i < n; ++i) {
        conflicts[i] = static_cast<int>(alikeTo[i].size());
    }
    // Candidates by conflicts left, then stream; taking one drops those alike to it.
    std::set<std::pair<int, int>> open;
    for (int i = 0; i < n; ++i) {
        open.emplace(conflicts[i], i);
    }
    std::vector<char> gone(n, 0);
    std::vector<int> chosen;
    while (!open.empty()) {
        const int i = open.begin()->second;
        open.erase(open.begin());
        gone[i] = 1;
        chosen.push_back(i);
        for (int j : alikeTo[i]) {
            if (gone[j]) {
                continue;
            }
            gone[j] = 1;
            open.erase({conflicts[j], j});
            for (int k : alikeTo[j]) {
                if (!gone[k]) {
                    open.erase({conflicts[k], k});
                    open.emplace(--conflicts[k], k);
                }
            }
        }
    }
    std::sort(chosen.begin(), chosen.end());
    std::vector<PoolEntry> kept;
    for (int i : chosen) {
        kept.push_back({*candidates[i], candidates[i]->level.toLine()});
    }
    return kept;
}

// The pairs of each segment of a pack: the range split evenly, fewest pairs first.
int pairsOfSegment(int size, int segment) {
    return fewestPairs(size) + segment;
}
int segments(int size) {
    return mostPairs(size) - fewestPairs(size) + 1;
}

// The pack from the pool's unlike levels. Sorted by score, the pack is cut into segments, one
// per pair count, fewest first: each segment takes its levels from the candidates with its
// pairs that score above the previous segment's, the lowest first (the last segment, the
// whole rest, spread evenly). The first levels need no lookahead and, from 7x7 up, the last
// ones need it. Nothing when the pool cannot make the pack yet.
std::optional<std::vector<Level>> selectPack(const std::vector<std::optional<Candidate>>& pool,
                                             const std::vector<Level>& avoid, int count, int size) {
    std::vector<PoolEntry> kept = unlikeLevels(pool, avoid);
    std::sort(kept.begin(), kept.end(), [](const PoolEntry& a, const PoolEntry& b) {
        const Candidate& x = a.candidate;
        const Candidate& y = b.candidate;
        if (x.level.score != y.level.score) {
            return x.level.score < y.level.score;
        }
        return x.grade.pairs != y.grade.pairs ? x.grade.pairs < y.grade.pairs : a.line < b.line;
    });
    const int n = static_cast<int>(kept.size());
    const int parts = segments(size);
    // Packs shorter than a shipped one (tests, estimates) keep the goals where they fit.
    const int easy = std::min(PackGoals::kEasyFirst, count);
    // Each pair count gets its share of the pack by how many unlike levels it has: small boards
    // have room for few unlike levels with few pairs.
    std::vector<long> upTo(parts + 1, 0);
    for (const PoolEntry& entry : kept) {
        const int segment = entry.candidate.grade.pairs - pairsOfSegment(size, 0);
        if (segment >= 0 && segment < parts) {
            ++upTo[segment + 1];
        }
    }
    for (int segment = 0; segment < parts; ++segment) {
        upTo[segment + 1] += upTo[segment];
    }
    if (upTo[parts] == 0) {
        return std::nullopt;
    }
    std::vector<int> chosen;
    int from = 0;  // candidates before this one belong to earlier segments
    for (int segment = 0; segment < parts; ++segment) {
        const int wanted = static_cast<int>(count * upTo[segment + 1] / upTo[parts] -
                                            count * upTo[segment] / upTo[parts]);
        const int pairs = pairsOfSegment(size, segment);
        std::vector<int> mine;
        if (wanted == 0) {
            continue;
        }
        if (segment + 1 < parts) {
            for (; from < n && static_cast<int>(mine.size()) < wanted; ++from) {
                const Candidate& c = kept[from].candidate;
                const bool opening = static_cast<int>(chosen.size() + mine.size()) < easy;
                if (c.grade.pairs == pairs &&
                    (!opening || c.grade.with.tier <= PackGoals::kEasiestTier)) {
                    mine.push_back(from);
                }
            }
            if (static_cast<int>(mine.size()) < wanted) {
                return std::nullopt;
            }
        } else {
            // The last segment: its hardest levels that need lookahead close the pack, the
            // rest spread evenly below them.
            const int hard =
                size >= PackGoals::kHardFromSize ? std::min(PackGoals::kHardLast, wanted) : 0;
            std::vector<int> below;
            std::vector<int> close;
            for (int i = n - 1; i >= from; --i) {
                const Candidate& c = kept[i].candidate;
                if (c.grade.pairs != pairs) {
                    continue;
                }
                if (static_cast<int>(close.size()) < hard && c.grade.with.tier == 3) {
                    close.push_back(i);
                } else if (static_cast<int>(close.size()) == hard) {
                    below.push_back(i);
                }
            }
            const int spread = wanted - hard;
            if (static_cast<int>(close.size()) < hard || static_cast<int>(below.size()) < spread) {
                return std::nullopt;
            }
            std::reverse(below.begin(), below.end());
            for (int i = 0; i < spread; ++i) {
                long at = spread > 1 ? static_cast<long>(i) *
                                           (static_cast<long>(below.size()) - 1) / (spread - 1)
                                     : 0;
                mine.push_back(below[static_cast<size_t>(at)]);
            }
            mine.insert(mine.end(), close.rbegin(), close.rend());
        }
        chosen.insert(chosen.end(), mine.begin(), mine.end());
    }
    std::vector<Level> levels;
    for (int i : chosen) {
        // The last segment may open the pack too, when it is the only one.
        if (static_cast<int>(levels.size()) < easy &&
            kept[i].candidate.grade.with.tier > PackGoals::kEasiestTier) {
            return std::nullopt;
        }
        levels.push_back(kept[i].candidate.level);
    }
    return levels;
}

}  // namespace

std::vector<Level> generateLevels(const GenerateOptions& options) {
    const int size = options.grid + LevelCheck::kMinSize;
    const bool bridges = options.mode == 1;
    // Stream s aims at its place in a pack; streams beyond the first `count` go round again.
    auto makeStream = [&](size_t stream) -> std::optional<Candidate> {
        Rng rng = Rng::forStream(options.seed, stream);
        const double place = (static_cast<double>(stream % options.count) + 0.5) / options.count;
        const Aim aim = aimAt(size, place, stream);
        int64_t effort = kEffortPerStream;
        for (int walk = 0; walk < kWalksPerStream && effort > 0; ++walk) {
            if (std::optional<Candidate> candidate =
                    makeCandidate(size, bridges, aim, rng, effort)) {
                return candidate;
            }
        }
        return std::nullopt;
    };
    // The pool grows by whole batches until a pack can be made from it, so the pack depends
    // only on the seed, never on the number of threads.
    std::vector<std::optional<Candidate>> pool;
    // Small boards have room for few levels unlike each other, so their pools grow large.
    size_t wanted = static_cast<size_t>(options.count) * 3 / 2;
    const size_t mostStreams = static_cast<size_t>(options.count) * 100;
    std::atomic<int> done{0};
    for (;;) {
        const size_t from = pool.size();
        pool.resize(wanted);
        forEachIndex(wanted - from, options.threads, [&](size_t i) {
            pool[from + i] = makeStream(from + i);
            if (options.progress) {
                options.progress(++done, static_cast<int>(wanted));
            }
        });
        if (std::optional<std::vector<Level>> levels =
                selectPack(pool, options.avoid, options.count, size)) {
            return *levels;
        }
        if (wanted >= mostStreams) {
            return {};
        }
        wanted = std::min(mostStreams, wanted * 3 / 2);
    }
}

}  // namespace levelgen
