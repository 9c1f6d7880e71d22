// Shared set-up of the play screen benchmarks: headless GL, an empty progress database and the
// stored selection of a 14 x 14 level.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
#include "store/sqlite_helper.h"

namespace playbench {

inline SQLiteHelper* startPlayBench() {
    engine::HeadlessOptions options;
    options.render = true;
    options.searchPaths = {"data", "res", "fonts", "sound"};
    engine::startHeadless(options);
    new GameOption();  // process-wide, as at launch
    LoadingScene::countLevels();
    std::string path = engine::headlessDataDir() + "stage";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string schema =
        engine::Files::instance().getStringFromFile(DOTWEAVE_SOURCE_DIR "/assets/src/data.sql");
    sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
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

inline void printFigures(const char* what, std::vector<double> samples, double goal) {
    std::sort(samples.begin(), samples.end());
    double median = samples[samples.size() / 2];
    double p90 = samples[samples.size() * 9 / 10];
    std::printf("%s: median %.3f ms, p90 %.3f ms, max %.3f ms over %zu runs (goal < %.0f ms): %s\n",
                what, median, p90, samples.back(), samples.size(), goal,
                median < goal ? "met" : "MISSED");
}

}  // namespace playbench
