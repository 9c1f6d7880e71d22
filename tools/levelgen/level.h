// Level: one level of a pack as the tool sees it (board, solution paths, bridges).
#pragma once

#include <string>
#include <vector>

#include "level/load_level_data.h"

namespace levelgen {

struct Level {
    int size = 0;
    // Pair k (1-based) is paths[k - 1]: the solution path from one dot to the other.
    std::vector<std::vector<int>> paths;
    std::vector<int> bridges;
    int score = 0;

    int cells() const { return size * size; }
    bool isBridge(int cell) const;

    // From a record read by the game's own reader. Items are decoded as the game decodes them.
    static Level fromRecord(const LevelRecord& record);
    // One pack line: "N,pairs,score,N*N[,b1:b2...];path1;path2...".
    std::string toLine() const;
};

}  // namespace levelgen
