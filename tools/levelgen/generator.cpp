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
// On the small boards, whose packs take what the supply allows, most streams that fail would
// fail anyway: a quarter of the effort, and a bound on the streams.
constexpr int64_t kEffortPerSmallStream = 500000;
constexpr int kMostSmallStreamsPerLevel = 100;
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
    const int excess = walkExcess(level, aim.underCaps);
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
    std::optional<PathCover> cover = aim.symmetric ? PathCover::startSymmetric(size, bridges, rng)
                                                   : PathCover::start(size, bridges, rng);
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
    // Dots on the border beyond the limit: free while pairs are still being joined (each join
    // moves dots, so a bound held from the start would stop the walk), never growing after.
    int border = borderDotExcess(cover->level());
    for (int tries = 0; tries < maxSteps && effort > 0; ++tries) {
        if (steps >= minSteps && distance.zero() && cover->finished(aim.pairs) && border == 0) {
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
        const int trialBorder = borderDotExcess(trial.level());
        if (cover->pairs() <= aim.pairs && trialBorder > border) {
            continue;
        }
        std::optional<Distance> next = distanceOf(trial.level(), aim, effort, &distance);
        if (next && next->within(distance)) {
            cover = trial;
            border = trialBorder;
            distance = *next;
            ++steps;
        }
    }
    if (!distance.zero() || !cover->finished(aim.pairs) || border > 0) {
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

// The smallest board has room for hardly any unlike levels that need more than the local
// moves, so there walks take what comes.
constexpr int kAimHarderFromSize = PackGoals::kSlopeFromSize;

// The aim of a stream's walk for its place in the pack (0 first, 1 last): more pairs further
// on; levels that need forced moves only for the pack's opening share of them, then levels that
// need the region rules, and last levels that need lookahead. Every other walk stays under
// the variety limits.
Aim aimAt(int size, double place, uint64_t stream) {
    Aim aim;
    const int range = mostPairs(size) - fewestPairs(size) + 1;
    aim.pairs = fewestPairs(size) + std::min(range - 1, static_cast<int>(place * range));
    // Walks under the limits hardly ever end where the limits do not count.
    aim.underCaps = size >= PackGoals::kAtLimitsFromSize && stream % 2 == 1;
    // A quarter of the walks from the size where packs need symmetric layouts: they are slow
    // and make few unlike levels, but a tenth of a pack is enough.
    aim.symmetric = size >= PackGoals::kSymmetricFromSize && stream % 4 == 0;
    if (size < kAimHarderFromSize) {
        aim.mostAssumptions = place < 1.0 / 3 ? 0 : place < 2.0 / 3 ? 100 : 600;
        return aim;
    }
    const double forced = PackGoals::forcedLevels(size, 1000) / 1000.0;
    if (forced > 0 && place < forced + 0.05) {
        aim.mostAssumptions = 0;
    } else if (size < PackGoals::kMiddleBandFromSize) {
        // Too few levels there need the region rules alone to aim at them.
        aim.mostAssumptions = 600;
        aim.leastTier = 2;
    } else if (place < 0.7) {
        // Walks kept within the region rules alone hardly ever end with few enough dots on the
        // border; walks allowed a little lookahead make the middle band's levels too, about
        // one in five.
        aim.mostAssumptions = 100;
        aim.leastTier = 2;
    } else {
        aim.mostAssumptions = 600;
        aim.leastTier = 3;
    }
    return aim;
}

struct PoolEntry {
    Candidate candidate;
    std::string line;
    LevelLooks looks;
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
        kept.push_back(
            {*candidates[i], candidates[i]->level.toLine(), looksOf(candidates[i]->level)});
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

// The pool's unlike levels, by score.
std::vector<PoolEntry> rankedLevels(const std::vector<std::optional<Candidate>>& pool,
                                    const std::vector<Level>& avoid) {
    std::vector<PoolEntry> kept = unlikeLevels(pool, avoid);
    std::sort(kept.begin(), kept.end(), [](const PoolEntry& a, const PoolEntry& b) {
        const Candidate& x = a.candidate;
        const Candidate& y = b.candidate;
        if (x.level.score != y.level.score) {
            return x.level.score < y.level.score;
        }
        return x.grade.pairs != y.grade.pairs ? x.grade.pairs < y.grade.pairs : a.line < b.line;
    });
    return kept;
}

// A pack of `count` levels picked in order, each checked against the goals as it is taken.
class PackPicker {
public:
    PackPicker(int count, int size)
        : count_(count),
          size_(size),
          easy_(std::min(PackGoals::kEasyFirst, count)),
          forced_(PackGoals::forcedLevels(size, count)),
          leastForced_(PackGoals::leastForcedLevels(size, count)) {}

    int taken() const { return static_cast<int>(chosen_.size()); }

    // Whether the level may come next.
    bool fits(const PoolEntry& entry) const {
        const int tier = entry.candidate.grade.with.tier;
        const int at = taken();
        if (at < easy_ && tier > PackGoals::kEasiestTier) {
            return false;
        }
        // Levels that need forced moves only open the pack, as many as its share allows.
        if (forced_ >= 0 && tier == 1 && (at >= forced_ || lastTier_ > 1)) {
            return false;
        }
        if (forced_ >= 0 && at > 0 && tier < lastTier_ - 1) {
            return false;
        }
        const LevelLooks& looks = entry.looks;
        // Levels of the middle band are rarer than those that need lookahead: when the pack
        // falls more than a few levels behind on them, it waits for the next one.
        if (size_ >= PackGoals::kMiddleBandFromSize && tier == 3 &&
            behind(tierTwo_, PackGoals::kLeastTierTwoPercent, at)) {
            return false;
        }
        if (size_ < PackGoals::kAtLimitsFromSize) {
            return true;
        }
        const int half = count_ / 2;
        return !(looks.atStraightCap && atStraight_ >= half) &&
               !(looks.atBorderCap && atBorder_ >= half) && !(looks.atBoardCap && atBoard_ >= half);
    }

    void take(const PoolEntry& entry) {
        chosen_.push_back(&entry);
        lastTier_ = entry.candidate.grade.with.tier;
        tierTwo_ += lastTier_ == 2;
        atStraight_ += entry.looks.atStraightCap;
        atBorder_ += entry.looks.atBorderCap;
        atBoard_ += entry.looks.atBoardCap;
    }

    // The levels taken, as the climb sees them.
    std::vector<ClimbStep> climb() const {
        std::vector<ClimbStep> steps;
        for (const PoolEntry* entry : chosen_) {
            const Candidate& c = entry->candidate;
            steps.push_back({static_cast<int>(steps.size()), size_, c.grade.pairs, c.level.score,
                             c.grade.with.tier, c.grade.without.solved(), entry->looks});
        }
        return steps;
    }

    // The pack, when it meets every goal.
    std::optional<std::vector<Level>> pack() const {
        const std::vector<ClimbStep> climb = this->climb();
        std::vector<Level> levels;
        for (const PoolEntry* entry : chosen_) {
            levels.push_back(entry->candidate.level);
        }
        const int forced = static_cast<int>(std::count_if(
            climb.begin(), climb.end(), [](const ClimbStep& step) { return step.tier == 1; }));
        if (taken() != count_ || forced < leastForced_ || !climbFaults(climb, count_).empty() ||
            !shareFaults(climb).empty()) {
            return std::nullopt;
        }
        return levels;
    }

private:
    int count_;
    int size_;
    int easy_;
    int forced_;
    int leastForced_;
    // Whether `have` levels at position `at` are too few on the way to a share a little above
    // `goalPercent` of the pack.
    bool behind(int have, int goalPercent, int at) const {
        constexpr int kLag = 3;
        return 100 * (have + kLag) < (goalPercent + 2) * at;
    }

    int lastTier_ = 0;
    int tierTwo_ = 0;
    int atStraight_ = 0;
    int atBorder_ = 0;
    int atBoard_ = 0;
    std::vector<const PoolEntry*> chosen_;
};

// The pack from the pool's unlike levels, by score. The pack is cut into segments, one per
// pair count, fewest first: each segment takes its levels from the candidates with its pairs
// that score above the previous segment's, the lowest that fit first (the last segment, the
// whole rest, spread evenly, its hardest levels that need lookahead closing the pack).
// Nothing when the pool cannot make the pack yet.
std::optional<std::vector<Level>> selectPack(const std::vector<PoolEntry>& kept, int count,
                                             int size) {
    const int n = static_cast<int>(kept.size());
    const int parts = segments(size);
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
    if (upTo[parts] == 0 || n < count) {
        return std::nullopt;
    }
    PackPicker picker(count, size);
    int from = 0;  // candidates before this one belong to earlier segments
    for (int segment = 0; segment < parts; ++segment) {
        const int wanted = static_cast<int>(count * upTo[segment + 1] / upTo[parts] -
                                            count * upTo[segment] / upTo[parts]);
        const int pairs = pairsOfSegment(size, segment);
        if (wanted == 0) {
            continue;
        }
        if (segment + 1 < parts) {
            int mine = 0;
            for (; from < n && mine < wanted; ++from) {
                if (kept[from].candidate.grade.pairs == pairs && picker.fits(kept[from])) {
                    picker.take(kept[from]);
                    ++mine;
                }
            }
            if (mine < wanted) {
                return std::nullopt;
            }
            continue;
        }
        // The last segment: its hardest levels that need lookahead close the pack, the rest
        // spread evenly below them.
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
        long next = 0;  // the first of `below` not passed yet
        for (int i = 0; i < spread; ++i) {
            const long left = spread - i;
            long at = spread > 1 ? static_cast<long>(i) * (static_cast<long>(below.size()) - 1) /
                                       (spread - 1)
                                 : 0;
            at = std::max(at, next);
            // Leave enough candidates for the levels still to come.
            while (at < static_cast<long>(below.size()) &&
                   static_cast<long>(below.size()) - at >= left &&
                   !picker.fits(kept[below[static_cast<size_t>(at)]])) {
                ++at;
            }
            if (at >= static_cast<long>(below.size()) ||
                static_cast<long>(below.size()) - at < left) {
                return std::nullopt;
            }
            picker.take(kept[below[static_cast<size_t>(at)]]);
            next = at + 1;
        }
        for (auto i = close.rbegin(); i != close.rend(); ++i) {
            picker.take(kept[*i]);
        }
    }
    return picker.pack();
}

// What a chain of levels is charged for: levels at a variety limit and dots on the border
// cost, levels of the middle band and symmetric layouts earn. Raised for whatever share the
// last chain missed.
struct ChainWeights {
    long atLimit = 100;
    long borderDot = 1;
    long tierTwo = 0;
    long symmetric = 0;
};

// A climb of `count` levels found exactly rather than segment by segment: a chain by pairs and
// score (neither falls) whose tiers keep the pack's rules, the cheapest by `weights`.
std::optional<std::vector<const PoolEntry*>> cheapestClimb(
    const std::vector<const PoolEntry*>& order, int count, int size, const ChainWeights& weights) {
    const int n = static_cast<int>(order.size());
    const int forced = PackGoals::forcedLevels(size, count);
    const int leastForced = PackGoals::leastForcedLevels(size, count);
    auto tierOf = [&](int i) { return order[static_cast<size_t>(i)]->candidate.grade.with.tier; };
    auto scoreOf = [&](int i) { return order[static_cast<size_t>(i)]->candidate.level.score; };
    // Whether level i may stand at `place` (0 first).
    auto mayStand = [&](int i, int place) {
        const int tier = tierOf(i);
        if (place < PackGoals::kEasyFirst && tier > PackGoals::kEasiestTier) {
            return false;
        }
        if (size >= PackGoals::kHardFromSize && place >= count - PackGoals::kHardLast && tier < 3) {
            return false;
        }
        if (place == 0 && size >= PackGoals::kOpenAtTwoFromSize && tier != 2) {
            return false;
        }
        if (place < leastForced && tier != 1) {
            return false;
        }
        return forced < 0 || tier != 1 || place < forced;
    };
    // Whether level i may come right after level j.
    auto mayFollow = [&](int j, int i) {
        if (scoreOf(j) > scoreOf(i)) {
            return false;
        }
        if (forced < 0) {
            return true;
        }
        return tierOf(i) >= tierOf(j) - 1 && (tierOf(i) != 1 || tierOf(j) == 1);
    };
    auto costOf = [&](int i) {
        const LevelLooks& looks = order[static_cast<size_t>(i)]->looks;
        return weights.atLimit * (looks.atStraightCap + looks.atBorderCap + looks.atBoardCap) +
               weights.borderDot * looks.borderDots - weights.tierTwo * (tierOf(i) == 2) -
               weights.symmetric * looks.symmetricDots;
    };
    // before[len - 1][i]: the level before i in the cheapest chain of len levels ending at i
    // (-1: i opens it), when `reached`; cost: that chain's.
    std::vector<std::vector<long>> cost(static_cast<size_t>(count), std::vector<long>(n, 0));
    std::vector<std::vector<int>> before(static_cast<size_t>(count), std::vector<int>(n, -1));
    std::vector<std::vector<char>> reached(static_cast<size_t>(count), std::vector<char>(n, 0));
    for (int i = 0; i < n; ++i) {
        if (mayStand(i, 0)) {
            reached[0][static_cast<size_t>(i)] = 1;
            cost[0][static_cast<size_t>(i)] = costOf(i);
        }
    }
    for (int len = 1; len < count; ++len) {
        const size_t at = static_cast<size_t>(len);
        for (int i = 0; i < n; ++i) {
            if (!mayStand(i, len)) {
                continue;
            }
            const size_t k = static_cast<size_t>(i);
            for (int j = 0; j < i; ++j) {
                const size_t from = static_cast<size_t>(j);
                const long through = cost[at - 1][from] + costOf(i);
                if (reached[at - 1][from] && (!reached[at][k] || through < cost[at][k]) &&
                    mayFollow(j, i)) {
                    reached[at][k] = 1;
                    cost[at][k] = through;
                    before[at][k] = j;
                }
            }
        }
    }
    const size_t lastPlace = static_cast<size_t>(count - 1);
    int last = -1;
    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (reached[lastPlace][k] &&
            (last < 0 || cost[lastPlace][k] <= cost[lastPlace][static_cast<size_t>(last)])) {
            last = i;
        }
    }
    if (last < 0) {
        return std::nullopt;
    }
    std::vector<const PoolEntry*> chain;
    for (int len = count, i = last; len > 0; --len) {
        chain.push_back(order[static_cast<size_t>(i)]);
        i = before[static_cast<size_t>(len - 1)][static_cast<size_t>(i)];
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// The pack as the cheapest climb of `count` levels that meets every goal: the weights are
// raised, a few times, for each share the chain before missed.
std::optional<std::vector<Level>> selectCheapestClimb(const std::vector<PoolEntry>& kept, int count,
                                                      int size) {
    if (count <= 0 || static_cast<int>(kept.size()) < count) {
        return std::nullopt;
    }
    std::vector<const PoolEntry*> order;
    for (const PoolEntry& entry : kept) {
        order.push_back(&entry);
    }
    std::stable_sort(order.begin(), order.end(), [](const PoolEntry* a, const PoolEntry* b) {
        const Candidate& x = a->candidate;
        const Candidate& y = b->candidate;
        if (x.grade.pairs != y.grade.pairs) {
            return x.grade.pairs < y.grade.pairs;
        }
        return x.level.score < y.level.score;
    });
    ChainWeights weights;
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        const std::optional<std::vector<const PoolEntry*>> chain =
            cheapestClimb(order, count, size, weights);
        if (!chain) {
            return std::nullopt;
        }
        PackPicker picker(count, size);
        for (const PoolEntry* entry : *chain) {
            picker.take(*entry);
        }
        if (std::optional<std::vector<Level>> levels = picker.pack()) {
            return levels;
        }
        const PackShares shares = sharesOf(picker.climb());
        if (size >= PackGoals::kMiddleBandFromSize &&
            100 * shares.tierTwo < (PackGoals::kLeastTierTwoPercent + 1) * count) {
            weights.tierTwo += 60;
        }
        if (size >= PackGoals::kSymmetricFromSize &&
            100 * shares.symmetric < (PackGoals::kLeastSymmetricPercent + 1) * count) {
            weights.symmetric += 60;
        }
        if (2 * shares.mostAtALimit() > count) {
            weights.atLimit *= 2;
        }
        if (shares.borderDots > mostBorderDots(size, shares.dots)) {
            weights.borderDot *= 2;
        }
    }
    return std::nullopt;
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
        int64_t effort = size < PackGoals::kFullFromSize ? kEffortPerSmallStream : kEffortPerStream;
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
    // Below this size a pack holds what the supply allows: once half as many streams again add
    // hardly any unlike level, the largest pack that meets the goals is taken.
    const bool bySupply = size < PackGoals::kFullFromSize;
    const size_t mostStreams =
        static_cast<size_t>(options.count) * (bySupply ? kMostSmallStreamsPerLevel : 100);
    const int step = options.mode == 0 ? 10 : 1;
    size_t lastKept = 0;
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
        const std::vector<PoolEntry> kept = rankedLevels(pool, options.avoid);
        if (options.batch) {
            std::array<int, 3> tiers{};
            for (const PoolEntry& entry : kept) {
                const int tier = entry.candidate.grade.with.tier;
                if (tier >= 1 && tier <= 3) {
                    ++tiers[static_cast<size_t>(tier - 1)];
                }
            }
            options.batch(static_cast<int>(wanted), tiers);
        }
        if (std::optional<std::vector<Level>> levels = selectPack(kept, options.count, size)) {
            return *levels;
        }
        // Where levels by pair count leave no pack, a climb across them may.
        if (std::optional<std::vector<Level>> levels =
                selectCheapestClimb(kept, options.count, size)) {
            return *levels;
        }
        const bool exhausted = wanted >= mostStreams;
        if (bySupply && (exhausted || 100 * kept.size() < 103 * lastKept)) {
            // Below the least a shipped pack may hold only when the streams are used up: the
            // verifier names such a pack.
            const int least = exhausted ? step : PackGoals::leastLevels(size);
            int count = std::min(options.count, static_cast<int>(kept.size()));
            count -= count % step;
            for (; count >= least; count -= step) {
                if (std::optional<std::vector<Level>> levels =
                        selectCheapestClimb(kept, count, size)) {
                    return *levels;
                }
            }
        }
        if (exhausted) {
            return {};
        }
        lastKept = kept.size();
        wanted = std::min(mostStreams, wanted * 3 / 2);
    }
}

}  // namespace levelgen
