/*
 * Fits a design-space frame into a window and converts points between them. frameFor chooses the
 * frame's size, place works out scales and margins, and toDesign and toWindow apply them, flipping
 * y because the design's runs up and the window's runs down.
 */
#include "engine/frame_fit.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool usable(Size size) {
    return size.width > 0 && size.height > 0;
}

// How much taller than `b` the shape of `a` is (1: the same shape).
float tallness(Size a, Size b) {
    return (a.height / a.width) / (b.height / b.width);
}

}  // namespace

Size FrameFit::frameFor(Size design, Size window) {
    if (!usable(design) || !usable(window) || tallness(window, design) <= 1 + kSameShape) {
        return design;
    }
    // Only taller windows extend the frame: a 768x1366 design in a 720x1600 window keeps width 768
    // and becomes about 1707 high.
    return {design.width, design.width * window.height / window.width};
}

FrameFit FrameFit::place(Size frame, Size window) {
    FrameFit fit;
    fit.frame = frame;
    fit.window = window;
    if (!usable(frame) || !usable(window)) {
        return fit;
    }
    if (std::fabs(tallness(window, frame) - 1) <= kSameShape) {
        // Nearly equal shapes are stretched per axis, which avoids hairline bands at the edges.
        fit.scaleX = window.width / frame.width;
        fit.scaleY = window.height / frame.height;
        return fit;
    }
    // The smaller ratio keeps the whole frame visible; the spare space on the other axis is split
    // evenly.
    const float scale = std::min(window.width / frame.width, window.height / frame.height);
    fit.scaleX = fit.scaleY = scale;
    fit.left = (window.width - frame.width * scale) / 2;
    fit.top = (window.height - frame.height * scale) / 2;
    return fit;
}

Vec2 FrameFit::toDesign(Vec2 p) const {
    return {(p.x - left) / scaleX, frame.height - (p.y - top) / scaleY};
}

Vec2 FrameFit::toWindow(Vec2 p) const {
    return {left + p.x * scaleX, top + (frame.height - p.y) * scaleY};
}

bool FrameFit::frameContains(Vec2 p) const {
    return p.x >= 0 && p.x <= frame.width && p.y >= 0 && p.y <= frame.height;
}

Rect FrameFit::windowInDesign() const {
    const float bandX = left / scaleX;
    const float bandY = top / scaleY;
    // The bands lie outside the frame, so the origin is negative.
    return {-bandX, -bandY, frame.width + 2 * bandX, frame.height + 2 * bandY};
}

}  // namespace engine
