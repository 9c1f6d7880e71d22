// The sweep: every level of every grid of both playable modes, reached through the menus and
// the continue button, solved by the bot, its record and the progress figures checked.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "game_bot.h"

namespace e2e {

struct SweepResult {
    int levels = 0;
    double seconds = 0;
    unsigned long frames = 0;
};

// Levels of a shipped pack, as many lines as its plain text has.
inline int packLevels(int mode, int grid) {
    std::string text = LoadLevelData::LoadFileString(packPath(mode, grid));
    if (text.empty()) {
        return 0;
    }
    int lines = 1;
    for (char c : text) {
        lines += c == '\n';
    }
    return lines;
}

class Sweep {
public:
    explicit Sweep(GameBot& bot) : bot_(bot) {}

    // Plays the first `perGrid` levels (all when < 0) of each grid of each mode in `modes`.
    SweepResult run(const std::vector<int>& modes, int perGrid) {
        auto start = std::chrono::steady_clock::now();
        unsigned long firstFrame = bot_.frameCount();
        SweepResult result;
        for (int mode : modes) {
            for (int grid = 0; grid < kGrids; ++grid) {
                int levels = packLevels(mode, grid);
                if (perGrid >= 0 && perGrid < levels) {
                    levels = perGrid;
                }
                cleared_[mode][grid] = playGrid(mode, grid, levels);
                result.levels += cleared_[mode][grid];
                bot_.setWhere("");
                expectFigures(mode, grid);
            }
        }
        // At the end every row of both lists shows what was cleared.
        for (int mode : modes) {
            for (int grid = 0; grid < kGrids; ++grid) {
                expectFigures(mode, grid, grid == 0);
            }
        }
        result.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.frames = bot_.frameCount() - firstFrame;
        return result;
    }

private:
    // From the main menu back to the main menu; returns the levels cleared.
    int playGrid(int mode, int grid, int levels) {
        std::string gridName = "mode " + std::to_string(mode) + " grid " + std::to_string(grid);
        bot_.setWhere(gridName);
        if (levels == 0) {
            return 0;
        }
        if (!bot_.openLevel(mode, grid, 0)) {
            return 0;
        }
        int cleared = 0;
        for (int level = 0; level < levels; ++level) {
            bot_.setWhere(gridName + " level " + std::to_string(level));
            if (!playLevel(mode, grid, level)) {
                break;
            }
            ++cleared;
            if (level + 1 < levels) {
                engine::Scene* old = engine::SceneRunner::instance().getRunningScene();
                bot_.tapPicture("icon_continue_1.png");
                if (engine::SceneRunner::instance().getRunningScene() == old ||
                    bot_.sceneName() != "GamePlayScene") {
                    bot_.fault("continue did not open the next level");
                    break;
                }
            }
        }
        // Home from the overlay, or from wherever a fault left the bot.
        if (bot_.sceneName() == "GamePlayScene" && !bot_.tapPicture("icon_home_1.png")) {
            return cleared;
        }
        for (int i = 0; i < 4 && bot_.sceneName() != "MainMenuScene"; ++i) {
            bot_.key(6);
        }
        bot_.expectScene("MainMenuScene", 5);
        return cleared;
    }

    bool playLevel(int mode, int grid, int level) {
        unsigned long entered = bot_.frameCount();
        int n = grid + 5;
        Json shown = bot_.dump();
        std::string title = "Grid " + std::to_string(n) + "x" + std::to_string(n) + " Lv." +
                            std::to_string(level + 1);
        if (!GameBot::find(shown, "Label", "", title).ok) {
            bot_.fault("title \"" + title + "\" not shown");
        }
        if (GameBot::labelText(shown, "Move:") != "Move:0") {
            bot_.fault("counter at entry reads " + GameBot::labelText(shown, "Move:"));
        }
        LevelSolution solution = readSolution(mode, grid, level);
        if (solution.empty()) {
            bot_.fault("the pack has no solution for this level");
            return false;
        }
        GameBot::Cleared cleared = bot_.solve(solution, entered);
        if (!cleared.ok) {
            return false;
        }
        // One gesture per pair, each adding to a new dot: one move each.
        if (cleared.moves != static_cast<int>(solution.paths.size())) {
            bot_.fault("overlay shows " + std::to_string(cleared.moves) + " moves for " +
                       std::to_string(solution.paths.size()) + " pairs");
        }
        bot_.expectRecord(mode, grid, level, cleared);
        ++clears_;
        bool popupDue = clears_ % 3 == 0 && !rated_;
        if (cleared.ratePopup != popupDue) {
            bot_.fault(std::string("rate popup ") + (cleared.ratePopup ? "shown" : "missing") +
                       " at clear " + std::to_string(clears_));
        }
        if (cleared.ratePopup) {
            bot_.closeRatePopup();
            rated_ = true;
        }
        return true;
    }

    // The stage row of `grid` and (when `withMode`) the mode row show what was cleared so far.
    void expectFigures(int mode, int grid, bool withMode = true) {
        if (!bot_.openModes()) {
            return;
        }
        std::vector<std::string> modes = GameBot::rowFigures(bot_.dump());
        int modeDone = 0;
        for (int g = 0; g < kGrids; ++g) {
            modeDone += cleared_[mode][g];
        }
        int modeTotal = 0;
        for (int g = 0; g < kGrids; ++g) {
            modeTotal += packLevels(mode, g);
        }
        if (withMode &&
            (static_cast<int>(modes.size()) <= mode ||
             modes[mode] != std::to_string(modeDone) + "/" + std::to_string(modeTotal))) {
            bot_.fault("mode " + std::to_string(mode) + " figure " +
                       (static_cast<int>(modes.size()) > mode ? modes[mode] : "missing") +
                       ", expected " + std::to_string(modeDone) + "/" + std::to_string(modeTotal));
        }
        if (bot_.openStages(mode)) {
            std::vector<std::string> grids = GameBot::rowFigures(bot_.dump());
            std::string want =
                std::to_string(cleared_[mode][grid]) + "/" + std::to_string(packLevels(mode, grid));
            if (static_cast<int>(grids.size()) <= grid || grids[grid] != want) {
                bot_.fault("mode " + std::to_string(mode) + " grid " + std::to_string(grid) +
                           " figure " +
                           (static_cast<int>(grids.size()) > grid ? grids[grid] : "missing") +
                           ", expected " + want);
            }
        }
        for (int i = 0; i < 3 && bot_.sceneName() != "MainMenuScene"; ++i) {
            bot_.key(6);
        }
        bot_.expectScene("MainMenuScene", 5);
    }

    GameBot& bot_;
    int cleared_[kModes][kGrids] = {};
    int clears_ = 0;
    bool rated_ = false;
};

}  // namespace e2e
