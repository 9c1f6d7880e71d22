// Every shipped level played by the bot through the menus, headless and without drawing, in
// one process: levels per second, and the peak resident memory of the whole game doing it.
// Goal: the 3,000 levels in under 5 minutes on 2 cores. With the argument "swipe" each pair is
// drawn by a quick swipe, one sample at each turn of its path, instead of one per cell.
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "../tests/e2e/e2e_fixture.h"
#include "../tests/e2e/sweep.h"

int main(int argc, char** argv) {
    const bool swipes = argc > 1 && std::string(argv[1]) == "swipe";
    e2e::FreshDataDir dir;
    e2e::GameBot bot(dir.str());
    if (!bot.launched()) {
        return 1;
    }
    bot.stroke = swipes ? e2e::GameBot::Stroke::Swipe : e2e::GameBot::Stroke::EveryCell;
    std::printf("full sweep: %s\n",
                swipes ? "quick swipes, one sample at each turn" : "one sample on every cell");
    e2e::Sweep sweep(bot);
    e2e::SweepResult result = sweep.run({0, 1}, -1);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("full sweep: %d levels in %.1f s = %.1f levels/s (goal: 3000 in < 300 s)\n",
                result.levels, result.seconds, result.levels / result.seconds);
    std::printf("full sweep: %lu frames, %.0f frames/s\n", result.frames,
                result.frames / result.seconds);
    std::printf("full sweep: peak resident memory %.1f MB (goal: < 150 MB)\n",
                usage.ru_maxrss / 1024.0);
    std::printf("full sweep: %zu faults\n", bot.faults().size());
    return bot.faults().empty() ? 0 : 1;
}
