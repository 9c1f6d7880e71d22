// Keys of the stored settings and the default every reader passes.
#pragma once

#include <string>

namespace setting {

// Current selection: mode (0 or 1), grid (0 to 9), level (line of the pack).
inline constexpr char kModeSelect[] = "Mode_Select";
inline constexpr char kGridSelect[] = "Grid_Select";
inline constexpr char kLevelSelect[] = "Level_Select";
inline constexpr int kSelectDefault = 0;

// The level last opened in a grid of a mode ("Last_Level_0_3"), where level selection opens;
// missing until that grid is played.
inline std::string lastLevelKey(int mode, int grid) {
    return "Last_Level_" + std::to_string(mode) + "_" + std::to_string(grid);
}
inline constexpr int kLastLevelNone = -1;

// The first level of a mode ("Guide_Done_1") has been cleared: its guide is no longer shown.
inline std::string guideDoneKey(int mode) {
    return "Guide_Done_" + std::to_string(mode);
}
inline constexpr bool kGuideDoneDefault = false;

// Dot theme: 0 "Orchard", 1 "Noel", 2 "Halloween".
inline constexpr char kStyle[] = "kStyle";
inline constexpr int kStyleDefault = 0;

inline constexpr char kSoundOn[] = "Sound_On";
inline constexpr bool kSoundOnDefault = true;

// Version stamp of the working database; any other value makes start-up copy it again.
inline constexpr char kDBKey[] = "DBKey";
inline constexpr char kDBKeyDefault[] = "";
inline constexpr char kDBVersion[] = "28062016";

// Date of the last hint refill ("year:month:day") and the hints left today.
inline constexpr char kHintDate[] = "lkjolsw";
inline constexpr char kHintDateDefault[] = "";
inline constexpr char kHintCount[] = "lkdfjgha";
inline constexpr int kHintCountDefault = 0;

// Level-cleared overlays shown so far, and whether the rate popup was answered.
inline constexpr char kFinishCount[] = "skejhiq3ng";
inline constexpr int kFinishCountDefault = 0;
inline constexpr char kRated[] = "Rated";
inline constexpr bool kRatedDefault = false;

}  // namespace setting
