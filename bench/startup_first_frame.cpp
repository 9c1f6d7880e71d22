// Process start to the first drawn frame of the main menu, headless, against a bare SDL
// program that opens a renderer and draws one frame. Prints medians and their ratio.
#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 15;

// The baseline: what any SDL program pays to put one frame on a hidden offscreen window.
int drawOneSdlFrame() {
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
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// Wall time of one run of the command, in milliseconds; negative when it fails.
double runOnce(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& a : command) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    bool ok = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
              waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    return ok ? std::chrono::duration<double, std::milli>(end - begin).count() : -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--sdl-baseline") == 0) {
        return drawOneSdlFrame();
    }
    // Both programs get the same headless display and silent audio.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    std::string game = DOTWEAVE_BINARY_DIR "/src/dotweave";
    std::string dataDir =
        (std::filesystem::temp_directory_path() / "dotweave-bench-startup").string();
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    std::vector<std::string> gameRun = {game, "--headless", "--frames", "1", "--data-dir", dataDir};
    std::vector<std::string> baselineRun = {argv[0], "--sdl-baseline"};

    // The first start copies the database; the measured ones are ordinary starts.
    if (runOnce(gameRun) < 0 || runOnce(baselineRun) < 0) {
        std::fprintf(stderr, "cannot run %s or the SDL baseline\n", game.c_str());
        return 1;
    }
    std::vector<double> gameTimes, baselineTimes;
    for (int i = 0; i < kRuns; ++i) {
        gameTimes.push_back(runOnce(gameRun));
        baselineTimes.push_back(runOnce(baselineRun));
    }
    std::filesystem::remove_all(dataDir);
    if (*std::min_element(gameTimes.begin(), gameTimes.end()) < 0 ||
        *std::min_element(baselineTimes.begin(), baselineTimes.end()) < 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    double gameMedian = median(gameTimes);
    double baselineMedian = median(baselineTimes);
    double ratio = gameMedian / baselineMedian;
    std::printf("start to first main-menu frame (headless), median of %d: %.1f ms (target < 150)\n",
                kRuns, gameMedian);
    std::printf("bare SDL renderer + one frame, median of %d:            %.1f ms\n", kRuns,
                baselineMedian);
    std::printf("ratio: %.2fx (target <= 3x)\n", ratio);
    // Both figures are wall times: a busy machine stretches them, the ratio much less.
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) {
        std::printf("machine load average over the last minute: %.1f on %ld cores\n", load[0],
                    sysconf(_SC_NPROCESSORS_ONLN));
    }
    return gameMedian < 150 && ratio <= 3 ? 0 : 2;
}
