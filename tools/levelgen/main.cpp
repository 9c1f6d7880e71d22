// levelgen: the one program for the level-pack format.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "level/level_check.h"
#include "level/load_level_data.h"
#include "levelgen/board_text.h"
#include "levelgen/generator.h"
#include "levelgen/grade_table.h"
#include "levelgen/pack_file.h"
#include "levelgen/parallel.h"
#include "levelgen/progress.h"
#include "levelgen/puzzle_solver.h"
#include "levelgen/rules.h"
#include "levelgen/variety.h"
#include "levelgen/verifier.h"

using namespace levelgen;

namespace {

// Status 2 marks a command line that could not be understood, apart from 1, which the commands
// return when a file cannot be used or a check fails.
constexpr int kUsageError = 2;

const char kUsage[] =
    "usage: levelgen COMMAND ...\n"
    "  generate --mode M --grid G --count C --seed S [--threads T] [--avoid PACK]\n"
    "                          levels as plain text on stdout, easiest first, none like\n"
    "                          a level of PACK\n"
    "  pack PLAIN PACK         scramble a plain text file into a pack\n"
    "  unpack PACK             a pack's plain text on stdout, one level a line\n"
    "  show PACK LEVEL         a level and its stored solution as text\n"
    "  solve PACK [LEVEL...]   solve levels from their dots alone (all when none given)\n"
    "  grade [--threads T] [--table] PACK...\n"
    "                          grade every level as a person solves it: its tier and score,\n"
    "                          then a summary table (--table: the table only); exit 1 when a\n"
    "                          rule deduces something against a stored solution\n"
    "  grade --draw LEVEL PACK the board where the grader stops, with and without the 2x2 rule\n"
    "  verify [--mode M] [--threads T] PACK...\n"
    "                          check every level and pack; exit 1 naming any failure\n";

// Returns the exit status so that a command can end with "return usage();". The text goes to
// stderr because generate and unpack put their data on stdout, which may be redirected into a
// file.
int usage() {
    std::fputs(kUsage, stderr);
    return kUsageError;
}

// Measured on the steady clock, so a change of the system time during a long run cannot distort
// the result.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// hardware_concurrency() may return 0 when the count is unknown; the max turns that into one
// thread.
int defaultThreads() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// "--name value" options before the positional arguments; false on a malformed option.
bool parseOptions(const std::vector<std::string>& args, std::map<std::string, std::string>& options,
                  std::vector<std::string>& positional) {
    // Options and positional arguments may come in any order, and a repeated option keeps its last
    // value. "--threads 4 a.pack" gives options["threads"] = "4" and one positional argument,
    // "a.pack".
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].rfind("--", 0) == 0) {
            // The one option without a value. It has to be caught before the general case, which
            // would swallow the pack path after it. The empty string only marks it as present;
            // grade() tests for it with count().
            if (args[i] == "--table") {
                options["table"] = "";
                continue;
            }
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "levelgen: %s needs a value\n", args[i].c_str());
                return false;
            }
            // The key loses its two dashes. The value is taken whatever it looks like, and the
            // extra step of i keeps it from being read again as an argument of its own.
            options[args[i].substr(2)] = args[i + 1];
            ++i;
        } else {
            positional.push_back(args[i]);
        }
    }
    return true;
}

// A whole decimal number within [lo, hi]; false otherwise.
bool parseNumber(const std::string& text, long long lo, long long hi, long long& value) {
    // Without this test an empty text would pass as 0: strtoll converts nothing and leaves end at
    // the terminator, just as after a complete number.
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    // The terminator test refuses trailing text: "12x" stops at the x. value has been overwritten
    // by now even when the result is false, so callers must not go on with it.
    return *end == '\0' && value >= lo && value <= hi;
}

