/*
 * Turns sRGB bytes into Lab and back, measures how different two Lab colours look, finds the main
 * colour of a picture and shares pictures out over slots. The small helpers in the anonymous
 * namespace carry the two curves, each with its inverse, so a change to one of a pair must be
 * matched in the other. mainColour feeds pixels through labFromRgb; bestAssignment knows nothing
 * of colour and works on any table of costs. No state is kept between calls.
 */
#include "picture_colour.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;
// D65 white.
constexpr double kWhiteX = 0.95047, kWhiteY = 1.0, kWhiteZ = 1.08883;
constexpr double kDelta = 6.0 / 29.0;

// Undoes the sRGB curve, giving light from 0 to 1. Channel 10 (0.039) is still on the straight
// part and gives about 0.003; channel 11 (0.043) is already on the power part.
double linear(uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint8_t encoded(double linearValue) {
    // Negative light takes the straight branch, so pow never gets a negative base.
    const double c = linearValue <= 0.0031308 ? 12.92 * linearValue
                                              : 1.055 * std::pow(linearValue, 1 / 2.4) - 0.055;
    // Lab can describe colours outside sRGB, so the result may fall below 0 or above 255; without
    // the clamp the cast would wrap to an unrelated value.
    return static_cast<uint8_t>(std::clamp(std::lround(c * 255), 0L, 255L));
}

double labF(double t) {
    // The straight part avoids the endless slope of the cube root at 0. Both branches give 6/29
    // where they meet, at t = (6/29)^3.
    return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
}

double labFInverse(double t) {
    return t > kDelta ? t * t * t : 3 * kDelta * kDelta * (t - 4.0 / 29.0);
}

double degrees(double radians) {
    return radians * 180 / kPi;
}

double radians(double degreesValue) {
    return degreesValue * kPi / 180;
}

}  // namespace

Lab labFromRgb(uint8_t r, uint8_t g, uint8_t b) {
    const double R = linear(r), G = linear(g), B = linear(b);
    // Each row of the matrix adds up to the white it is divided by, so r = g = b = 255 gives x, y
    // and z of about 1, hence L 100 with a and b near 0.
    const double x = (0.4124564 * R + 0.3575761 * G + 0.1804375 * B) / kWhiteX;
    const double y = (0.2126729 * R + 0.7151522 * G + 0.0721750 * B) / kWhiteY;
    const double z = (0.0193339 * R + 0.1191920 * G + 0.9503041 * B) / kWhiteZ;
    const double fx = labF(x), fy = labF(y), fz = labF(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

uint32_t rgbFromLab(const Lab& colour) {
    // Runs the steps of labFromRgb backwards: fy comes from L alone, then a and b give the offsets
    // of fx and fz from it.
    const double fy = (colour.L + 16) / 116;
    const double x = kWhiteX * labFInverse(fy + colour.a / 500);
    const double y = kWhiteY * labFInverse(fy);
    const double z = kWhiteZ * labFInverse(fy - colour.b / 200);
    const uint8_t r = encoded(3.2404542 * x - 1.5371385 * y - 0.4985314 * z);
    const uint8_t g = encoded(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z);
    const uint8_t b = encoded(0.0556434 * x - 0.2040259 * y + 1.0572252 * z);
    return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

double colourDifference(const Lab& x, const Lab& y) {
    const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
    const double cMean7 = std::pow((c1 + c2) / 2, 7);
    // Stretches a for dull colours and leaves vivid ones nearly alone: g is 0.5 at chroma 0, about
    // 0.15 at 25, and goes towards 0 beyond. The constant in the divisor also keeps two greys from
    // dividing 0 by 0.
    const double g = 0.5 * (1 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7))));
    const double a1 = x.a * (1 + g), a2 = y.a * (1 + g);
    const double c1p = std::hypot(a1, x.b), c2p = std::hypot(a2, y.b);
    auto hue = [](double b, double a) {
        // A pure grey has no hue; 0 stands in for it, and the mean hue below relies on that.
        if (a == 0 && b == 0) {
            return 0.0;
        }
        const double h = degrees(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);

    const double dL = y.L - x.L;
    const double dC = c2p - c1p;
    double dh = 0;
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        // Takes the short way round the circle: from 350 to 10 the plain difference is -340, which
        // becomes 20.
        if (dh > 180) {
            dh -= 360;
        } else if (dh < -180) {
            dh += 360;
        }
    }
    const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(radians(dh / 2));

    const double lMean = (x.L + y.L) / 2;
    const double cpMean = (c1p + c2p) / 2;
    // When one colour is grey its hue is 0, so the plain sum is the hue of the other one.
    double hMean = h1 + h2;
    if (c1p * c2p != 0) {
        if (std::fabs(h1 - h2) <= 180) {
            hMean = (h1 + h2) / 2;
        } else {
            // The mean must lie on the short arc too: 340 and 10 give (350 + 360) / 2 = 355, not
            // 175 on the far side.
            hMean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
        }
    }
    const double t = 1 - 0.17 * std::cos(radians(hMean - 30)) +
                     0.24 * std::cos(radians(2 * hMean)) + 0.32 * std::cos(radians(3 * hMean + 6)) -
                     0.20 * std::cos(radians(4 * hMean - 63));
    // Nonzero mainly around blue: 30 at a mean hue of 275, about 11 at 300. Through rT it ties
    // chroma and hue differences together there.
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double cpMean7 = std::pow(cpMean, 7);
    const double rC = 2 * std::sqrt(cpMean7 / (cpMean7 + std::pow(25.0, 7)));
    const double sL =
        1 + 0.015 * (lMean - 50) * (lMean - 50) / std::sqrt(20 + (lMean - 50) * (lMean - 50));
    const double sC = 1 + 0.045 * cpMean;
    const double sH = 1 + 0.015 * cpMean * t;
    const double rT = -std::sin(radians(2 * dTheta)) * rC;
    const double l = dL / sL, c = dC / sC, h = dH / sH;
    // rT can make the last term negative, so rounding might leave a sum just under 0; max keeps
    // the root from becoming NaN.
    return std::sqrt(std::max(0.0, l * l + c * c + h * h + rT * c * h));
}

