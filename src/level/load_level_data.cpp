/*
 * Turns a scrambled pack into a level record in stages: read the file, unscramble and trim it,
 * pick a line, then split that line into fields and items. Nothing is cached, so each level load
 * reads and unscrambles the whole pack again. Items stay text, and their values are not checked
 * here.
 */
#include "level/load_level_data.h"

#include <climits>
#include <cstdlib>

#include "common/common.h"
#include "engine/files.h"
#include "level/xor_helper.h"
#include "pack_key.h"

std::string LoadLevelData::LoadFileString(const std::string& path) {
    std::string fullPath = engine::Files::instance().fullPathForName(path);
    return unscramble(Common::textFromFile(fullPath));
}

std::string LoadLevelData::LoadLevelString(const std::string& path, int level) {
    std::vector<std::string> lines = Common::split(LoadFileString(path), "\n");
    // Levels count from 0. The negative test comes first, so the cast to size_t cannot turn -1
    // into a huge index.
    if (level < 0 || static_cast<size_t>(level) >= lines.size()) {
        return "";
    }
    return lines[static_cast<size_t>(level)];
}

LevelRecord LoadLevelData::LoadLevelMap(const std::string& path, int level) {
    return parseLevel(LoadLevelString(path, level));
}

std::string LoadLevelData::unscramble(const std::string& raw) {
    std::string text = XORHelper::XOR(raw, std::string(dotweave::kPackKey));
    // Trimming has to follow the XOR: removing bytes from the front of the scrambled text would
    // shift it against the key.
    return Common::trim(text);
}

LevelRecord LoadLevelData::parseLevel(const std::string& line) {
    LevelRecord record;
    std::vector<std::string> fields = Common::split(line, ";");
    for (size_t k = 0; k < fields.size(); ++k) {
        record[static_cast<int>(k)] = Common::split(fields[k], ",");
    }
    return record;
}

int LoadLevelData::toInt(const std::string& item) {
    // strtol saturates at the range of long; where long is wider than int, the tests below finish
    // the clamping before the cast.
    long value = std::strtol(item.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

int LoadLevelData::countLevels(const std::string& raw, int folder) {
    std::string text = XORHelper::XOR(raw, std::string(dotweave::kPackKey));
    int pieces = static_cast<int>(Common::split(text, "\n").size());
    // Integer division drops the remainder first: 153 pieces count as 150 for folder 1.
    return folder == 1 ? pieces / 10 * 10 : pieces;
}
