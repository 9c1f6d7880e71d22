// BoardText: a level drawn as text, the puzzle beside its solution.
#pragma once

#include <string>

#include "levelgen/level.h"

namespace levelgen {

// Pair k is the letter 'A' + k - 1: upper case on its dots, lower case along its path; '+'
// marks a bridge, '.' an empty cell.
std::string drawLevel(const Level& level);

}  // namespace levelgen
