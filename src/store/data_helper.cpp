/*
 * Merges two sources at each read: the rows of table info, fetched through SQLiteHelper, and the
 * records in PendingRecords that have not reached the table yet. A new clear goes into
 * PendingRecords first; writePending then moves the whole set into the table in one transaction
 * and empties it only on success. So a clear counts from the moment it is added, and a reader of
 * the table alone could miss it.
 */
#include "store/data_helper.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "store/pending_records.h"

namespace {

const char kTable[] = "info";

std::string quoted(int number) {
    return "'" + std::to_string(number) + "'";
}

std::string modeQuery(int mode) {
    return "SELECT * FROM info WHERE mode = " + quoted(mode);
}

std::string gridQuery(int mode, int grid) {
    return modeQuery(mode) + " AND grid = " + quoted(grid);
}

std::string levelQuery(int mode, int grid, int level) {
    return gridQuery(mode, grid) + " AND level = " + quoted(level);
}

// With no helper the result is an empty list, the same as for a level without a record, so callers
// answer from the pending records alone.
RowList run(const std::string& sql) {
    SQLiteHelper* helper = SQLiteHelper::getInstance();
    return helper ? helper->performQuery(sql) : RowList();
}

const ProgressRecordSet& pending() {
    return PendingRecords::instance().records();
}

// The distinct levels of a mode (of one grid, when one is given) that the rows or the pending
// records hold, each grid's counted only below its limit.
template <typename Limit>
int clearedBelow(const RowList& rows, int mode, int grid, Limit limitOf) {
    // Keyed by grid and level, so a level both stored and pending counts once, while level 5 of
    // grid 0 and level 5 of grid 1 count as two.
    std::set<std::pair<int, int>> cleared;
    auto add = [&](int g, int level) {
        if (level >= 0 && level < limitOf(g)) {
            cleared.insert({g, level});
        }
    };
    for (const Row& row : rows) {
        add(intColumn(row, "grid"), intColumn(row, "level"));
    }
    for (const auto& [key, record] : pending()) {
        if (record.mode == mode && (grid < 0 || record.grid == grid)) {
            add(record.grid, record.level);
        }
    }
    return static_cast<int>(cleared.size());
}

// Recording one clear: the stored record read, the better of each value kept, the row
// inserted. False when any statement failed: a failed read must not be taken for "no record
// yet", or a worse result would replace the stored one.
bool write(SQLiteHelper& helper, ProgressRecord record) {
    RowList rows = helper.performQuery(levelQuery(record.mode, record.grid, record.level));
    if (helper.lastStatementFailed()) {
        return false;
    }
    if (!rows.empty()) {
        Row& stored = rows.front();
        // Stored 12 moves in 40 s and a new clear of 10 moves in 55 s give 10 and 40.
        record.move = std::min(record.move, stored["move"].asInt());
        record.time = std::min(record.time, stored["time"].asInt());
    }
    Row values{{"mode", record.mode}, {"grid", record.grid}, {"level", record.level}};
    values["star"] = 1;
    values["move"] = record.move;
    values["time"] = record.time;
    helper.insert(values, kTable);
    return !helper.lastStatementFailed();
}

}  // namespace

Row DataHelper::Get(int mode, int grid, int level) {
    RowList rows = run(levelQuery(mode, grid, level));
    const ProgressRecord* waiting = pending().find(mode, grid, level);
    if (rows.empty() && !waiting) {
        return Row{{"status", -1}};
    }
    if (rows.empty()) {
        return Row{{"mode", mode}, {"grid", grid},          {"level", level},
                   {"status", ""}, {"move", waiting->move}, {"time", waiting->time},
                   {"star", 1}};
    }
    Row row = rows.front();
    if (waiting) {
        // A pending record was added without a look at the table, so it may be worse than the
        // stored one in either value.
        row["move"] = std::min(row["move"].asInt(), waiting->move);
        row["time"] = std::min(row["time"].asInt(), waiting->time);
    }
    return row;
}

bool DataHelper::LevelComplate(int mode, int grid, int level) {
    return !run(levelQuery(mode, grid, level)).empty() ||
           pending().find(mode, grid, level) != nullptr;
}

int DataHelper::totalComleteGrid(int mode, int grid, int levels) {
    return clearedBelow(run(gridQuery(mode, grid)), mode, grid, [&](int) { return levels; });
}

// With levelsOfGrid {20, 30}, grid 1 counts levels 0 to 29, and grid 2, past the end of the list,
// counts up to kAnyLevel.
int DataHelper::totalComleteMode(int mode, const std::vector<int>& levelsOfGrid) {
    return clearedBelow(run(modeQuery(mode)), mode, -1, [&](int grid) {
        return grid >= 0 && static_cast<size_t>(grid) < levelsOfGrid.size()
                   ? levelsOfGrid[static_cast<size_t>(grid)]
                   : kAnyLevel;
    });
}

int DataHelper::firstUnsolvedLevel(int mode, int grid, int count) {
    // One query for the whole grid rather than one per level.
    std::vector<bool> solved(static_cast<size_t>(std::max(0, count)), false);
    for (Row& row : run(gridQuery(mode, grid))) {
        const int level = row["level"].asInt();
        if (level >= 0 && level < count) {
            solved[static_cast<size_t>(level)] = true;
        }
    }
    for (const auto& [key, record] : pending()) {
        if (record.mode == mode && record.grid == grid && record.level >= 0 &&
            record.level < count) {
            solved[static_cast<size_t>(record.level)] = true;
        }
    }
    auto first = std::find(solved.begin(), solved.end(), false);
    // With count 4 and levels 0, 1 and 3 solved the answer is 2; a count of 0 or less leaves the
    // vector empty and gives -1.
    return first == solved.end() ? -1 : static_cast<int>(first - solved.begin());
}

void DataHelper::updateLeveLComplate(int mode, int grid, int level, int move, int time) {
    PendingRecords& records = PendingRecords::instance();
    // Added before the attempt, so a failed write leaves the record in the set and only the
    // journal has to be saved here.
    records.add({mode, grid, level, move, time});
    if (!writePending()) {
        engine::log(
            "level %d/%d/%d cleared in %d moves and %d s: kept until the progress "
            "database can take it",
            mode, grid, level, move, time);
        records.save();
    }
}

bool DataHelper::writePending() {
    PendingRecords& records = PendingRecords::instance();
    if (records.empty()) {
        return true;
    }
    SQLiteHelper* helper = SQLiteHelper::getInstance();
    if (!helper) {
        return false;
    }
    // One failed record fails the whole batch, and all stay pending. Writing a record again later
    // does no harm, since write() keeps the lower of each value.
    bool written = helper->inTransaction([&] {
        for (const auto& entry : records.records()) {
            if (!write(*helper, entry.second)) {
                return false;
            }
        }
        return true;
    });
    if (written) {
        // Cleared before saving because save() builds the journal from the set in memory; the
        // other order would leave the written records in it.
        records.clear();
        records.save();
    }
    return written;
}
