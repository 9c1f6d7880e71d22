// Frame times of one 14x14 game through every screen, headless with drawing on: main menu,
// mode, stage and level selection, the play screen, pause, the level-cleared overlay, back
// home. Prints the 50th and 99th percentiles and the slowest frame (goal: 99th under 8 ms),
// and the peak resident memory of the whole game (goal: under 150 MB).
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "../tests/e2e/e2e_fixture.h"
#include "../tests/e2e/sweep.h"

int main(int argc, char** argv) {
    // Another grid may be given (0 is 5x5) to compare board sizes.
    const int kGrid = argc > 1 ? std::atoi(argv[1]) : 9;
    e2e::FreshDataDir dir;
    e2e::GameBot bot(dir.str(), "", true);
    if (!bot.launched()) {
        return 1;
    }
    std::vector<double> seconds;
    bot.frameSeconds = &seconds;
    for (int level = 0; level < 3 && bot.faults().empty(); ++level) {
        bot.openLevel(0, kGrid, level);
        unsigned long entered = bot.frameCount();
        bot.frames(30);
        bot.tapPicture("icon_pause_1.png");
        bot.frames(30);
        bot.tapPicture("icon_close_1.png");
        bot.solve(e2e::readSolution(0, kGrid, level), entered, 32);
        bot.frames(30);
        bot.closeRatePopup();
        bot.tapPicture("icon_home_1.png");
        bot.frames(30);
    }
    for (const std::string& fault : bot.faults()) {
        std::printf("FAULT %s\n", fault.c_str());
    }
    if (seconds.empty()) {
        return 1;
    }
    std::sort(seconds.begin(), seconds.end());
    auto percentile = [&](double p) {
        return seconds[std::min(seconds.size() - 1, static_cast<size_t>(p * seconds.size()))];
    };
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "%dx%d game, %zu frames drawn: 50th %.2f ms, 99th %.2f ms (goal < 8 ms), "
        "max %.2f ms\n",
        kGrid + 5, kGrid + 5, seconds.size(), percentile(0.5) * 1000, percentile(0.99) * 1000,
        seconds.back() * 1000);
    std::printf("peak resident memory %.1f MB (goal: < 150 MB)\n", usage.ru_maxrss / 1024.0);
    return bot.faults().empty() ? 0 : 1;
}
