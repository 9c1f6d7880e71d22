// Picture colour: the colour a player sees first in a picture, and how far apart two colours
// look. Used to match theme pictures to the pair colours they sit on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pixmap.h"

// CIE L*a*b* (D65): L from 0 (black) to 100 (white).
struct Lab {
    double L = 0, a = 0, b = 0;
};

Lab labFromRgb(uint8_t r, uint8_t g, uint8_t b);
// Back to 8-bit sRGB (clamped), as 0xRRGGBB.
uint32_t rgbFromLab(const Lab& colour);

// How different two colours look (CIEDE2000; about 2.3 is a just noticeable difference).
double colourDifference(const Lab& x, const Lab& y);

// The colour of the largest part of the picture: its covered pixels (alpha at least half) go
// into bins by hue (the nearly grey ones by lightness), and the mean of the heaviest bin, with
// its two neighbours for a hue, is the answer. Highlights, leaves and stalks fill the lighter
// bins. A picture with no covered pixel gives white.
Lab mainColour(const Pixmap& picture);

// Pictures for slots at the least total colour difference: cost[slot][picture], each picture
// used at most once, pictures.size() >= slots. Returns the picture of each slot.
std::vector<int> bestAssignment(const std::vector<std::vector<double>>& cost);