// An absent optional option counts as success and leaves value alone, so the caller's starting
// value is its default. That default is not held against lo and hi, which lets verify() use -1 for
// "no mode given".
bool numberOption(const std::map<std::string, std::string>& options, const std::string& name,
                  long long lo, long long hi, long long& value, bool required) {
    auto it = options.find(name);
    if (it == options.end()) {
        if (required) {
            std::fprintf(stderr, "levelgen: --%s is required\n", name.c_str());
        }
        return !required;
    }
    if (!parseNumber(it->second, lo, hi, value)) {
        std::fprintf(stderr, "levelgen: --%s wants a number from %lld to %lld\n", name.c_str(), lo,
                     hi);
        return false;
    }
    return true;
}

// Prints the message itself, so callers only have to return their failure status.
bool readPack(const std::string& path, PackFile& pack) {
    pack = PackFile::read(path);
    if (!pack.readable) {
        std::fprintf(stderr, "levelgen: cannot read %s\n", path.c_str());
    }
    return pack.readable;
}

int generate(const std::vector<std::string>& args) {
    std::map<std::string, std::string> options;
    std::vector<std::string> positional;
    long long mode = 0, grid = 0, count = 0, seed = 0, threads = defaultThreads();
    // The chain stops at the first failure, so one specific message at most precedes the usage
    // text. parseOptions must come first, since the other tests read what it fills in. Of the
    // starting values above, only that of threads can survive the chain.
    if (!parseOptions(args, options, positional) || !positional.empty() ||
        !numberOption(options, "mode", 0, 1, mode, true) ||
        !numberOption(options, "grid", 0, 9, grid, true) ||
        !numberOption(options, "count", 1, 100000, count, true) ||
        !numberOption(options, "seed", 0, INT64_MAX, seed, true) ||
        !numberOption(options, "threads", 1, 256, threads, false)) {
        return usage();
    }
    auto start = std::chrono::steady_clock::now();
    Progress progress("generate");
    GenerateOptions generateOptions;
    generateOptions.mode = static_cast<int>(mode);
    generateOptions.grid = static_cast<int>(grid);
    generateOptions.count = static_cast<int>(count);
    generateOptions.seed = static_cast<uint64_t>(seed);
    generateOptions.threads = static_cast<int>(threads);
    // Captures the local progress by reference, so progress has to outlive every call made through
    // generateOptions.
    generateOptions.progress = [&](int done, int total) { progress.update(done, total); };
    generateOptions.batch = [](int streams, const std::array<int, 3>& tiers) {
        std::fprintf(stderr, "levelgen: %d streams, %d unlike levels (tiers 1/2/3: %d/%d/%d)\n",
                     streams, tiers[0] + tiers[1] + tiers[2], tiers[0], tiers[1], tiers[2]);
    };
    // The pack to avoid is loaded before generation starts, so a wrong path ends the run at once
    // rather than after the long part.
    if (options.count("avoid")) {
        PackFile avoided;
        if (!readPack(options["avoid"], avoided)) {
            return 1;
        }
        for (const std::string& line : avoided.lines) {
            generateOptions.avoid.push_back(Level::fromRecord(LoadLevelData::parseLevel(line)));
        }
    }
    std::vector<Level> levels = generateLevels(generateOptions);
    // Small boards may hold fewer, as many unlike levels as there are.
    if (levels.empty()) {
        std::fprintf(stderr, "levelgen: could not make %lld levels that meet the pack goals\n",
                     count);
        return 1;
    }
    // Classic packs end every line; bridge packs have no final line break, so the loading
    // screen's counts equal the levels in both folders.
    std::string text;
    int pairs = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        text += levels[i].toLine();
        // Three levels thus get three line breaks in mode 0 and two in mode 1.
        if (mode == 0 || i + 1 < levels.size()) {
            text += '\n';
        }
        pairs += static_cast<int>(levels[i].paths.size());
    }
    // Only the levels go to stdout; counts and timing go to stderr, so redirected output holds
    // nothing but pack text. fwrite takes the length from the string and does not interpret the
    // text as a format.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fprintf(stderr, "levelgen: generated %zu levels (%d pairs) in %.1f s\n", levels.size(),
                 pairs, secondsSince(start));
    return 0;
}

