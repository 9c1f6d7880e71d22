// Shared set-up of the play screen benchmarks: headless GL, an empty progress database and the
// stored selection of a 14 x 14 level.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/headless.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "level/game_option.h"
#include "level/load_level_data.h"
#include "play/game_play_scene.h"
#include "screens/loading_scene.h"
#include "stage_database.h"
#include "store/sqlite_helper.h"

namespace playbench {

// `packRoot` (optional): a folder searched before the shipped assets, to time other packs.
// `window`: the window's pixels (the design frame's own size unless told).
inline SQLiteHelper* startPlayBench(const char* packRoot, engine::Size window = {768, 1366}) {
    engine::HeadlessOptions options;
    options.render = true;
    options.searchPaths = {"data", "res", "fonts", "sound"};
    options.windowWidth = static_cast<int>(window.width);
    options.windowHeight = static_cast<int>(window.height);
    engine::startHeadless(options);
    if (packRoot != nullptr) {
        std::vector<std::string> roots = engine::Files::instance().getAssetRoots();
        roots.insert(roots.begin(), std::string(packRoot) + "/");
        engine::Files::instance().setAssetRoots(roots);
    }
    if (GameOption::getInstance() == nullptr) {
        new GameOption();  // process-wide, as at launch
    }
    LoadingScene::countLevels();
    std::string path = createStageDatabase();
    engine::Settings& settings = engine::Settings::instance();
    settings.setInt("Mode_Select", 1);
    settings.setInt("Grid_Select", 9);
    settings.setInt("Level_Select", 0);
    return new SQLiteHelper(path);
}

// Figures for an empty board would say nothing: the 14 x 14 pack must be there.
inline bool levelLoaded() {
    GameOption* option = GameOption::getInstance();
    if (option == nullptr || !option->isValid() || option->getSize() != 14) {
        std::fprintf(stderr, "the 14x14 level did not load (is 2/levelpack_9.txt there?)\n");
        return false;
    }
    return true;
}

// Milliseconds since `begin`.
inline double millisecondsSince(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
        .count();
}

// Reading one pixel back waits until the GL pipeline has drawn everything sent so far, so a
// frame's time includes its rasterising and not only the sending (the driver otherwise queues
// several frames and charges them all to a later one).
inline void finishDrawing() {
    auto* renderer = static_cast<SDL_Renderer*>(engine::SceneRunner::instance().nativeRenderer());
    if (renderer != nullptr) {
        SDL_Rect one{0, 0, 1, 1};
        Uint32 pixel = 0;
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    }
}

// The machine's one-minute load, to read the clock figures by.
inline std::string machineLoad() {
    std::ifstream in("/proc/loadavg");
    std::string load;
    in >> load;
    return load.empty() ? "unknown" : load;
}

// CPU time of the whole process (the GL rasteriser's threads included), in milliseconds. On a
// shared machine it tells a slow frame from one that waited for a core.
inline double processCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// CPU time of this thread alone: the game's own work and the commands it sends, without the
// rasteriser's threads.
inline double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// goal <= 0: a figure without a goal of its own.
inline void printFigures(const char* what, std::vector<double> samples, double goal) {
    std::sort(samples.begin(), samples.end());
    double median = samples[samples.size() / 2];
    double p90 = samples[samples.size() * 9 / 10];
    std::printf("%s: median %.3f ms, p90 %.3f ms, max %.3f ms over %zu runs", what, median, p90,
                samples.back(), samples.size());
    if (goal > 0) {
        std::printf(" (goal < %.0f ms): %s", goal, median < goal ? "met" : "MISSED");
    }
    std::printf("\n");
}

}  // namespace playbench
