/*
 * Checks packs of levels in three stages and gathers every failure as text. verifyPacks flattens
 * all readable packs into one task list and runs checkLevel on the tasks in parallel, each writing
 * its own slot, so results[t] belongs to tasks[t] throughout. It then goes through the results in
 * pack order for checkPack, and finally compares levels across packs with checkAlike and
 * checkRise. A level's shape is set only once it has passed all its own checks, and the later
 * stages use that to leave failed levels out.
 */
#include "levelgen/verifier.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <numeric>
#include <optional>

#include "level/level_check.h"
#include "levelgen/canonical.h"
#include "levelgen/grade_table.h"
#include "levelgen/level.h"
#include "levelgen/pack_file.h"
#include "levelgen/pack_goals.h"
#include "levelgen/parallel.h"
#include "levelgen/puzzle_solver.h"
#include "levelgen/rules.h"
#include "levelgen/variety.h"

namespace levelgen {

namespace {

// The pack number indexes both the packs and their modes; index is the zero-based line in the
// pack, which is also the level number in messages.
struct LevelTask {
    size_t pack;
    int index;
};

// Filled as far as the checks got: a level that fails keeps the defaults of the later fields, and
// either failure is non-empty or shape is set.
struct LevelResult {
    std::string failure;
    int pairs = 0;
    int size = 0;
    LevelGrade grade;
    double proofSeconds = 0;
    std::string key;
    // Optional because a shape can only be built from a level, and so that its absence marks a
    // failed one.
    std::optional<LevelShape> shape;
    LevelLooks looks;
};

// Everything about one level that needs no other level.
LevelResult checkLevel(const std::string& line, int mode, int grid) {
    // Stops at the first failure, so a level reports one reason at most. A mode or grid of -1
    // skips the checks that depend on it.
    LevelResult result;
    LevelRecord record = LoadLevelData::parseLevel(line);
    std::string damage = LevelCheck::damage(record);
    // Comes before the record is turned into a level and its header is read, so damaged lines go
    // no further.
    if (!damage.empty()) {
        result.failure = damage;
        return result;
    }
    Level level = Level::fromRecord(record);
    result.size = level.size;
    result.pairs = static_cast<int>(level.paths.size());
    const std::vector<std::string>& header = record.at(0);
    // From here each check runs only while fault is empty, which keeps the first reason and lets
    // later checks rely on earlier ones.
    std::string fault = checkSolution(level);
    if (fault.empty()) {
        fault = checkQuality(level);
    }
    if (fault.empty() && grid >= 0 && level.size != grid + LevelCheck::kMinSize) {
        fault = "board size " + std::to_string(level.size) + " in the pack of grid " +
                std::to_string(grid);
    }
    // Has to precede the next check, which reads header[3].
    if (fault.empty() && (header.size() < 4 || header.size() > 5)) {
        fault = "header has " + std::to_string(header.size()) + " items, not 4 or 5";
    }
    if (fault.empty() && (LoadLevelData::toInt(header[1]) != result.pairs ||
                          LoadLevelData::toInt(header[3]) != level.cells())) {
        fault = "header items 1 and 3 are not the pair count and N*N";
    }
    // Four items are the form without bridges; a fifth is allowed only outside mode 0.
    if (fault.empty() && mode == 0 && header.size() != 4) {
        fault = "a classic level with bridges";
    }
    if (fault.empty() && mode == 1 && level.bridges.empty()) {
        fault = "a bridge level without bridges";
    }
    if (!fault.empty()) {
        result.failure = fault;
        return result;
    }
    // A steady clock, so a change of the system time cannot distort the measured proof.
    auto start = std::chrono::steady_clock::now();
    SolveReport proof = PuzzleSolver::proveUnique(level);
    result.proofSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (proof.verdict != Verdict::Unique) {
        result.failure =
            std::string("the puzzle is ") + verdictName(proof.verdict) +
            (proof.solutions.size() > 1 ? " (another solution: " + proof.solutions[1].toLine() + ")"
                                        : "");
        return result;
    }
    std::string looks = checkBridgesNeeded(level);
    // Variety is looked at only when the bridges raised no complaint.
    looks = looks.empty() ? checkVariety(level) : looks;
    if (!looks.empty()) {
        result.failure = looks;
        return result;
    }
    // Graded last: the grader relies on the solution following the rules.
    result.grade = LevelGrade::of(level);
    if (!result.grade.disagreement().empty()) {
        result.failure = result.grade.disagreement();
        return result;
    }
    if (!result.grade.with.solved()) {
        result.failure = "a person cannot reason it out: the grader is stuck after tier 3";
        return result;
    }
    // The score stored in the level must equal the freshly computed one, so a change to the
    // grading makes existing packs fail here until they are scored again.
    if (level.score != result.grade.with.score) {
        result.failure = "header item 2 is " + std::to_string(level.score) +
                         ", not the grader's score " + std::to_string(result.grade.with.score);
        return result;
    }
    // Reached only by levels that passed everything; the key, shape and looks feed the comparisons
    // between levels.
    result.key = canonicalKey(level);
    result.shape.emplace(level);
    result.looks = looksOf(level);
    return result;
}

// The rules that concern a pack as a whole.
void checkPack(const PackFile& pack, int mode, bool whole, const std::vector<LevelResult>& results,
               std::vector<std::string>& failures) {
    // Unlike checkLevel, this goes on after a failure and collects them all; only an unreadable
    // pack ends it early.
    auto fail = [&](const std::string& reason) { failures.push_back(pack.path + ": " + reason); };
    if (!pack.readable) {
        fail("cannot be read");
        return;
    }
    int lines = static_cast<int>(pack.lines.size());
    if (mode == 0) {
        if (lines % 10 != 0) {
            fail(std::to_string(lines) + " levels, not a multiple of 10");
        }
        // The count taken from the raw text must agree with the number of lines read.
        if (LoadLevelData::countLevels(pack.raw, 1) != lines) {
            fail("the loading screen would count " +
                 std::to_string(LoadLevelData::countLevels(pack.raw, 1)) + " levels, not " +
                 std::to_string(lines));
        }
    }
    if (mode == 1 && LoadLevelData::countLevels(pack.raw, 2) != lines) {
        fail("the loading screen would count " +
             std::to_string(LoadLevelData::countLevels(pack.raw, 2)) + " levels, not " +
             std::to_string(lines) + " (a final line break?)");
    }
    // Only levels that passed their own checks (and so were graded) take part in the climb.
    std::vector<ClimbStep> climb;
    // The position in the pack goes along with each step, as failed levels leave gaps in the
    // climb.
    for (size_t i = 0; i < results.size(); ++i) {
        const LevelResult& r = results[i];
        if (r.shape) {
            climb.push_back({static_cast<int>(i), r.size, r.pairs, r.grade.with.score,
                             r.grade.with.tier, r.grade.without.solved(), r.looks});
        }
    }
    for (const std::string& fault : climbFaults(climb, static_cast<int>(results.size()))) {
        fail(fault);
    }
    if (whole) {
        for (const std::string& fault : shareFaults(climb)) {
            fail(fault);
        }
    }
    const int grid = gridOfPack(pack.path);
    // The expected level count depends on the board size, so a pack without a grid in its name or
    // without a known mode is skipped.
    if (whole && grid >= 0 && mode >= 0) {
        std::string fault = packSizeFault(grid + LevelCheck::kMinSize, lines);
        if (!fault.empty()) {
            fail(fault);
        }
    }
    std::map<std::string, int> seen;
    for (size_t i = 0; i < results.size(); ++i) {
        // Failed levels have no key; without this they would all pass for copies of each other.
        if (results[i].key.empty()) {
            continue;
        }
        // emplace keeps the first holder of a key, so if levels 2, 5 and 9 match, both 5 and 9 are
        // reported as level 2.
        auto [at, fresh] = seen.emplace(results[i].key, static_cast<int>(i));
        if (!fresh) {
            fail("level " + std::to_string(i) + " is level " + std::to_string(at->second) +
                 " turned, mirrored or recoloured");
        }
    }
}

// No two levels of one size, in any of the packs, share most of their solution or dots.
void checkAlike(const std::vector<PackFile>& packs, const std::vector<LevelTask>& tasks,
                const std::vector<LevelResult>& results, std::vector<std::string>& failures) {
    // Grouping by size avoids pairs that alikeTo would turn down anyway.
    std::map<int, std::vector<size_t>> bySize;
    for (size_t t = 0; t < tasks.size(); ++t) {
        if (results[t].shape) {
            bySize[results[t].size].push_back(t);
        }
    }
    auto name = [&](size_t t) {
        return packs[tasks[t].pack].path + " level " + std::to_string(tasks[t].index);
    };
    for (const auto& [size, levels] : bySize) {
        for (size_t i = 0; i < levels.size(); ++i) {
            // Stopping below i takes each pair once and no level with itself: 4 levels make 6
            // comparisons. The work grows with the square of the group.
            for (size_t j = 0; j < i; ++j) {
                std::string why = results[levels[i]].shape->alikeTo(*results[levels[j]].shape);
                if (!why.empty()) {
                    failures.push_back(name(levels[i]) + ": too like " + name(levels[j]) + " (" +
                                       why + ")");
                }
            }
        }
    }
}

// Per mode, packs of larger boards need forced moves only no more often than smaller ones.
void checkRise(const std::vector<int>& modes, const std::vector<LevelTask>& tasks,
               const std::vector<LevelResult>& results, std::vector<std::string>& failures) {
    // Ordered maps, so riseFaults gets the board sizes in ascending order, merged over all packs
    // of a mode.
    std::map<int, std::map<int, ForcedShare>> byMode;
    for (size_t t = 0; t < tasks.size(); ++t) {
        const int mode = modes[tasks[t].pack];
        if (mode < 0 || !results[t].shape) {
            continue;
        }
        ForcedShare& share = byMode[mode][results[t].size];
        // Adds 1 for a level graded tier 1, so forced cannot exceed levels.
        share.forced += results[t].grade.with.tier == 1;
        ++share.levels;
    }
    for (const auto& [mode, bySize] : byMode) {
        for (const std::string& fault : riseFaults(bySize)) {
            failures.push_back(std::string(mode == 0 ? "Classic " : "Bridge ") + fault);
        }
    }
}

}  // namespace

// Only the direct parent folder counts: "a/2/levelpack_3.txt" gives 1, while "2/a/levelpack_3.txt"
// gives -1.
int modeOfPack(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().filename().string();
    return folder == "1" ? 0 : folder == "2" ? 1 : -1;
}

int gridOfPack(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    const std::string stem = "levelpack_";
    // The length is tested first, so the digit and the ending can be read. It allows one digit
    // only: "levelpack_12.txt" gives -1.
    bool matches = name.size() == stem.size() + 5 && name.compare(0, stem.size(), stem) == 0 &&
                   name[stem.size()] >= '0' && name[stem.size()] <= '9' &&
                   name.compare(stem.size() + 1, 4, ".txt") == 0;
    return matches ? name[stem.size()] - '0' : -1;
}

VerifyReport verifyPacks(const std::vector<std::string>& paths, const VerifyOptions& options) {
    VerifyReport report;
    std::vector<PackFile> packs;
    std::vector<int> modes;
    std::vector<LevelTask> tasks;
    for (const std::string& path : paths) {
        packs.push_back(PackFile::read(path));
        modes.push_back(options.mode >= 0 ? options.mode : modeOfPack(path));
        // An unreadable pack adds no tasks but keeps its place in packs, so checkPack still
        // reports it.
        if (packs.back().readable) {
            for (size_t i = 0; i < packs.back().lines.size(); ++i) {
                tasks.push_back({packs.size() - 1, static_cast<int>(i)});
            }
        }
    }
    // Sized before the threads start, so each can fill its own element without a lock or a
    // reallocation.
    std::vector<LevelResult> results(tasks.size());
    // Longest lines (largest boards, hardest levels last in a pack) first, so that no thread is
    // left alone with a hard proof at the end.
    std::vector<size_t> order(tasks.size());
    std::iota(order.begin(), order.end(), size_t{0});
    auto lineOf = [&](size_t t) -> const std::string& {
        return packs[tasks[t].pack].lines[static_cast<size_t>(tasks[t].index)];
    };
    // Equal lengths put the later task first: lengths 50, 80, 80 are taken as 2, 1, 0.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return lineOf(a).size() != lineOf(b).size() ? lineOf(a).size() > lineOf(b).size() : a > b;
    });
    std::atomic<int> done{0};
    forEachIndex(order.size(), options.threads, [&](size_t i) {
        const size_t t = order[i];
        const LevelTask& task = tasks[t];
        const PackFile& pack = packs[task.pack];
        results[t] = checkLevel(pack.lines[static_cast<size_t>(task.index)], modes[task.pack],
                                gridOfPack(pack.path));
        // The callback runs inside the parallel body, so with several threads it must cope with
        // overlapping calls and with counts arriving out of order.
        int finished = ++done;
        if (options.progress) {
            options.progress(finished, static_cast<int>(tasks.size()));
        }
    });
    report.packs = static_cast<int>(packs.size());
    // One cursor serves all packs because tasks were added in pack order: packs of 3, 0 and 2
    // levels take tasks 0 to 2, none, and 3 to 4.
    size_t t = 0;
    for (size_t p = 0; p < packs.size(); ++p) {
        std::vector<LevelResult> ofPack;
        while (t < tasks.size() && tasks[t].pack == p) {
            const LevelResult& result = results[t];
            if (!result.failure.empty()) {
                report.failures.push_back(packs[p].path + " level " +
                                          std::to_string(tasks[t].index) + ": " + result.failure);
            } else {
                // Times are kept for passing levels only, whereas the pair and level totals
                // include failed ones.
                report.proofSeconds.emplace_back(result.size, result.proofSeconds);
            }
            report.pairs += result.pairs;
            ofPack.push_back(result);
            ++t;
        }
        report.levels += static_cast<int>(ofPack.size());
        checkPack(packs[p], modes[p], options.wholePacks, ofPack, report.failures);
    }
    // Needs the results of all packs, so it follows the loop; it also runs for slices, unlike the
    // rise across sizes.
    checkAlike(packs, tasks, results, report.failures);
    if (options.wholePacks) {
        checkRise(modes, tasks, results, report.failures);
    }
    return report;
}

}  // namespace levelgen
