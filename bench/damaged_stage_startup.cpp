// Start-up of the game on a 1 GB "stage" (zeros; a progress database with a sparse tail)
// against an ordinary start in the same run: wall time to the end of a one-frame run and the
// peak resident memory of the process, median of a few runs each.
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 5;
constexpr uintmax_t kGigabyte = 1ull << 30;

struct Run {
    double ms = -1;
    long peakKb = -1;
};

Run runGame(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    Run run;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        struct rusage usage {};
        if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) &&
            WEXITSTATUS(status) == 0) {
            run.ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            run.peakKb = usage.ru_maxrss;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

void fillZeros(const fs::path& path, uintmax_t bytes) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> zeros(1 << 20, 0);
    for (uintmax_t done = 0; done < bytes; done += zeros.size()) {
        out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
}

// The shipped schema with a few records, one file, then stretched to 1 GB with a hole.
void sparseTail(const fs::path& path) {
    fs::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::ifstream schemaFile(DOTWEAVE_SOURCE_DIR "/assets/src/data.sql");
    std::string schema((std::istreambuf_iterator<char>(schemaFile)), {});
    sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "PRAGMA journal_mode = DELETE;"
                 "INSERT INTO info(mode, grid, level, move, time, star) VALUES (0, 0, 3, 9, 41, 1),"
                 "(1, 4, 12, 30, 200, 1)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    fs::resize_file(path, kGigabyte);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string game = DOTWEAVE_BINARY_DIR "/src/dotweave";
    const fs::path root = fs::temp_directory_path() / "dotweave-bench-damaged-stage";
    const fs::path dataDir = root / "data";
    fs::remove_all(root);
    fs::create_directories(dataDir);
    const fs::path script = root / "one-frame.replay";
    std::ofstream(script) << "wait 1\n";
    const std::vector<std::string> args = {
        game, "--headless", "--data-dir", dataDir.string(), "--replay", script.string()};
    // The first start makes the folder; the others start on it as a player's start does.
    if (runGame(args).ms < 0) {
        std::fprintf(stderr, "cannot run %s\n", game.c_str());
        return 1;
    }
    struct Case {
        const char* name;
        std::function<void()> prepare;
    } cases[] = {
        {"ordinary start", [] {}},
        {"1 GB of zeros", [&] { fillZeros(dataDir / "stage", kGigabyte); }},
        {"1 GB sparse tail", [&] { sparseTail(dataDir / "stage"); }},
    };
    double baseMs = 0, baseKb = 0;
    for (const Case& c : cases) {
        std::vector<double> times, peaks;
        for (int i = 0; i < kRuns; ++i) {
            for (const auto& entry : fs::directory_iterator(dataDir)) {
                if (entry.path().filename().string().find(".damaged.") != std::string::npos) {
                    fs::remove(entry.path());
                }
            }
            c.prepare();
            // Out of the page cache's favour as little as possible: the file was just written.
            Run run = runGame(args);
            if (run.ms < 0) {
                std::fprintf(stderr, "%s: a run failed\n", c.name);
                return 1;
            }
            times.push_back(run.ms);
            peaks.push_back(static_cast<double>(run.peakKb));
        }
        double ms = median(times), kb = median(peaks);
        if (c.name == cases[0].name) {
            baseMs = ms;
            baseKb = kb;
        }
        std::printf("%-18s median of %d: %7.1f ms, peak %7.1f MB (%+.1f ms, %+.1f MB)\n", c.name,
                    kRuns, ms, kb / 1024, ms - baseMs, (kb - baseKb) / 1024);
    }
    std::printf("targets on a 1 GB stage: start-up < 1000 ms, < 64 MB over an ordinary start\n");
    fs::remove_all(root);
    return 0;
}
