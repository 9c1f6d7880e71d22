/*
 * Grades a level twice, with and without the uniqueness argument, and turns such grades into text.
 * LevelGrade::of produces the pair of reports that the other functions read; gradeLine prints one
 * level, while gradeTable folds a whole pack into one Markdown row. Nothing is shared between
 * calls, so the order of levels in a pack matters just for the columns about its first and last
 * levels.
 */
#include "levelgen/grade_table.h"

#include <algorithm>
#include <filesystem>

#include "levelgen/verifier.h"

namespace levelgen {

// One options object serves both runs and differs in the uniqueness switch alone, so any gap
// between the two reports comes from that argument.
LevelGrade LevelGrade::of(const Level& level) {
    LevelGrade grade;
    grade.pairs = static_cast<int>(level.paths.size());
    GradeOptions options;
    grade.with = gradeLevel(level, options);
    options.uniqueness = false;
    grade.without = gradeLevel(level, options);
    return grade;
}

// The run with uniqueness is looked at first; when both runs disagree with the solution, its
// message hides the other one.
std::string LevelGrade::disagreement() const {
    if (!with.disagreement.empty()) {
        return "the grader's " + with.disagreement + ": a fault in that rule";
    }
    return without.disagreement.empty() ? ""
                                        : "the grader's " + without.disagreement +
                                              " (without the 2x2 rule): a fault in that rule";
}

namespace {

// Tier 0 is the grader's mark for a level it left unsolved, hence harder than tier 3 rather than
// easier than tier 1.
std::string tierText(int tier) {
    return tier > 0 ? "tier " + std::to_string(tier) : "beyond tier 3";
}

}  // namespace

// Score, steps and assumptions come from the run with uniqueness; the other run adds just its
// tier.
std::string gradeLine(const LevelGrade& grade) {
    const GradeReport& r = grade.with;
    return std::to_string(grade.pairs) + " pairs, " + tierText(r.tier) + " (" +
           tierText(grade.without.tier) + " without the 2x2 rule), score " +
           std::to_string(r.score) + " (steps by tier " + std::to_string(r.work(1)) + "/" +
           std::to_string(r.work(2)) + "/" + std::to_string(r.work(3)) + ", " +
           std::to_string(r.tried) + " assumptions tried)";
}

std::string packTitle(const std::string& path, int size) {
    int mode = modeOfPack(path);
    std::string name = mode == 0   ? "Classic"
                       : mode == 1 ? "Bridge"
                                   : std::filesystem::path(path).filename().string();
    return name + " " + std::to_string(size) + "x" + std::to_string(size);
}

std::string gradeTable(const std::vector<PackGrades>& packs) {
    std::string table =
        "| Pack | Levels | Pairs | Tier 1 | Tier 2 | Tier 3 | Beyond | Tier <= 3 without 2x2 | "
        "First 10 | Last 10 | Score | Dots on the border | Symmetric |\n"
        "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const PackGrades& pack : packs) {
        const std::vector<LevelGrade>& levels = pack.levels;
        const size_t n = levels.size();
        // Indexed by tier, with unsolved levels in slot 0, which is printed last under "Beyond".
        int tiers[4] = {0, 0, 0, 0};
        int without = 0;
        int minPairs = n ? levels[0].pairs : 0;
        int maxPairs = minPairs;
        for (const LevelGrade& level : levels) {
            ++tiers[level.with.tier];
            without += level.without.solved();
            minPairs = std::min(minPairs, level.pairs);
            maxPairs = std::max(maxPairs, level.pairs);
        }
        // The hardest of the first ten, the easiest of the last ten.
        auto tierRange = [&](size_t from, size_t to) {
            int lo = 4;
            int hi = 0;
            for (size_t i = from; i < to; ++i) {
                // Unsolved levels move from 0 to 4 so that they sort as hardest: tiers 2, 0 and 1
                // give lo 1 and hi 4, shown as "tiers 1-beyond".
                int tier = levels[i].with.tier > 0 ? levels[i].with.tier : 4;
                lo = std::min(lo, tier);
                hi = std::max(hi, tier);
            }
            auto name = [](int tier) {
                return tier == 4 ? std::string("beyond") : std::to_string(tier);
            };
            return lo == hi ? "tier " + name(lo) : "tiers " + name(lo) + "-" + name(hi);
        };
        // Capped at n so that n - ten cannot wrap below zero. With 12 levels the two ranges are
        // 0-9 and 2-11 and overlap.
        const size_t ten = std::min<size_t>(10, n);
        // Scores of the first and last level, not the lowest and highest.
        std::string score = n ? std::to_string(levels.front().with.score) + " to " +
                                    std::to_string(levels.back().with.score)
                              : "-";
        char percent[16];
        std::snprintf(percent, sizeof percent, "%.0f%%", n ? 100.0 * without / n : 0.0);
        // Dots on the border against the border's share of the cells, and symmetric layouts.
        int dots = 0;
        int borderDots = 0;
        int symmetric = 0;
        // A pack without looks leaves the sums at 0, and the guard on dots below avoids dividing
        // by them.
        for (const LevelLooks& looks : pack.looks) {
            dots += looks.dots;
            borderDots += looks.borderDots;
            symmetric += looks.symmetricDots;
        }
        const int cells = pack.size * pack.size;
        char border[48];
        // The border of a 5x5 board has 4 * 4 = 16 of 25 cells, so 64% is what evenly spread dots
        // would give.
        std::snprintf(border, sizeof border, "%.0f%% (border %.0f%%)",
                      dots ? 100.0 * borderDots / dots : 0.0,
                      cells ? 100.0 * 4 * (pack.size - 1) / cells : 0.0);
        // The cells must follow the column order of the header above.
        table += "| " + packTitle(pack.path, pack.size) + " | " + std::to_string(n) + " | " +
                 std::to_string(minPairs) + "-" + std::to_string(maxPairs) + " | " +
                 std::to_string(tiers[1]) + " | " + std::to_string(tiers[2]) + " | " +
                 std::to_string(tiers[3]) + " | " + std::to_string(tiers[0]) + " | " +
                 std::to_string(without) + " (" + percent + ") | " + tierRange(0, ten) + " | " +
                 tierRange(n - ten, n) + " | " + score + " | " + border + " | " +
                 std::to_string(symmetric) + " |\n";
    }
    return table;
}

}  // namespace levelgen
