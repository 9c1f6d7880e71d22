#pragma once

#include <vector>

#include "engine/types.h"

namespace engine {

// A closed outline with the points it can do without: those the straight line past them comes
// within `tolerance` of, and repeats. The first point stays. A rounded corner of 50 steps a
// couple of pixels across keeps the handful that show.
void dropNearlyStraightPoints(std::vector<Vec2>& ring, float tolerance);

}  // namespace engine
