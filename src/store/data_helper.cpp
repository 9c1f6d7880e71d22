#include "store/data_helper.h"

#include <algorithm>
#include <string>
#include <vector>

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

RowList run(const std::string& sql) {
    SQLiteHelper* helper = SQLiteHelper::getInstance();
    return helper ? helper->performQuery(sql) : RowList();
}

}  // namespace

Row DataHelper::Get(int mode, int grid, int level) {
    RowList rows = run(levelQuery(mode, grid, level));
    if (!rows.empty()) {
        return rows.front();
    }
    return Row{{"status", -1}};
}

bool DataHelper::LevelComplate(int mode, int grid, int level) {
    return !run(levelQuery(mode, grid, level)).empty();
}

int DataHelper::totalComleteGrid(int mode, int grid) {
    return static_cast<int>(run(gridQuery(mode, grid)).size());
}

int DataHelper::totalComleteMode(int mode) {
    return static_cast<int>(run(modeQuery(mode)).size());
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
    auto first = std::find(solved.begin(), solved.end(), false);
    return first == solved.end() ? -1 : static_cast<int>(first - solved.begin());
}

void DataHelper::updateLeveLComplate(int mode, int grid, int level, int move, int time) {
    Row record{{"mode", mode}, {"grid", grid}, {"level", level}};
    Row stored = Get(mode, grid, level);
    if (stored["status"].asInt() != -1) {
        move = std::min(move, stored["move"].asInt());
        time = std::min(time, stored["time"].asInt());
    }
    record["star"] = 1;
    record["move"] = move;
    record["time"] = time;
    if (SQLiteHelper* helper = SQLiteHelper::getInstance()) {
        helper->insert(record, kTable);
    }
}
