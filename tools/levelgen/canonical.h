// Canonical form of a puzzle, equal for two puzzles that differ only by one of the eight
// symmetries of the square and a relabelling of the colours.
#pragma once

#include <string>

#include "levelgen/level.h"

namespace levelgen {

std::string canonicalKey(const Level& level);

}  // namespace levelgen
