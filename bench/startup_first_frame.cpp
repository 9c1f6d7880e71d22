// Process start to the first drawn frame of the main menu, headless, against a bare SDL
// program that opens a renderer and draws one frame. Prints medians and their ratio.
//
// Each program marks its drawn frame by closing a file right after it (the game through a state
// dump after its first frame, the baseline through a file of its own); the time to that moment is
// the figure. The time to the end of the process (tear-down included) is printed beside it.
//
// The game always locks its data folder and checks its progress database, so the start-up
// without them is the start-up less their cost, which is timed here in this process on the
// same folder (and on a database holding every level, the largest a player can have).
#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/folder_lock.h"
#include "store/database_file.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 15;
constexpr char kMark[] = "first-frame.json";

// The baseline: what any SDL program pays to put one frame on a hidden offscreen window.
int drawOneSdlFrame(const char* markPath) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("baseline", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 432, 768, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "renderer: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::ofstream(markPath) << "{}";
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

struct Times {
    double firstFrame = -1;  // ms to the mark
    double whole = -1;       // ms to the end of the process
};

// Runs the command once; the mark is `folder/kMark`, closed by the program after its frame.
Times runOnce(const std::vector<std::string>& command, const fs::path& folder) {
    fs::remove(folder / kMark);
    int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE) < 0) {
        std::perror("inotify");
        return {};
    }
    std::vector<char*> argv;
    for (const std::string& a : command) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Times times;
    auto begin = std::chrono::steady_clock::now();
    auto since = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
            .count();
    };
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        // Events until the mark is closed (or the process ends without one).
        alignas(inotify_event) char buffer[4096];
        while (times.firstFrame < 0) {
            ssize_t length = read(watch, buffer, sizeof buffer);
            if (length <= 0) {
                break;
            }
            for (char* at = buffer; at < buffer + length;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                if (event->len > 0 && std::strcmp(event->name, kMark) == 0) {
                    times.firstFrame = since();
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            times.whole = since();
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    close(watch);
    if (times.whole < 0) {
        times.firstFrame = -1;
    }
    return times;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool allRan(const std::vector<Times>& runs) {
    return std::all_of(runs.begin(), runs.end(), [](const Times& t) { return t.firstFrame >= 0; });
}

// Median time of taking and dropping the folder lock and checking the database in `folder`.
double lockAndCheckMs(const fs::path& folder) {
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
        auto begin = std::chrono::steady_clock::now();
        engine::FolderLock lock;
        bool taken = lock.take(folder.string() + "/") == engine::FolderLock::Result::Taken;
        bool whole =
            DatabaseFile::examine((folder / "stage").string()).state == DatabaseFile::State::Whole;
        lock.release();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count());
        if (!taken || !whole) {
            return -1;
        }
    }
    return median(times);
}

// A copy of the folder's database with every level of both modes cleared.
fs::path everyLevelCleared(const fs::path& folder) {
    fs::path full = folder / "every-level";
    fs::create_directories(full);
    fs::copy_file(folder / "stage", full / "stage", fs::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    sqlite3_open((full / "stage").c_str(), &db);
    sqlite3_exec(db,
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
                 "INSERT INTO info(mode, grid, level, move, time, star) "
                 "SELECT i / 1500, i / 150 % 10, i % 150, 9 + i % 7, 30 + i % 90, 1 FROM n",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return full;
}

double medianOf(const std::vector<Times>& runs, double Times::*field) {
    std::vector<double> values;
    for (const Times& t : runs) {
        values.push_back(t.*field);
    }
    return median(values);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--sdl-baseline") == 0) {
        return drawOneSdlFrame(argv[2]);
    }
    // Both programs get the same headless display and silent audio.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    std::string game = DOTWEAVE_BINARY_DIR "/src/dotweave";
    fs::path dataDir = fs::temp_directory_path() / "dotweave-bench-startup";
    fs::path markDir = fs::temp_directory_path() / "dotweave-bench-startup-mark";
    fs::remove_all(dataDir);
    fs::remove_all(markDir);
    fs::create_directories(dataDir);
    fs::create_directories(markDir);
    // One frame (loading screen: counts, then the main menu built and drawn), then the mark.
    fs::path script = markDir / "first-frame.replay";
    std::ofstream(script) << "wait 1\ndump " << (markDir / kMark).string() << "\n";
    std::vector<std::string> gameRun = {game,       "--headless",   "--data-dir", dataDir.string(),
                                        "--replay", script.string()};
    std::vector<std::string> baselineRun = {argv[0], "--sdl-baseline", (markDir / kMark).string()};

    // The first start copies the database; the measured ones are ordinary starts.
    if (runOnce(gameRun, markDir).firstFrame < 0 || runOnce(baselineRun, markDir).firstFrame < 0) {
        std::fprintf(stderr, "cannot run %s or the SDL baseline\n", game.c_str());
        return 1;
    }
    std::vector<Times> gameTimes, baselineTimes;
    for (int i = 0; i < kRuns; ++i) {
        gameTimes.push_back(runOnce(gameRun, markDir));
        baselineTimes.push_back(runOnce(baselineRun, markDir));
    }
    double guards = lockAndCheckMs(dataDir);
    double guardsFull = lockAndCheckMs(everyLevelCleared(dataDir));
    fs::remove_all(dataDir);
    fs::remove_all(markDir);
    if (!allRan(gameTimes) || !allRan(baselineTimes) || guards < 0 || guardsFull < 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    double gameMedian = medianOf(gameTimes, &Times::firstFrame);
    double baselineMedian = medianOf(baselineTimes, &Times::firstFrame);
    double ratio = gameMedian / baselineMedian;
    std::printf(
        "start to first main-menu frame (headless), median of %d: %.1f ms (target < 150)"
        "; to the end of the process %.1f ms\n",
        kRuns, gameMedian, medianOf(gameTimes, &Times::whole));
    std::printf(
        "bare SDL renderer + one frame, median of %d:            %.1f ms"
        "; to the end of the process %.1f ms\n",
        kRuns, baselineMedian, medianOf(baselineTimes, &Times::whole));
    std::printf("ratio: %.2fx (target <= 3x)\n", ratio);
    std::printf(
        "folder lock + database check, median of 50 in this process: %.3f ms on this start's "
        "database, %.3f ms on one of all 3,000 levels (target together < 5)\n",
        guards, guardsFull);
    std::printf("start to first main-menu frame without them: %.1f ms (with them: %.1f ms)\n",
                gameMedian - guards, gameMedian);
    // Both figures are wall times: a busy machine stretches them, the ratio much less.
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) {
        std::printf("machine load average over the last minute: %.1f on %ld cores\n", load[0],
                    sysconf(_SC_NPROCESSORS_ONLN));
    }
    return gameMedian < 150 && ratio <= 3 && guardsFull < 5 ? 0 : 2;
}
