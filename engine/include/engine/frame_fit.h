// FrameFit: the design frame a screen is laid out in, and where that frame sits in a window.
#pragma once

#include "engine/types.h"

namespace engine {

// Shapes this close count as the same: such a window shows the frame edge to edge, each axis
// scaled on its own (a 1080 x 1920 phone and the 768 x 1366 frame differ by 0.05%).
constexpr float kSameShape = 0.01f;

struct FrameFit {
    // The frame of a screen built for `window`: `design` itself on a window of its shape or wider;
    // on a taller window as wide as `design` and as tall as the window's shape asks.
    static Size frameFor(Size design, Size window);
    // `frame` shown whole in `window` at the largest uniform scale, centred; the bands beside it
    // (or above and below) are the window's rest.
    static FrameFit place(Size frame, Size window);

    Size frame;
    Size window;
    float scaleX = 1;  // window units per design unit
    float scaleY = 1;
    float left = 0;  // window units from the window's top-left corner to the frame's
    float top = 0;

    bool hasBands() const { return left > 0 || top > 0; }
    // A window point (origin top-left, y down) in design coordinates (origin at the frame's
    // lower-left corner, y up), and back.
    Vec2 toDesign(Vec2 windowPoint) const;
    Vec2 toWindow(Vec2 designPoint) const;
    bool frameContains(Vec2 designPoint) const;
    // The whole window in design coordinates: the frame and the bands around it.
    Rect windowInDesign() const;
};

}  // namespace engine
