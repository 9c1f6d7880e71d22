// Level selection of a 150-level pack, headless with real drawing (Mesa's software GL), on a
// real progress database with some levels cleared.
#pragma once

#include <dlfcn.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "common/common.h"
#include "engine/files.h"
#include "engine/headless.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "screens/level_select_scene.h"
#include "store/data_helper.h"
#include "store/sqlite_helper.h"

namespace selectbench {

constexpr int kLevels = 150;
constexpr float kDt = 1.0f / 60;

class LevelSelection {
public:
    LevelSelection() {
        engine::HeadlessOptions options;
        options.render = true;
        options.searchPaths = {"data", "res", "fonts", "sound"};
        engine::startHeadless(options);
        if (!engine::SceneRunner::instance().isRenderingEnabled()) {
            std::printf("warning: no GL view, frames are not drawn\n");
        }
        std::string path = engine::headlessDataDir() + "stage";
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        std::string schema =
            engine::Files::instance().getStringFromFile(DOTWEAVE_SOURCE_DIR "/assets/src/data.sql");
        sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        database_ = new SQLiteHelper(path);
        for (int level = 0; level < kLevels; level += 3) {
            DataHelper::updateLeveLComplate(0, 0, level, 20, 40);
        }
        Common::getInstance()->setLevelCount(0, kLevels);
        engine::Settings::instance().setInt("Mode_Select", 0);
        engine::Settings::instance().setInt("Grid_Select", 0);
    }
    ~LevelSelection() {
        engine::SceneRunner::instance().reset();
        database_->release();
        engine::stopHeadless();
    }
    LevelSelection(const LevelSelection&) = delete;
    LevelSelection& operator=(const LevelSelection&) = delete;

private:
    SQLiteHelper* database_ = nullptr;
};

// The software rasteriser draws lazily, when its queue fills; waiting for it each frame
// charges every frame its own drawing.
class DrawingFence {
public:
    DrawingFence() {
        if (void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_NOLOAD)) {
            finish_ = reinterpret_cast<void (*)()>(dlsym(gl, "glFinish"));
        }
        if (finish_ == nullptr) {
            std::printf("warning: no glFinish, frames are timed without waiting for the drawing\n");
        }
    }
    void wait() const {
        if (finish_ != nullptr) {
            finish_();
        }
    }

private:
    void (*finish_)() = nullptr;
};

inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

inline void printFigures(const char* what, std::vector<double> samples, double goal) {
    std::sort(samples.begin(), samples.end());
    auto at = [&](double q) { return samples[static_cast<size_t>(q * (samples.size() - 1))]; };
    double median = at(0.5);
    std::printf(
        "%s: %zu samples, median %.3f ms, p95 %.3f ms, max %.3f ms (goal: median < %.0f ms) %s\n",
        what, samples.size(), median, at(0.95), samples.back(), goal,
        median < goal ? "OK" : "SLOW");
}

}  // namespace selectbench
