/*
 * Turns the scrambled bytes of a pack into text, and one line of that text into a record. Items
 * stay strings in the record until a caller reads them with toInt.
 */
#include "level/load_level_data.h"

#include <climits>
#include <cstdlib>

#include "common/text.h"
#include "level/xor_helper.h"
#include "pack_key.h"

std::string LoadLevelData::unscramble(const std::string& raw) {
    std::string plain = XORHelper::XOR(raw, std::string(dotweave::kPackKey));
    return text::trim(plain);
}

LevelRecord LoadLevelData::parseLevel(const std::string& line) {
    LevelRecord record;
    std::vector<std::string> fields = text::split(line, ";");
    for (size_t k = 0; k < fields.size(); ++k) {
        // The line "5,0;3,4" gives field 0 the items "5" and "0", and field 1 the items "3" and
        // "4".
        record[static_cast<int>(k)] = text::split(fields[k], ",");
    }
    return record;
}

int LoadLevelData::toInt(const std::string& item) {
    long value = std::strtol(item.c_str(), nullptr, 10);
    // long may be wider than int, so the value is clamped before it is narrowed.
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

int LoadLevelData::countLevels(const std::string& raw, int folder) {
    std::string plain = XORHelper::XOR(raw, std::string(dotweave::kPackKey));
    int pieces = static_cast<int>(text::split(plain, "\n").size());
    // The division drops the remainder: 150 lines and a final line break make 151 pieces, and
    // folder 1 counts 150.
    return folder == 1 ? pieces / 10 * 10 : pieces;
}
