// Display name and title colour of each puzzle mode.
#pragma once

#include <string>

#include "engine/types.h"

// Modes 0 to 6; any other number gives "" and black.
std::string modeName(int mode);
engine::Rgb modeColor(int mode);
