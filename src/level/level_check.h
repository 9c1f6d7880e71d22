// LevelCheck: whether a level record can be shown without reading out of bounds.
#pragma once

#include <string>

#include "level/load_level_data.h"

class LevelCheck {
public:
    static constexpr int kMinSize = 5;
    static constexpr int kMaxSize = 14;
    static constexpr int kMaxPairs = 14;

    // Why the record cannot be shown, or "" when it can: an empty or missing line, a board size
    // outside 5..14, more than 14 pairs, or a pair or bridge cell outside 0..N*N-1. Nothing else
    // about a level is second-guessed.
    static std::string damage(const LevelRecord& record);
};
