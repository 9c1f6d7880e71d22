// The "board" member of the automation state dump.
#pragma once

#include <string>

class GameLayer;

// JSON object with size, finished, hint, moves (left out when moves < 0) and the pipes in
// dot order; "null" when there is no board.
std::string boardStateJson(const GameLayer* board, int moves);
