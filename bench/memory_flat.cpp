// Resident memory over a long drawn game: 100,000 frames (argument: another count) through
// every screen, level after level of every grid: the main menu, the selection screens, play,
// pause, the level-cleared overlay and now and then the rate popup. Goals: under 150 MB at
// every point, and under 2 MB of growth after the first minute.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../tests/e2e/e2e_fixture.h"
#include "../tests/e2e/game_bot.h"

namespace {

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned long total = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    e2e::FreshDataDir dir;
    e2e::GameBot bot(dir.str(), "", true);
    if (!bot.launched()) {
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double peak = 0;
    double peakInFirstMinute = 0;
    double atOneMinute = -1;
    double peakAfterOneMinute = 0;
    double lastPrinted = -60;
    const auto sample = [&] {
        const double now = residentMegabytes();
        const double t = seconds();
        peak = std::max(peak, now);
        if (t < 60) {
            peakInFirstMinute = peak;
        }
        if (t >= 60 && atOneMinute < 0) {
            atOneMinute = now;
        }
        if (atOneMinute >= 0) {
            peakAfterOneMinute = std::max(peakAfterOneMinute, now);
        }
        if (t - lastPrinted >= 30) {
            std::printf("  %6.0f s, frame %lu: %.1f MB\n", t, bot.frameCount(), now);
            std::fflush(stdout);
            lastPrinted = t;
        }
    };
    int round = 0;
    while (bot.frameCount() < total) {
        const int grid = round % 10;
        const int level = (round / 10) % 5;
        ++round;
        if (!bot.openLevel(0, grid, level)) {
            break;
        }
        sample();
        const unsigned long entered = bot.frameCount();
        bot.frames(20);
        bot.tapPicture("icon_pause_1.png");
        bot.frames(30);
        sample();
        bot.tapPicture("icon_close_1.png");
        bot.solve(e2e::readSolution(0, grid, level), entered, 31);
        bot.frames(40);
        sample();
        bot.closeRatePopup();
        bot.tapPicture("icon_home_1.png");
        bot.frames(20);
        sample();
    }
    for (const std::string& fault : bot.faults()) {
        std::printf("FAULT %s\n", fault.c_str());
    }
    const double growth = atOneMinute < 0 ? 0 : peakAfterOneMinute - atOneMinute;
    // Resident size swings between screens (the rasteriser's work and the pictures held under
    // an overlay come and go): the peaks on either side of the first minute tell growth apart
    // from where in that swing the one-minute sample fell.
    std::printf("peak in the first minute %.1f MB, after it %.1f MB\n", peakInFirstMinute,
                peakAfterOneMinute);
    std::printf(
        "%lu frames drawn in %.0f s, %d levels: peak %.1f MB (goal < 150 MB): %s; %.1f MB at one "
        "minute, growth after it %.1f MB (goal < 2 MB): %s\n",
        bot.frameCount(), seconds(), round, peak, peak < 150 ? "met" : "MISSED", atOneMinute,
        growth, atOneMinute >= 0 && growth < 2 ? "met" : "MISSED");
    return bot.faults().empty() ? 0 : 1;
}
