// Pixmap: an RGBA picture in memory, straight (not premultiplied) alpha, rows top to bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Pixmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes

    Pixmap() = default;
    Pixmap(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
    uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// The smallest box holding every pixel that is not fully transparent.
PixelBox opaqueBounds(const Pixmap& picture);

// Area-averaged resampling of `source` box into `target` box of `canvas`, with alpha
// premultiplied while averaging so transparent pixels lend no colour to the edges.
void drawScaled(const Pixmap& source, PixelBox from, Pixmap& canvas, PixelBox to);

// Gives the fully transparent pixels next to the picture (up to `steps` pixels out) the colour
// of their covered neighbours, alpha left at 0. Drawn scaled with linear filtering, an edge then
// fades in its own colour rather than towards black, so pictures laid over each other in the
// same colour show no dark seam where they overlap.
void bleedColour(Pixmap& picture, int steps);