Lab mainColour(const Pixmap& picture) {
    // Hue sectors of kSector degrees for coloured pixels, and three bins (dark, mid, light)
    // for the nearly grey ones. Shading moves a pixel in lightness more than in hue, so one
    // surface stays in one sector.
    constexpr int kSectors = 24;
    constexpr double kSector = 360.0 / kSectors;
    constexpr int kGreys = 3;
    constexpr double kGreyChroma = 12;
    struct Bin {
        double weight = 0;
        Lab sum;
    };
    Bin bins[kSectors + kGreys];
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.at(x, y);
            if (p[3] < 128) {
                continue;
            }
            const Lab colour = labFromRgb(p[0], p[1], p[2]);
            int bin = 0;
            if (std::hypot(colour.a, colour.b) < kGreyChroma) {
                // L 40 gives 1, the middle grey. L 100 would give 3, one past the last bin, hence
                // the min.
                bin =
                    kSectors + std::min(kGreys - 1, static_cast<int>(colour.L / (100.0 / kGreys)));
            } else {
                double hue = degrees(std::atan2(colour.b, colour.a));
                hue = hue < 0 ? hue + 360 : hue;
                // A tiny negative angle plus 360 can round to 360 itself, which would give 24, the
                // first grey bin; the min keeps it in sector 23.
                bin = std::min(kSectors - 1, static_cast<int>(hue / kSector));
            }
            const double weight = p[3] / 255.0;
            // Sums are kept in Lab rather than as hue angles, so colours on both sides of 0
            // degrees average correctly.
            bins[bin].weight += weight;
            bins[bin].sum.L += weight * colour.L;
            bins[bin].sum.a += weight * colour.a;
            bins[bin].sum.b += weight * colour.b;
        }
    }
    // A surface whose hue straddles two sectors still wins: a coloured bin counts with its two
    // neighbours.
    int best = -1;
    double bestWeight = 0;
    std::vector<int> members;
    for (int bin = 0; bin < kSectors + kGreys; ++bin) {
        std::vector<int> group{bin};
        if (bin < kSectors) {
            // The circle closes: sector 0 is grouped with 23 and 1. Grey bins stand alone.
            group = {(bin + kSectors - 1) % kSectors, bin, (bin + 1) % kSectors};
        }
        double weight = 0;
        for (int member : group) {
            weight += bins[member].weight;
        }
        // On a tie the lower bin stays, and a group of weight 0 can't win, so best remains -1 only
        // if no pixel was counted.
        if (weight > bestWeight) {
            best = bin;
            bestWeight = weight;
            members = group;
        }
    }
    if (best < 0) {
        return labFromRgb(255, 255, 255);
    }
    Lab sum;
    for (int member : members) {
        sum.L += bins[member].sum.L;
        sum.a += bins[member].sum.a;
        sum.b += bins[member].sum.b;
    }
    // bestWeight is the total weight of exactly these members, which makes this their weighted
    // mean.
    return {sum.L / bestWeight, sum.a / bestWeight, sum.b / bestWeight};
}

// Time grows with pictures * 2^slots * slots and choice takes pictures * 2^slots bytes, hence the
// limit of 20 slots. The result is empty for no slots, too many slots or too few pictures. Rows of
// cost must all be as long as the first.
std::vector<int> bestAssignment(const std::vector<std::vector<double>>& cost) {
    const int slots = static_cast<int>(cost.size());
    const int pictures = slots == 0 ? 0 : static_cast<int>(cost[0].size());
    if (slots == 0 || slots > 20 || pictures < slots) {
        return {};
    }
    // Pictures one by one; best[mask] is the least cost of filling the slots in mask with the
    // pictures seen so far, and choice[p][mask] the slot picture p took there (-1: none).
    const size_t masks = size_t{1} << slots;
    const double none = std::numeric_limits<double>::infinity();
    std::vector<double> best(masks, none);
    best[0] = 0;
    std::vector<std::vector<signed char>> choice(pictures, std::vector<signed char>(masks, -1));
    for (int p = 0; p < pictures; ++p) {
        // Starting from a copy lets picture p go unused. Reading best while writing next keeps p
        // from filling two slots.
        std::vector<double> next = best;
        for (size_t mask = 0; mask < masks; ++mask) {
            if (best[mask] == none) {
                continue;
            }
            for (int slot = 0; slot < slots; ++slot) {
                const size_t bit = size_t{1} << slot;
                if ((mask & bit) == 0 && best[mask] + cost[slot][p] < next[mask | bit]) {
                    next[mask | bit] = best[mask] + cost[slot][p];
                    choice[p][mask | bit] = static_cast<signed char>(slot);
                }
            }
        }
        best.swap(next);
    }
    std::vector<int> result(slots, -1);
    // Walks back from all slots filled. With cost {{1, 2}, {1, 5}} picture 1 took slot 0 in the
    // full mask, leaving slot 1 to picture 0: the result is {1, 0} at cost 3, where the straight
    // order costs 6.
    size_t mask = masks - 1;
    for (int p = pictures - 1; p >= 0 && mask != 0; --p) {
        const int slot = choice[p][mask];
        if (slot >= 0) {
            result[slot] = p;
            mask &= ~(size_t{1} << slot);
        }
    }
    return result;
}