int pack(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return usage();
    }
    std::string plain;
    if (!readPlainFile(args[0], plain)) {
        std::fprintf(stderr, "levelgen: cannot read %s\n", args[0].c_str());
        return 1;
    }
    // The text is scrambled as it stands, final line break or not. Nothing here parses the levels.
    return writePack(args[1], plain) ? 0 : 1;
}

int unpack(const std::vector<std::string>& args) {
    PackFile file;
    if (args.size() != 1) {
        return usage();
    }
    if (!readPack(args[0], file)) {
        return 1;
    }
    // Writes the untrimmed text rather than the split lines, so the presence or absence of a final
    // line break stays visible.
    std::fwrite(file.plain.data(), 1, file.plain.size(), stdout);
    return 0;
}

// Levels are numbered from 0, by their line in the pack. The size is cast before 1 is subtracted:
// an empty pack then gives the range 0 to -1, which refuses every number, where unsigned
// arithmetic would wrap to a huge upper bound.
bool levelNumber(const PackFile& pack, const std::string& text, int& level) {
    long long value = 0;
    if (!parseNumber(text, 0, static_cast<long long>(pack.lines.size()) - 1, value)) {
        std::fprintf(stderr, "levelgen: %s has no level %s\n", pack.path.c_str(), text.c_str());
        return false;
    }
    level = static_cast<int>(value);
    return true;
}

int show(const std::vector<std::string>& args) {
    PackFile file;
    int level = 0;
    if (args.size() != 2) {
        return usage();
    }
    // The order matters: levelNumber takes its range from the lines that readPack fills in.
    if (!readPack(args[0], file) || !levelNumber(file, args[1], level)) {
        return 1;
    }
    Level shown = Level::fromRecord(LoadLevelData::parseLevel(file.lines[level]));
    std::printf("%s level %d: %dx%d, %zu pairs, score %d\n%s", file.path.c_str(), level, shown.size,
                shown.size, shown.paths.size(), shown.score, drawLevel(shown).c_str());
    // The level is drawn before its solution is checked, so a broken one can still be looked at.
    // The fault is printed but does not change the exit status.
    std::string fault = checkSolution(shown);
    if (!fault.empty()) {
        std::printf("stored solution breaks the rules: %s\n", fault.c_str());
    }
    return 0;
}

int solve(const std::vector<std::string>& args) {
    PackFile file;
    if (args.empty()) {
        return usage();
    }
    if (!readPack(args[0], file)) {
        return 1;
    }
    // All the numbers are checked before any solving, so a bad one at the end of the list does not
    // waste the work for those before it. A number given twice is solved twice.
    std::vector<int> levels;
    for (size_t i = 1; i < args.size(); ++i) {
        int level = 0;
        if (!levelNumber(file, args[i], level)) {
            return 1;
        }
        levels.push_back(level);
    }
    if (levels.empty()) {
        for (size_t i = 0; i < file.lines.size(); ++i) {
            levels.push_back(static_cast<int>(i));
        }
    }
    int notUnique = 0;
    for (int level : levels) {
        Level stored = Level::fromRecord(LoadLevelData::parseLevel(file.lines[level]));
        // Started after the level is parsed and read before the solutions are drawn, so the
        // printed time covers building the puzzle and solving it, not text handling.
        auto start = std::chrono::steady_clock::now();
        SolveReport report = PuzzleSolver::solve(Puzzle::of(stored));
        std::printf("level %d: %s (%lld conflicts, %d SAT calls, %.1f ms)\n", level,
                    verdictName(report.verdict), static_cast<long long>(report.conflicts),
                    report.satCalls, 1000 * secondsSince(start));
        for (const Level& solution : report.solutions) {
            std::printf("%s", drawLevel(solution).c_str());
        }
        // The comparison adds 0 or 1. Any verdict other than Unique counts, and one such level is
        // enough for exit status 1.
        notUnique += report.verdict != Verdict::Unique;
    }
    return notUnique == 0 ? 0 : 1;
}

