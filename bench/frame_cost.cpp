// CPU time of all threads (the software rasteriser's included) per frame of a 14x14 game, on
// the play screen and under the pause and level-cleared overlays, in windows of 768x1366 and
// 1080x2340 pixels, headless with drawing on. Build and run it in a worktree of an earlier
// commit too: the ratios between the two runs are the figures (the same machine, the same run).
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>

#include "../tests/e2e/e2e_fixture.h"
#include "../tests/e2e/game_bot.h"

namespace {

double cpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Waits until everything sent has been drawn.
void finishDrawing() {
    auto* renderer = static_cast<SDL_Renderer*>(engine::SceneRunner::instance().nativeRenderer());
    if (renderer != nullptr) {
        SDL_Rect one{0, 0, 1, 1};
        Uint32 pixel = 0;
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    }
}

// What the last frame shaded (in windows) and its draw calls, for the record beside its cost.
std::string lastFrameWork() {
    const engine::SceneRunner& runner = engine::SceneRunner::instance();
    char text[64];
    std::snprintf(text, sizeof text, "%.2f windows, %u calls", runner.windowsShadedLastFrame(),
                  runner.drawCallsLastFrame());
    return text;
}

// Blocks of frames, each closed by waiting for its drawing; the median block's CPU per frame.
double cpuPerFrame(e2e::GameBot& bot, std::string& work) {
    constexpr int kBlocks = 9;
    constexpr int kFrames = 40;
    std::vector<double> blocks;
    bot.frames(20);
    finishDrawing();
    for (int b = 0; b < kBlocks; ++b) {
        const double begin = cpuMilliseconds();
        bot.frames(kFrames);
        finishDrawing();
        blocks.push_back((cpuMilliseconds() - begin) / kFrames);
    }
    work = lastFrameWork();
    std::sort(blocks.begin(), blocks.end());
    return blocks[kBlocks / 2];
}

bool measure(int width, int height) {
    e2e::FreshDataDir dir;
    e2e::GameBot bot(dir.str(), "", true, {static_cast<float>(width), static_cast<float>(height)});
    if (!bot.launched() || !bot.openLevel(0, 9, 0)) {
        return false;
    }
    const unsigned long entered = bot.frameCount();
    const e2e::LevelSolution solution = e2e::readSolution(0, 9, 0);
    // Every pair but the last drawn, as in play.
    for (size_t k = 0; k + 1 < solution.paths.size(); ++k) {
        bot.drag(bot.route(solution.paths[k]));
    }
    std::string playWork, pauseWork, clearedWork;
    const double play = cpuPerFrame(bot, playWork);
    bot.tapPicture("icon_pause_1.png");
    const double pause = cpuPerFrame(bot, pauseWork);
    bot.tapPicture("icon_close_1.png");
    bot.frames(2);
    GameLayer::getInstance()->undo();
    for (size_t k = solution.paths.size() - 1; k > 0; --k) {
        GameLayer::getInstance()->undo();
    }
    bot.frames(2);
    bot.solve(solution, entered, 0);
    const double cleared = cpuPerFrame(bot, clearedWork);
    std::printf(
        "%dx%d: CPU of all threads per frame: play %.2f ms, pause %.2f ms, level cleared "
        "%.2f ms\n",
        width, height, play, pause, cleared);
    std::printf("%dx%d: shaded: play %s; pause %s; level cleared %s\n", width, height,
                playWork.c_str(), pauseWork.c_str(), clearedWork.c_str());
    for (const std::string& fault : bot.faults()) {
        std::printf("FAULT %s\n", fault.c_str());
    }
    return true;
}

}  // namespace

int main() {
    const bool ok = measure(768, 1366) && measure(1080, 2340) && measure(768, 1366);
    return ok ? 0 : 1;
}
