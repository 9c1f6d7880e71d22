// BoardText: a level drawn as text (the puzzle beside its solution), and what the grader has
// deduced of one.
#pragma once

#include <string>

#include "levelgen/level.h"

namespace levelgen {

class DeductionBoard;

// Pair k is the letter 'A' + k - 1: upper case on its dots, lower case along its path; '+'
// marks a bridge, '.' an empty cell.
std::string drawLevel(const Level& level);

// What has been deduced: dots in upper case, cells of one known colour in lower case, '?'
// where several colours remain; used edges drawn as '-' and '|', open ones as '.', unused
// ones blank. A bridge shows as '+' and its two axes as its edges.
std::string drawDeductions(const DeductionBoard& board);

}  // namespace levelgen