// Why the grader cannot take a level ("" when it can): it needs a stored solution that follows
// the rules, to check its deductions against.
std::string ungradable(const std::string& line, Level& level) {
    // level is filled in even when a reason is returned. Damage to the record is reported ahead of
    // a broken solution, and checkSolution runs only on a record without damage.
    LevelRecord record = LoadLevelData::parseLevel(line);
    level = Level::fromRecord(record);
    std::string damage = LevelCheck::damage(record);
    return damage.empty() ? checkSolution(level) : damage;
}

// The board as the grader leaves it, with and without the uniqueness argument.
int drawGrade(const std::string& path, const std::string& number) {
    PackFile file;
    int level = 0;
    if (!readPack(path, file) || !levelNumber(file, number, level)) {
        return 1;
    }
    Level shown;
    std::string fault = ungradable(file.lines[level], shown);
    if (!fault.empty()) {
        std::fprintf(stderr, "levelgen: %s level %d cannot be graded: %s\n", path.c_str(), level,
                     fault.c_str());
        return 1;
    }
    int status = 0;
    // Both passes grade the same level and differ only in the uniqueness option, so the two
    // pictures can be compared directly.
    for (bool uniqueness : {false, true}) {
        GradeOptions options;
        options.uniqueness = uniqueness;
        options.drawEnd = true;
        GradeReport report = gradeLevel(shown, options);
        const std::string tier =
            report.solved() ? "tier " + std::to_string(report.tier) : "stuck after tier 3";
        std::printf("%s the 2x2 rule: %s, score %d\n%s", uniqueness ? "With" : "Without",
                    tier.c_str(), report.score, report.picture.c_str());
        // A deduction that contradicts the stored solution makes the command fail, but the loop
        // goes on so that the other board is drawn too.
        if (!report.disagreement.empty()) {
            std::printf("FAULT: %s\n", report.disagreement.c_str());
            status = 1;
        }
    }
    return status;
}

int grade(const std::vector<std::string>& args) {
    std::map<std::string, std::string> options;
    std::vector<std::string> paths;
    long long threads = defaultThreads();
    if (!parseOptions(args, options, paths) || paths.empty() ||
        !numberOption(options, "threads", 1, 256, threads, false)) {
        return usage();
    }
    // The level number is the value of --draw, so "--draw 12 a.pack" leaves exactly one path.
    // Handled before the packs are loaded, because drawGrade reads its own.
    if (options.count("draw")) {
        return paths.size() == 1 ? drawGrade(paths[0], options["draw"]) : usage();
    }
    const bool tableOnly = options.count("table") > 0;
    // Everything the threads write to is sized before they start. Each task then fills only its
    // own slot of levels, looks and faults, which needs no lock as long as none of these vectors
    // is resized meanwhile.
    std::vector<PackFile> files(paths.size());
    std::vector<PackGrades> packs(paths.size());
    std::vector<std::vector<std::string>> faults(paths.size());
    std::vector<std::pair<size_t, size_t>> tasks;
    for (size_t p = 0; p < paths.size(); ++p) {
        if (!readPack(paths[p], files[p])) {
            return 1;
        }
        packs[p].path = paths[p];
        packs[p].levels.resize(files[p].lines.size());
        packs[p].looks.resize(files[p].lines.size());
        faults[p].resize(files[p].lines.size());
        for (size_t i = 0; i < files[p].lines.size(); ++i) {
            // One flat list of (pack, level) pairs lets the threads share the work across all
            // packs, so a short pack does not leave them idle.
            tasks.emplace_back(p, i);
        }
    }
    // Largest boards first, so no thread is left alone with a big one at the end.
    std::stable_sort(tasks.begin(), tasks.end(), [&](const auto& a, const auto& b) {
        // The length of the line stands in for the board size, which saves parsing here: a larger
        // board has more cells to list in its paths. The stable sort keeps pack order among equal
        // lengths.
        return files[a.first].lines[a.second].size() > files[b.first].lines[b.second].size();
    });
    {
        // The braces around this part destroy progress before the results are printed.
        Progress progress("grade");
        // Atomic because every thread counts here. Each increment yields a different number, but
        // the calls to update may arrive out of order, since another thread can run between the
        // increment and the call.
        std::atomic<int> done{0};
        forEachIndex(tasks.size(), static_cast<int>(threads), [&](size_t t) {
            const auto [p, i] = tasks[t];
            Level level;
            std::string fault = ungradable(files[p].lines[i], level);
            // An empty fault means the level passed. A level that cannot be graded keeps its
            // default grade and looks; one that was graded can still fail through a disagreement
            // with its stored solution.
            if (fault.empty()) {
                packs[p].levels[i] = LevelGrade::of(level);
                packs[p].looks[i] = looksOf(level);
                fault = packs[p].levels[i].disagreement();
            } else {
                fault = "cannot be graded: " + fault;
            }
            faults[p][i] = fault;
            progress.update(++done, static_cast<int>(tasks.size()));
        });
    }
    // Printing waits until the grading is done and follows pack and level order, so the lines do
    // not depend on the thread count or on the sorted order of the tasks.
    int failures = 0;
    for (size_t p = 0; p < packs.size(); ++p) {
        // The first level's board size stands for the whole pack. An empty pack gets 0, as it has
        // no first line to parse.
        packs[p].size = packs[p].levels.empty()
                            ? 0
                            : Level::fromRecord(LoadLevelData::parseLevel(files[p].lines[0])).size;
        for (size_t i = 0; i < packs[p].levels.size(); ++i) {
            // Failures are printed even with --table, which hides only the lines of levels that
            // passed.
            if (!faults[p][i].empty()) {
                std::printf("FAIL %s level %zu: %s\n", paths[p].c_str(), i, faults[p][i].c_str());
                ++failures;
            } else if (!tableOnly) {
                std::printf("%s level %zu: %s\n", paths[p].c_str(), i,
                            gradeLine(packs[p].levels[i]).c_str());
            }
        }
    }
    std::printf("%s%s", tableOnly ? "" : "\n", gradeTable(packs).c_str());
    return failures == 0 ? 0 : 1;
}

