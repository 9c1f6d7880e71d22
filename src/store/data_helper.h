// DataHelper: the player's cleared levels with their best moves and times.
#pragma once

#include <cstddef>

#include "store/sqlite_helper.h"

class DataHelper {
public:
    // The stored record of a level, or a Row holding only status = -1.
    static Row Get(int mode, int grid, int level);
    static bool LevelComplate(int mode, int grid, int level);
    static int totalComleteGrid(int mode, int grid);
    static int totalComleteMode(int mode);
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
