// DataHelper: the player's cleared levels with their best moves and times.
#pragma once

#include <climits>
#include <cstddef>
#include <vector>

#include "store/sqlite_helper.h"

class DataHelper {
public:
    // The stored record of a level, or a Row holding only status = -1.
    static Row Get(int mode, int grid, int level);
    static bool LevelComplate(int mode, int grid, int level);
    // Cleared levels of a grid, counting only level numbers below `levels` (the pack's count):
    // records of levels a pack no longer has stay stored but are not counted.
    static constexpr int kAnyLevel = INT_MAX;
    static int totalComleteGrid(int mode, int grid, int levels = kAnyLevel);
    // The same over a mode's grids, grid g counting below levelsOfGrid[g] (every level of a
    // grid the list does not reach).
    static int totalComleteMode(int mode, const std::vector<int>& levelsOfGrid = {});
    // The lowest level below `count` of a grid that has no record, or -1 when all have one.
    static int firstUnsolvedLevel(int mode, int grid, int count);
    // Keeps the lower of the stored and the new move count and time, each on its own. A
    // record the database cannot take now stays pending (PendingRecords) and is written with
    // the next write that succeeds; until then every read above counts it.
    static void updateLeveLComplate(int mode, int grid, int level, int move, int time);

    // Writes every pending record; false (and they stay pending) when the database cannot
    // take them now.
    [[nodiscard]] static bool writePending();
};
