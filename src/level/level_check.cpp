/*
 * Decides whether a record can be shown and stops at the first reason against it. The header and
 * board size come before the cells, because the cell limit is worked out from that size. Pair and
 * bridge cells go through one helper, whose empty result means the cell fits.
 */
#include "level/level_check.h"

#include "common/text.h"

namespace {

std::string cellDamage(const std::string& item, int size, const std::string& where) {
    int cell = LoadLevelData::toInt(item);
    // Cells count from 0: a board of 5 takes 0..24, and 25 is refused.
    if (cell < 0 || cell >= size * size) {
        return "cell " + std::to_string(cell) + " of " + where + " is outside 0.." +
               std::to_string(size * size - 1);
    }
    return "";
}

}  // namespace

std::string LevelCheck::damage(const LevelRecord& record) {
    auto header = record.find(0);
    if (header == record.end() || header->second.empty()) {
        return "no header";
    }
    const std::vector<std::string>& items = header->second;
    // Splitting an empty line still yields one field with one empty item, so a missing line
    // arrives in this shape and not as an empty record.
    if (record.size() == 1 && items.size() == 1) {
        // A copy, since trim edits in place and the record is const.
        std::string first = items[0];
        if (text::trim(first).empty()) {
            return "empty or missing level";
        }
    }
    int size = LoadLevelData::toInt(items[0]);
    if (size < kMinSize || size > kMaxSize) {
        return "board size " + std::to_string(size) + " is outside 5..14";
    }
    int pairs = static_cast<int>(record.size()) - 1;
    if (pairs > kMaxPairs) {
        return std::to_string(pairs) + " pairs, more than 14";
    }
    for (const auto& [field, path] : record) {
        // Map keys are distinct, so if all pairs + 1 of them lie within 0..pairs, no number is
        // missing. Fields 0, 1 and 3 make 2 pairs, and field 3 is refused.
        if (field < 0 || field > pairs) {
            return "field numbers are not 0.." + std::to_string(pairs);
        }
        if (field == 0) {
            continue;
        }
        for (const std::string& item : path) {
            std::string reason = cellDamage(item, size, "pair " + std::to_string(field));
            if (!reason.empty()) {
                return reason;
            }
        }
    }
    if (items.size() > 4) {
        for (const std::string& item : text::split(items[4], ":")) {
            std::string reason = cellDamage(item, size, "the bridges");
            if (!reason.empty()) {
                return reason;
            }
        }
    }
    return "";
}
