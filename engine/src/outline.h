#pragma once

#include <vector>

#include "engine/types.h"

namespace engine {

// A closed outline with the points it can do without: those the straight line past them comes
// within `tolerance` of, and repeats. The first point stays. A rounded corner of 50 steps a
// couple of pixels across keeps the handful that show.
void dropNearlyStraightPoints(std::vector<Vec2>& ring, float tolerance);

// Polygons' outlines under their transforms, thinned, kept from frame to frame: a still node
// draws the same outline every frame, and thinning it again would cost what it saves.
class OutlineCache {
public:
    // The outline of `points` under `transform`, repeats dropped, thinned to `tolerance` when it
    // has enough points for that to pay (valid until the next call).
    const std::vector<Vec2>& outline(const Affine& transform, const Vec2* points, int count,
                                     float tolerance);
    // Lets go of the outlines not asked for since the last call.
    void dropUnused();

private:
    struct Entry {
        Affine transform;
        float tolerance = 0;
        std::vector<Vec2> points;
        std::vector<Vec2> outline;
        bool used = false;
    };
    std::vector<Entry> kept_;
    std::vector<Vec2> scratch_;
};

}  // namespace engine
