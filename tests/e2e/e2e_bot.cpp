// The long bot runs on the optimised build, one process each, printing their figures:
//   e2e_bot sweep [LEVELS_PER_GRID] [swipe]   every shipped level (or the first few of each
//                                             grid), each pair drawn cell by cell or swiped
//                                             with one sample at each turn
//   e2e_bot soak SECONDS              random levels until the time is up; memory and counts flat
// Exit status 0 when every check held, 1 otherwise (each fault printed).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "e2e/e2e_fixture.h"
#include "e2e/soak.h"
#include "e2e/sweep.h"

namespace {

int report(const e2e::GameBot& bot) {
    for (const std::string& fault : bot.faults()) {
        std::printf("FAULT %s\n", fault.c_str());
    }
    return bot.faults().empty() ? 0 : 1;
}

int sweep(int perGrid, bool swipes) {
    e2e::FreshDataDir dir;
    e2e::GameBot bot(dir.str());
    if (!bot.launched()) {
        return report(bot);
    }
    bot.stroke = swipes ? e2e::GameBot::Stroke::Swipe : e2e::GameBot::Stroke::EveryCell;
    e2e::Sweep sweep(bot);
    e2e::SweepResult result = sweep.run({0, 1}, perGrid);
    std::printf("%s: %d levels in %.1f s (%.1f levels/s, %lu frames, %.0f frames/s)\n",
                swipes ? "swipe sweep" : "sweep", result.levels, result.seconds,
                result.levels / result.seconds, result.frames, result.frames / result.seconds);
    int expected = 0;
    for (int mode = 0; mode < e2e::kModes; ++mode) {
        for (int grid = 0; grid < e2e::kGrids; ++grid) {
            int levels = e2e::packLevels(mode, grid);
            expected += perGrid >= 0 && perGrid < levels ? perGrid : levels;
        }
    }
    if (result.levels != expected) {
        std::printf("FAULT %d of %d levels cleared\n", result.levels, expected);
        return 1;
    }
    return report(bot);
}

int soak(double seconds) {
    e2e::FreshDataDir dir;
    e2e::GameBot bot(dir.str());
    if (bot.launched()) {
        e2e::soak(bot, {0, seconds}, 10, true);
    }
    return report(bot);
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "sweep") {
        const bool swipes = argc > 2 && std::string(argv[argc - 1]) == "swipe";
        const int counted = argc - (swipes ? 1 : 0);
        return sweep(counted > 2 ? std::atoi(argv[2]) : -1, swipes);
    }
    if (command == "soak" && argc > 2) {
        return soak(std::atof(argv[2]));
    }
    std::fprintf(stderr, "usage: e2e_bot sweep [LEVELS_PER_GRID] [swipe] | soak SECONDS\n");
    return 2;
}
