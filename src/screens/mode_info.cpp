/*
 * Answers a mode number with a name and a colour from two tables that share one range check.
 */
#include "screens/mode_info.h"

namespace {

constexpr int kModeCount = 7;

// Entry n here and entry n of kModeColors describe the same mode, so both tables change together.
const char* const kModeNames[kModeCount] = {
    "Classic", "Bridge", "Curve", "Bridge or Curve", "Common", "Common & Bridge", "Common & Curve",
};

constexpr engine::Rgb kModeColors[kModeCount] = {
    {227, 6, 16},  {254, 221, 2},  {124, 187, 88}, {2, 92, 36},
    {1, 171, 228}, {226, 79, 250}, {148, 0, 242},
};

bool isKnownMode(int mode) {
    return mode >= 0 && mode < kModeCount;
}

}  // namespace

std::string modeName(int mode) {
    return isKnownMode(mode) ? kModeNames[mode] : "";
}

engine::Rgb modeColor(int mode) {
    return isKnownMode(mode) ? kModeColors[mode] : engine::Rgb(0, 0, 0);
}
