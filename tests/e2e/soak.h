// The soak: many levels, each from the main menu and back to it, for a count or a time. Resident
// memory and the counts of nodes, listeners and cached textures are taken on the main menu after
// every level; after a warm-up none of them may grow (memory within 5 %).
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "sweep.h"
#include "texture_cache.h"

namespace e2e {

inline long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

inline size_t nodeCount(const engine::Node* node) {
    size_t count = 1;
    for (const engine::Node* child : node->getChildren()) {
        count += nodeCount(child);
    }
    return count;
}

struct SoakCounts {
    long rssKiB = 0;
    size_t nodes = 0, listeners = 0, pictures = 0, texts = 0;
};

inline SoakCounts countsNow() {
    SoakCounts counts;
    counts.rssKiB = residentKiB();
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    counts.nodes = runner.getRunningScene() ? nodeCount(runner.getRunningScene()) : 0;
    counts.listeners = runner.getEventDispatcher().listenerCount();
    counts.pictures = engine::TextureCache::instance().pictureCount();
    counts.texts = engine::TextureCache::instance().textCount();
    return counts;
}

inline void print(const char* when, const SoakCounts& c) {
    std::printf("soak %s: rss %ld KiB, nodes %zu, listeners %zu, pictures %zu, texts %zu\n", when,
                c.rssKiB, c.nodes, c.listeners, c.pictures, c.texts);
}

// How long a soak runs: `rounds` levels, or, with `seconds` > 0, until that time has passed.
// The first two rounds over every grid, and at least a fifth of the rounds or of the time, are
// warm-up: by then every text, picture and record the later rounds need is made once.
struct SoakLength {
    int rounds = 0;
    double seconds = 0;
};

// The first `levelsPerGrid` levels of every grid, from the main menu and back, over and over for
// `length`. Counts are taken on the main menu after each level.
// Faults go to the bot. `checkMemory`: off under the sanitizers, whose quarantine keeps
// freed memory resident on purpose.
inline void soak(GameBot& bot, SoakLength length, int levelsPerGrid, bool checkMemory) {
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const bool timed = length.seconds > 0;
    auto goOn = [&](int round) {
        return timed ? elapsed() < length.seconds : round < length.rounds;
    };
    // A count of rounds does not depend on how fast the machine runs them.
    auto pastWarmUp = [&](int round) {
        return round >= 2 * kModes * kGrids * levelsPerGrid &&
               (timed ? elapsed() >= length.seconds / 5 : round >= length.rounds / 5);
    };
    SoakCounts warm, peak;
    bool warmedUp = false;
    int levels = 0;
    for (int round = 0; goOn(round) && bot.faults().empty(); ++round) {
        int mode = round / levelsPerGrid / kGrids % kModes;
        int grid = round / levelsPerGrid % kGrids;
        int level = round % levelsPerGrid;
        if (level >= packLevels(mode, grid)) {
            continue;
        }
        bot.setWhere("mode " + std::to_string(mode) + " grid " + std::to_string(grid) + " level " +
                     std::to_string(level));
        if (!bot.openLevel(mode, grid, level)) {
            break;
        }
        unsigned long entered = bot.frameCount();
        GameBot::Cleared cleared = bot.solve(readSolution(mode, grid, level), entered);
        if (!cleared.ok) {
            break;
        }
        bot.closeRatePopup();
        bot.tapPicture("icon_home_1.png");
        bot.expectScene("MainMenuScene", 5);
        ++levels;
        SoakCounts now = countsNow();
        if (!warmedUp && pastWarmUp(round)) {
            warmedUp = true;
            warm = peak = now;
            print("after warm-up", warm);
        } else if (warmedUp) {
            peak.rssKiB = std::max(peak.rssKiB, now.rssKiB);
            peak.nodes = std::max(peak.nodes, now.nodes);
            peak.listeners = std::max(peak.listeners, now.listeners);
            peak.pictures = std::max(peak.pictures, now.pictures);
            peak.texts = std::max(peak.texts, now.texts);
        }
    }
    bot.setWhere("");
    std::printf("soak: %d levels in %.0f s\n", levels, elapsed());
    print("peak after warm-up", peak);
    if (!warmedUp) {
        bot.fault("the soak ended before its warm-up");
    } else {
        if (checkMemory && peak.rssKiB > warm.rssKiB * 105 / 100) {
            bot.fault("resident memory grew more than 5 %");
        }
        if (peak.nodes > warm.nodes || peak.listeners > warm.listeners ||
            peak.pictures > warm.pictures || peak.texts > warm.texts) {
            bot.fault("node, listener or texture counts grew after warm-up");
        }
    }
}

}  // namespace e2e
