#include "outline.h"

#include <cmath>

namespace engine {

namespace {
// How far `p` lies from the line through `a` and `b` (from `a` when they meet).
float distanceFromLine(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 along = b - a;
    const float length = along.length();
    if (length <= 1e-6f) {
        return (p - a).length();
    }
    const Vec2 off = p - a;
    return std::fabs(along.x * off.y - along.y * off.x) / length;
}
}  // namespace

void dropNearlyStraightPoints(std::vector<Vec2>& ring, float tolerance) {
    const size_t n = ring.size();
    if (n < 4) {
        return;
    }
    // Each point is dropped while the line from the last one kept to the point after it passes
    // within the tolerance of every point dropped since: the error never adds up.
    size_t kept = 1;
    size_t anchor = 0;
    for (size_t i = 1; i < n; ++i) {
        const Vec2 from = ring[anchor];
        const Vec2 to = ring[(i + 1) % n];
        bool straight = true;
        for (size_t k = anchor + 1; k <= i && straight; ++k) {
            straight = distanceFromLine(ring[k], from, to) <= tolerance;
        }
        if (!straight) {
            ring[kept++] = ring[i];
            anchor = i;
        }
    }
    ring.resize(kept);
}

}  // namespace engine
