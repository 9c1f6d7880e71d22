// Level selection of a 150-level pack, headless with real drawing (Mesa's software GL), on a
// real progress database with some levels cleared.
#pragma once

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "common/common.h"
#include "engine/files.h"
#include "engine/headless.h"
#include "engine/layer.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "screens/level_select_scene.h"
#include "screens/selection_screen.h"
#include "stage_database.h"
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
        std::string path = createStageDatabase();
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

// The software rasteriser shares the machine's cores with everyone else, so the drawn figures
// swing with the load; print it next to them.
inline void printMachine(const char* when) {
    double load[1] = {-1};
    if (getloadavg(load, 1) < 1) {
        load[0] = -1;
    }
    std::printf("machine %s: %u cores, load average %.1f\n", when,
                std::thread::hardware_concurrency(), load[0]);
}

inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

inline void printLine(const char* what, std::vector<double> samples, double goal) {
    std::sort(samples.begin(), samples.end());
    auto at = [&](double q) { return samples[static_cast<size_t>(q * (samples.size() - 1))]; };
    std::printf("  %-36s median %7.3f ms, p95 %7.3f ms, max %7.3f ms", what, at(0.5), at(0.95),
                samples.back());
    if (goal > 0) {
        std::printf("  (goal: median < %.0f ms: %s)", goal, at(0.5) < goal ? "met" : "NOT met");
    }
    std::printf("\n");
}

// Frame times twice over: the engine's own work (events, updates, building, draw calls), and
// that plus waiting until the frame is drawn.
// The processor time of every thread of this process, the rasteriser's included: what drawing
// a frame costs in work, while the wall-clock figures also show how long it waited for cores.
inline double processMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return 1e3 * static_cast<double>(now.tv_sec) + 1e-6 * static_cast<double>(now.tv_nsec);
}

// The processor time of the calling thread alone: the game's own work, which a loaded machine
// delays but does not make bigger.
inline double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1e3 * static_cast<double>(now.tv_sec) + 1e-6 * static_cast<double>(now.tv_nsec);
}

class FrameTimes {
public:
    template <class Work>
    void time(Work&& work) {
        double cpuStart = processMilliseconds();
        double threadStart = threadMilliseconds();
        auto start = std::chrono::steady_clock::now();
        work();
        engine_.push_back(millisecondsSince(start));
        thread_.push_back(threadMilliseconds() - threadStart);
        fence_.wait();
        drawn_.push_back(millisecondsSince(start));
        cpu_.push_back(processMilliseconds() - cpuStart);
    }
    void print(const char* what, double goal) const {
        std::printf("%s (%zu frames):\n", what, drawn_.size());
        printLine("engine work", engine_, 0);
        printLine("engine work, its thread's processor", thread_, 0);
        printLine("drawn", drawn_, goal);
        printLine("processor time, all threads", cpu_, 0);
    }

private:
    DrawingFence fence_;
    std::vector<double> engine_;
    std::vector<double> thread_;
    std::vector<double> drawn_;
    std::vector<double> cpu_;
};

// What frames cost here without the level boxes, for scale: an empty scene, one window-sized
// layer, and the selection screens' own ground (white layer and stretched background).
inline void printFloor() {
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    struct Floor {
        const char* what;
        void (*fill)(engine::Scene*);
    };
    const Floor floors[] = {
        {"for scale: empty frame", [](engine::Scene*) {}},
        {"for scale: one window-sized layer",
         [](engine::Scene* scene) {
             scene->addChild(engine::ColorLayer::create(engine::Rgba(255, 255, 255, 255)));
         }},
        {"for scale: the screen's ground only",
         [](engine::Scene* scene) { Common::addScreenBackground(scene, "bg_1.jpg"); }},
    };
    for (const Floor& floor : floors) {
        engine::Scene* scene = engine::Scene::create();
        floor.fill(scene);
        runner.runWithScene(scene);
        runner.runFrame(kDt);
        FrameTimes times;
        for (int i = 0; i < 200; ++i) {
            times.time([&] { runner.runFrame(kDt); });
        }
        times.print(floor.what, 0);
    }
}

}  // namespace selectbench
