// The pack reads through the game's asset search paths: the game's part of LoadLevelData, kept
// out of the level library so that the tools need no engine.
#include "common/common.h"
#include "common/text.h"
#include "engine/files.h"
#include "level/load_level_data.h"

std::string LoadLevelData::LoadFileString(const std::string& path) {
    std::string fullPath = engine::Files::instance().fullPathForName(path);
    return unscramble(Common::textFromFile(fullPath));
}

std::string LoadLevelData::LoadLevelString(const std::string& path, int level) {
    std::vector<std::string> lines = text::split(LoadFileString(path), "\n");
    if (level < 0 || static_cast<size_t>(level) >= lines.size()) {
        return "";
    }
    return lines[static_cast<size_t>(level)];
}

LevelRecord LoadLevelData::LoadLevelMap(const std::string& path, int level) {
    return parseLevel(LoadLevelString(path, level));
}
