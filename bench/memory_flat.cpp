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
    // Resident size swings between screens and grids (the rasteriser's work and the pictures
    // held under an overlay come and go), so growth compares like with like: the peak of each
    // cycle through every grid and screen against that of the first cycle begun after a minute.
    constexpr int kRoundsInCycle = 10;
    double cyclePeak = 0;
    double firstCyclePeak = -1;
    double laterCyclePeak = 0;
    bool cycleCounts = false;
    const auto endCycle = [&] {
        if (cycleCounts) {
            if (firstCyclePeak < 0) {
                firstCyclePeak = cyclePeak;
            } else {
                laterCyclePeak = std::max(laterCyclePeak, cyclePeak);
            }
        }
        cyclePeak = 0;
        cycleCounts = seconds() >= 60;
    };
    const auto sample = [&] {
        const double now = residentMegabytes();
        const double t = seconds();
        peak = std::max(peak, now);
        cyclePeak = std::max(cyclePeak, now);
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
        if (round % kRoundsInCycle == 0) {
            endCycle();
        }
        const int grid = round % kRoundsInCycle;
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
    if (cycleCounts && firstCyclePeak >= 0) {
        laterCyclePeak = std::max(laterCyclePeak, cyclePeak);  // the last cycle, cut short
    }
    for (const std::string& fault : bot.faults()) {
        std::printf("FAULT %s\n", fault.c_str());
    }
    const bool grown = firstCyclePeak >= 0 && laterCyclePeak > 0;
    const double growth = grown ? std::max(0.0, laterCyclePeak - firstCyclePeak) : 0;
    std::printf(
        "peak in the first minute %.1f MB, after it %.1f MB; the single sample at one minute "
        "%.1f MB\n",
        peakInFirstMinute, peakAfterOneMinute, atOneMinute);
    std::printf(
        "%lu frames drawn in %.0f s, %d levels: peak %.1f MB (goal < 150 MB): %s; peak of the "
        "first cycle after one minute %.1f MB, growth after it %.1f MB (goal < 2 MB): %s\n",
        bot.frameCount(), seconds(), round, peak, peak < 150 ? "met" : "MISSED", firstCyclePeak,
        growth, grown && growth < 2 ? "met" : "MISSED");
    return bot.faults().empty() ? 0 : 1;
}
