// Pixels shaded and draw calls per frame on each screen, headless with drawing on: the main
// menu, level selection, a 5x5 and a 14x14 play screen with and without a stroke in progress
// and with every pair but one drawn (and a 14x14 Bridge level so), pause, the level-cleared
// overlay and the rate popup. Pixels are in windows (1.0: every pixel of the window once; the
// clear not counted). The counts are exact, so they do not drift with the machine's load.
// Goals: a 14x14 play frame <= 2.0 windows, pause and level-cleared frames <= 2.6.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/e2e/e2e_fixture.h"
#include "../tests/e2e/game_bot.h"

namespace {

// Over a second of frames, once the screen has settled: what a frame costs there.
void report(e2e::GameBot& bot, const char* screen, double goal = 0) {
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    bot.frames(30);
    double windows = 0;
    double most = 0;
    unsigned long calls = 0;
    constexpr int kFrames = 60;
    for (int i = 0; i < kFrames; ++i) {
        bot.frames(1);
        windows += runner.windowsShadedLastFrame();
        most = std::max(most, runner.windowsShadedLastFrame());
        calls += runner.drawCallsLastFrame();
    }
    std::printf("%-38s %6.2f windows (most %.2f) %7.1f draw calls", screen, windows / kFrames, most,
                static_cast<double>(calls) / kFrames);
    if (goal > 0) {
        std::printf("   goal <= %.1f: %s", goal, most <= goal ? "met" : "MISSED");
    }
    std::printf("\n");
}

// The first pair of the level half drawn, the finger still down on it.
void reportStroke(e2e::GameBot& bot, const e2e::LevelSolution& solution, const char* screen,
                  double goal = 0) {
    using Phase = engine::EventDispatcher::TouchPhase;
    const std::vector<engine::Vec2> route = bot.route(solution.paths[0]);
    const size_t half = std::max<size_t>(2, route.size() / 2);
    bot.touch(Phase::Began, route[0]);
    for (size_t i = 1; i < half; ++i) {
        bot.touch(Phase::Moved, route[i]);
    }
    report(bot, screen, goal);
    bot.touch(Phase::Ended, route[half - 1]);
    bot.frames(2);
}

bool playGrid(e2e::GameBot& bot, int grid, int level, bool ratePopup) {
    const std::string name = std::to_string(grid + 5) + "x" + std::to_string(grid + 5);
    if (!bot.openLevel(0, grid, level)) {
        return false;
    }
    const unsigned long entered = bot.frameCount();
    const e2e::LevelSolution solution = e2e::readSolution(0, grid, level);
    const double goal = grid == 9 ? 2.0 : 0;
    report(bot, (name + " play").c_str(), goal);
    reportStroke(bot, solution, (name + " play, stroke in progress").c_str(), goal);
    // Every pair but the last drawn: the pipes, their edges and their squares.
    for (size_t k = 0; k + 1 < solution.paths.size(); ++k) {
        bot.drag(bot.route(solution.paths[k]));
    }
    report(bot, (name + " play, every pair but one drawn").c_str(), goal);
    for (size_t k = 0; k + 1 < solution.paths.size(); ++k) {
        GameLayer::getInstance()->undo();
    }
    bot.frames(2);
    bot.tapPicture("icon_pause_1.png");
    report(bot, (name + " pause").c_str(), grid == 9 ? 2.6 : 0);
    bot.tapPicture("icon_close_1.png");
    bot.frames(2);
    // Play again from the start: the half stroke was undone by nothing.
    engine::Settings::instance().setInt(setting::kFinishCount, ratePopup ? 2 : 0);
    engine::Settings::instance().setBool(setting::kRated, false);
    GameLayer::getInstance()->undo();
    bot.frames(2);
    bot.solve(solution, entered, 0);
    report(bot, (name + (ratePopup ? " rate popup" : " level cleared")).c_str(),
           grid == 9 && !ratePopup ? 2.6 : 0);
    bot.closeRatePopup();
    bot.tapPicture("icon_home_1.png");
    return bot.expectScene("MainMenuScene", 60);
}

// A 14x14 Bridge level with every pair but one drawn: pipes under and over the bridges.
bool playBridges(e2e::GameBot& bot) {
    if (!bot.openLevel(1, 9, 0)) {
        return false;
    }
    const e2e::LevelSolution solution = e2e::readSolution(1, 9, 0);
    for (size_t k = 0; k + 1 < solution.paths.size(); ++k) {
        bot.drag(bot.route(solution.paths[k]));
    }
    report(bot, "14x14 Bridge, every pair but one drawn", 2.0);
    bot.tapPicture("icon_pause_1.png");
    bot.tapPicture("icon_home_1.png");
    return bot.expectScene("MainMenuScene", 60);
}

}  // namespace

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 768;
    const int height = argc > 2 ? std::atoi(argv[2]) : 1366;
    e2e::FreshDataDir dir;
    e2e::GameBot bot(dir.str(), "", true, {static_cast<float>(width), static_cast<float>(height)});
    if (!bot.launched()) {
        return 1;
    }
    std::printf("window %dx%d\n", width, height);
    report(bot, "main menu");
    if (bot.openModes() && bot.openStages(0) && bot.openLevels(9)) {
        report(bot, "level selection (14x14)");
        bot.key(static_cast<int>(engine::KeyCode::Back));
        bot.frames(30);
        bot.key(static_cast<int>(engine::KeyCode::Back));
        bot.frames(30);
        bot.key(static_cast<int>(engine::KeyCode::Back));
        bot.frames(30);
    }
    bool ok = bot.expectScene("MainMenuScene", 60) && playGrid(bot, 0, 0, false) &&
              playGrid(bot, 9, 0, false) && playBridges(bot) && playGrid(bot, 0, 1, true);
    for (const std::string& fault : bot.faults()) {
        std::printf("FAULT %s\n", fault.c_str());
    }
    return ok && bot.faults().empty() ? 0 : 1;
}
