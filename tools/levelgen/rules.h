// Rules: what a stored level must satisfy, as messages naming the first fault ("" when none).
#pragma once

#include <string>
#include <vector>

#include "levelgen/level.h"

namespace levelgen {

// Bridges lie on the board, once each, off its edge and not touching one another (not even
// at a corner): next to another bridge a pipe could turn on one, and on the edge one axis
// could never be crossed.
std::string checkBridges(int size, const std::vector<int>& bridges);

// The stored solution follows the play rules: 5..14 cells a side, 1..14 pairs, each path a
// run of side-by-side cells without repeats whose ends are the dots, dots off bridges, every
// cell held by exactly one pipe except bridges, which are crossed straight once on each axis.
std::string checkSolution(const Level& level);

// The shipped-level rules on top: no path of two cells, no pair whose dots are side by side,
// no 2x2 block held by a single pipe.
std::string checkQuality(const Level& level);

// The first cell (upper left) of a 2x2 block held by a single pipe, -1 when there is none.
int blockOfOnePipe(const Level& level);

// Every bridge is needed: as a plain cell, no solution would fill the board (a proof by the
// solver for each bridge).
std::string checkBridgesNeeded(const Level& level);

}  // namespace levelgen