int verify(const std::vector<std::string>& args) {
    std::map<std::string, std::string> options;
    std::vector<std::string> packs;
    // -1 lies outside the accepted 0 to 1, so the verifier can tell a missing --mode from either
    // mode.
    long long mode = -1, threads = defaultThreads();
    if (!parseOptions(args, options, packs) || packs.empty() ||
        !numberOption(options, "mode", 0, 1, mode, false) ||
        !numberOption(options, "threads", 1, 256, threads, false)) {
        return usage();
    }
    auto start = std::chrono::steady_clock::now();
    // Declared outside the block so that it outlives progress, which is gone before the failures
    // are printed.
    VerifyReport report;
    {
        Progress progress("verify");
        VerifyOptions verifyOptions;
        verifyOptions.mode = static_cast<int>(mode);
        verifyOptions.threads = static_cast<int>(threads);
        verifyOptions.progress = [&](int done, int total) { progress.update(done, total); };
        report = verifyPacks(packs, verifyOptions);
    }
    for (const std::string& failure : report.failures) {
        std::printf("FAIL %s\n", failure.c_str());
    }
    std::printf("levelgen verify: %d packs, %d levels, %d pairs, %zu failures, %.1f s\n",
                report.packs, report.levels, report.pairs, report.failures.size(),
                secondsSince(start));
    return report.failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Guards argv[1] below. With a command and nothing after it, argv + 2 equals argv + argc and
    // args is simply empty.
    if (argc < 2) {
        return usage();
    }
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "generate") {
        return generate(args);
    }
    if (command == "pack") {
        return pack(args);
    }
    if (command == "unpack") {
        return unpack(args);
    }
    if (command == "show") {
        return show(args);
    }
    if (command == "solve") {
        return solve(args);
    }
    if (command == "grade") {
        return grade(args);
    }
    if (command == "verify") {
        return verify(args);
    }
    // An unknown command ends like a missing one: usage text and status 2.
    return usage();
}
