// PlayedLevel: the level of the stored selection and its progress record.
#pragma once

#include "store/sqlite_helper.h"

struct PlayedLevel {
    int mode = 0;
    int grid = 0;
    int level = 0;

    // The level "Mode_Select", "Grid_Select" and "Level_Select" name now.
    static PlayedLevel fromSelection();

    // The stored record (DataHelper::Get): empty, or its status, best moves and best time.
    Row stored() const;
    // The stored best moves and time, when the level has been cleared before.
    bool storedBest(int& moves, int& seconds) const;
    // A clear the progress database holds, from before or from now.
    bool isCleared() const;
    // Stores a clear of `moves` in `seconds`; the record it was measured against, as it was
    // before it was stored.
    Row recordClear(int moves, int seconds) const;
};
