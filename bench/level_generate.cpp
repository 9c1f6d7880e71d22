// Generation of the shipped 14x14 packs on 2 threads, from their own seeds (the Bridge pack
// steering clear of the shipped Classic one, as scripts/make-packs does). By default a few
// levels of each mode give an estimate; DOTWEAVE_GENERATE_LEVELS=150 makes the whole packs and
// checks that they are the shipped ones. Run it on two cores (taskset -c 0,1) for the figure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "level/load_level_data.h"
#include "levelgen/generator.h"
#include "levelgen/pack_file.h"

namespace {

constexpr int kPackLevels = 150;

levelgen::PackFile shippedPack(int folder) {
    return levelgen::PackFile::read(std::string(DOTWEAVE_SOURCE_DIR) + "/assets/" +
                                    std::to_string(folder) + "/levelpack_9.txt");
}

// Whether the levels are, line for line, those of the shipped pack.
bool matchesShipped(const std::vector<levelgen::Level>& levels, int folder) {
    levelgen::PackFile pack = shippedPack(folder);
    if (pack.lines.size() != levels.size()) {
        return false;
    }
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].toLine() != pack.lines[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main() {
    const char* wanted = std::getenv("DOTWEAVE_GENERATE_LEVELS");
    const int count = wanted ? std::clamp(std::atoi(wanted), 20, kPackLevels) : 30;
    int status = 0;
    for (int mode = 0; mode <= 1; ++mode) {
        const int folder = mode + 1;
        levelgen::GenerateOptions options;
        options.mode = mode;
        options.grid = 9;
        options.count = count;
        options.seed = static_cast<uint64_t>(1000 * folder + options.grid);
        options.threads = 2;
        if (mode == 1) {
            for (const std::string& line : shippedPack(1).lines) {
                options.avoid.push_back(
                    levelgen::Level::fromRecord(LoadLevelData::parseLevel(line)));
            }
        }
        auto start = std::chrono::steady_clock::now();
        std::vector<levelgen::Level> levels = levelgen::generateLevels(options);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (count == kPackLevels) {
            bool same = matchesShipped(levels, folder);
            std::printf(
                "generate mode %d, 14x14, 2 threads: the whole pack in %.1f min (goal < 20 min); "
                "%s the shipped pack\n",
                mode, seconds / 60, same ? "same as" : "DIFFERS from");
            status |= same ? 0 : 1;
        } else {
            std::printf(
                "generate mode %d, 14x14, 2 threads: %zu levels in %.1f s; 150 levels "
                "estimated %.1f min (goal < 20 min)\n",
                mode, levels.size(), seconds, seconds / count * kPackLevels / 60);
        }
    }
    return status;
}
