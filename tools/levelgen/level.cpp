/*
 * Converts a level between its parsed record and its one-line text form. Field 0 is the header and
 * the other fields are pipe paths, so fromRecord and toLine must agree on the header's positions.
 */
#include "levelgen/level.h"

#include <algorithm>

#include "common/text.h"

namespace levelgen {

bool Level::isBridge(int cell) const {
    return std::find(bridges.begin(), bridges.end(), cell) != bridges.end();
}

Level Level::fromRecord(const LevelRecord& record) {
    Level level;
    for (const auto& [field, items] : record) {
        if (field == 0) {
            // Positions 1 and 3, the pair and cell counts, are skipped here; toLine derives them
            // afresh.
            level.size = items.empty() ? 0 : LoadLevelData::toInt(items[0]);
            if (items.size() > 2) {
                level.score = LoadLevelData::toInt(items[2]);
            }
            // Score and bridges are optional: a shorter header keeps the defaults.
            if (items.size() > 4) {
                for (const std::string& item : text::split(items[4], ":")) {
                    level.bridges.push_back(LoadLevelData::toInt(item));
                }
            }
            continue;
        }
        std::vector<int> path;
        for (const std::string& item : items) {
            path.push_back(LoadLevelData::toInt(item));
        }
        level.paths.push_back(path);
    }
    return level;
}

std::string Level::toLine() const {
    std::string line = std::to_string(size) + "," + std::to_string(paths.size()) + "," +
                       std::to_string(score) + "," + std::to_string(cells());
    // Bridges 7 and 12 add ",7:12"; without bridges the header ends after four items.
    if (!bridges.empty()) {
        line += ",";
        for (size_t i = 0; i < bridges.size(); ++i) {
            line += (i ? ":" : "") + std::to_string(bridges[i]);
        }
    }
    for (const std::vector<int>& path : paths) {
        line += ";";
        for (size_t i = 0; i < path.size(); ++i) {
            line += (i ? "," : "") + std::to_string(path[i]);
        }
    }
    return line;
}

}  // namespace levelgen
