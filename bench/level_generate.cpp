// Generation of a 14x14 pack on 2 threads, estimated from a few levels of each mode (a full
// 150-level pack takes minutes). Set DOTWEAVE_GENERATE_LEVELS for a larger sample.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "levelgen/generator.h"

int main() {
    const char* wanted = std::getenv("DOTWEAVE_GENERATE_LEVELS");
    const int count = wanted ? std::max(2, std::atoi(wanted)) : 6;
    for (int mode = 0; mode <= 1; ++mode) {
        levelgen::GenerateOptions options;
        options.mode = mode;
        options.grid = 9;
        options.count = count;
        options.seed = 4242 + static_cast<uint64_t>(mode);
        options.threads = 2;
        auto start = std::chrono::steady_clock::now();
        std::vector<levelgen::Level> levels = levelgen::generateLevels(options);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf(
            "generate mode %d, 14x14, 2 threads: %zu levels in %.1f s; 150 levels "
            "estimated %.1f min (goal < 10 min)\n",
            mode, levels.size(), seconds, seconds / count * 150 / 60);
    }
    return 0;
}
