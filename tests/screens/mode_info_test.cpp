/*
 * Pins the name and title colour of modes 0 to 6 against a table, and what both lookups answer for
 * a mode outside it.
 */
#include "screens/mode_info.h"

#include <gtest/gtest.h>

namespace {

// The names and title colours the players see, mode by mode.
TEST(ModeInfo, EveryModeHasItsNameAndColour) {
    struct Case {
        int mode;
        const char* name;
        engine::Rgb color;
    } cases[] = {
        {0, "Classic", {227, 6, 16}},         {1, "Bridge", {254, 221, 2}},
        {2, "Curve", {124, 187, 88}},         {3, "Bridge or Curve", {2, 92, 36}},
        {4, "Common", {1, 171, 228}},         {5, "Common & Bridge", {226, 79, 250}},
        {6, "Common & Curve", {148, 0, 242}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modeName(c.mode), c.name) << c.mode;
        EXPECT_EQ(modeColor(c.mode), c.color) << c.mode;
    }
    // These are the nearest values on either side of the valid range; they must give an empty name
    // and black.
    for (int outside : {-1, 7}) {
        EXPECT_EQ(modeName(outside), "") << outside;
        EXPECT_EQ(modeColor(outside), engine::Rgb(0, 0, 0)) << outside;
    }
}

}  // namespace
