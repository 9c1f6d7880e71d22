/*
 * Finds the covered part of a picture, resamples a box of it into another picture, and spreads
 * edge colour into transparent surroundings. All three work through Pixmap::at, which does no
 * range check, so the loops here have to keep their coordinates inside. drawScaled and bleedColour
 * change the pixmap they are given in place, and the pixels keep straight alpha before and after.
 */
#include "pixmap.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Even an alpha of 1 counts as covered. The limits start beyond the opposite edges, so the first
// covered pixel sets all four.
PixelBox opaqueBounds(const Pixmap& picture) {
    int minX = picture.width, minY = picture.height, maxX = -1, maxY = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.at(x, y)[3] != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) {
        return {};
    }
    // Both ends are included, hence the + 1: columns 3 to 7 make a width of 5.
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

namespace {

// Length of the overlap of [a0, a1) and [b0, b1).
double overlap(double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

}  // namespace

// Target pixels are overwritten, not blended with what the canvas held. The from box must lie
// inside source, whereas the to box may stick out of the canvas.
void drawScaled(const Pixmap& source, PixelBox from, Pixmap& canvas, PixelBox to) {
    // Source pixels per target pixel. Going from 3 to 2 gives 1.5: the first target pixel takes
    // all of source pixel 0 and half of pixel 1, the second the other half and all of pixel 2.
    // Enlarging works the same way with a scale below 1.
    const double scaleX = static_cast<double>(from.width) / to.width;
    const double scaleY = static_cast<double>(from.height) / to.height;
    for (int ty = 0; ty < to.height; ++ty) {
        const double sy0 = from.y + ty * scaleY;
        const double sy1 = sy0 + scaleY;
        for (int tx = 0; tx < to.width; ++tx) {
            const double sx0 = from.x + tx * scaleX;
            const double sx1 = sx0 + scaleX;
            double sum[4] = {0, 0, 0, 0};
            double area = 0;
            // Rounding can put sy1 a hair past the box, and ceil would then add a row outside it;
            // the min stops that. The columns are bounded likewise.
            const int syEnd = std::min(static_cast<int>(std::ceil(sy1)), from.y + from.height);
            for (int sy = static_cast<int>(std::floor(sy0)); sy < syEnd; ++sy) {
                const double wy = overlap(sy0, sy1, sy, sy + 1.0);
                const int sxEnd = std::min(static_cast<int>(std::ceil(sx1)), from.x + from.width);
                for (int sx = static_cast<int>(std::floor(sx0)); sx < sxEnd; ++sx) {
                    const double w = wy * overlap(sx0, sx1, sx, sx + 1.0);
                    const uint8_t* p = source.at(sx, sy);
                    const double alpha = p[3] / 255.0;
                    // Colour counts by coverage and alpha together. An opaque red pixel averaged
                    // with a transparent one gives alpha 128 but still red 255, since the red sum
                    // is later divided by the alpha sum and not by the area.
                    sum[0] += w * p[0] * alpha;
                    sum[1] += w * p[1] * alpha;
                    sum[2] += w * p[2] * alpha;
                    sum[3] += w * p[3];
                    area += w;
                }
            }
            const int cx = to.x + tx, cy = to.y + ty;
            // Clips to the canvas, and skips a pixel with no source area, which would divide by 0
            // below.
            if (area <= 0 || cx < 0 || cy < 0 || cx >= canvas.width || cy >= canvas.height) {
                continue;
            }
            uint8_t* out = canvas.at(cx, cy);
            const double alpha = sum[3] / area;
            out[3] = static_cast<uint8_t>(std::lround(alpha));
            for (int c = 0; c < 3; ++c) {
                // Back from premultiplied: colour sum / alpha sum.
                const double value = alpha > 0 ? sum[c] / (sum[3] / 255.0) : 0;
                out[c] = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
            }
        }
    }
}

// Each round widens the coloured area by one pixel in all eight directions, so the cost is steps
// passes over the whole picture.
void bleedColour(Pixmap& picture, int steps) {
    for (int step = 0; step < steps; ++step) {
        // Coloured pixels of this round; those filled in it lend colour from the next round on.
        std::vector<bool> coloured(static_cast<size_t>(picture.width) * picture.height);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const uint8_t* p = picture.at(x, y);
                // A transparent pixel that already holds a colour counts as coloured: it keeps
                // that colour and lends it on.
                coloured[static_cast<size_t>(y) * picture.width + x] =
                    p[3] != 0 || p[0] != 0 || p[1] != 0 || p[2] != 0;
            }
        }
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                if (coloured[static_cast<size_t>(y) * picture.width + x]) {
                    continue;
                }
                int sum[3] = {0, 0, 0};
                int count = 0;
                for (int ny = std::max(0, y - 1); ny <= std::min(picture.height - 1, y + 1); ++ny) {
                    for (int nx = std::max(0, x - 1); nx <= std::min(picture.width - 1, x + 1);
                         ++nx) {
                        // The pixel itself is in this window but is not coloured, so it adds
                        // nothing. Testing the saved flags rather than the pixels keeps the result
                        // independent of scan order.
                        if (coloured[static_cast<size_t>(ny) * picture.width + nx]) {
                            const uint8_t* n = picture.at(nx, ny);
                            sum[0] += n[0];
                            sum[1] += n[1];
                            sum[2] += n[2];
                            ++count;
                        }
                    }
                }
                // With no coloured neighbour yet, the pixel waits for a later round.
                if (count > 0) {
                    uint8_t* p = picture.at(x, y);
                    for (int c = 0; c < 3; ++c) {
                        p[c] = static_cast<uint8_t>(sum[c] / count);
                    }
                }
            }
        }
    }
}
