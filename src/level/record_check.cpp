/*
 * Tests a progress record against the level pack it names. The record's own plausibility, the
 * pack, the level number and the level's condition are checked in turn, and the first failure
 * rejects the record.
 */
#include "level/record_check.h"

#include <string>

#include "engine/files.h"
#include "level/level_check.h"
#include "level/load_level_data.h"

bool RecordCheck::possible(const ProgressRecord& record) {
    if (!record.plausible()) {
        return false;
    }
    // The levels of mode m, grid g lie in asset folder m + 1, pack g.
    const int folder = record.mode + 1;
    std::string pack =
        std::to_string(folder) + "/levelpack_" + std::to_string(record.grid) + ".txt";
    engine::Files& files = engine::Files::instance();
    // The existence test goes first so that || skips reading a pack that is not there.
    if (!files.isFileExist(pack) ||
        record.level >= LoadLevelData::countLevels(files.getStringFromFile(pack), folder)) {
        return false;
    }
    LevelRecord level = LoadLevelData::LoadLevelMap(pack, record.level);
    if (!LevelCheck::damage(level).empty()) {
        return false;
    }
    // The header is a field too: 6 fields mean 5 pairs, so a record with 4 moves is refused.
    const int pairs = static_cast<int>(level.size()) - 1;
    return record.move >= pairs;
}
