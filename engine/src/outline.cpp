#include "outline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Points this close are one.
constexpr float kSameSquared = 1e-8f;
// Fewer points than this (a rectangle, most polygons drawn) have nothing to leave out.
constexpr int kFewestToThin = 8;
// Outlines kept at most: a screen draws a few large polygons.
constexpr size_t kMostKept = 16;

bool same(Vec2 a, Vec2 b) {
    const Vec2 d = a - b;
    return d.x * d.x + d.y * d.y <= kSameSquared;
}

bool sameTransform(const Affine& a, const Affine& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

void transformWithoutRepeats(const Affine& t, const Vec2* points, int count,
                             std::vector<Vec2>& out) {
    out.clear();
    for (int i = 0; i < count; ++i) {
        const Vec2 p = t.apply(points[i]);
        if (out.empty() || !same(p, out.back())) {
            out.push_back(p);
        }
    }
    while (out.size() > 1 && same(out.front(), out.back())) {
        out.pop_back();
    }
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

const std::vector<Vec2>& OutlineCache::outline(const Affine& transform, const Vec2* points,
                                               int count, float tolerance) {
    if (count < kFewestToThin || tolerance <= 0) {
        transformWithoutRepeats(transform, points, count, scratch_);
        return scratch_;
    }
    const size_t bytes = static_cast<size_t>(count) * sizeof(Vec2);
    for (Entry& entry : kept_) {
        if (entry.points.size() == static_cast<size_t>(count) && entry.tolerance == tolerance &&
            sameTransform(entry.transform, transform) &&
            std::memcmp(entry.points.data(), points, bytes) == 0) {
            entry.used = true;
            return entry.outline;
        }
    }
    if (kept_.size() >= kMostKept) {
        kept_.erase(kept_.begin());
    }
    kept_.emplace_back();
    Entry& entry = kept_.back();
    entry.transform = transform;
    entry.tolerance = tolerance;
    entry.points.assign(points, points + count);
    entry.used = true;
    transformWithoutRepeats(transform, points, count, entry.outline);
    dropNearlyStraightPoints(entry.outline, tolerance);
    return entry.outline;
}

void OutlineCache::dropUnused() {
    kept_.erase(std::remove_if(kept_.begin(), kept_.end(), [](const Entry& e) { return !e.used; }),
                kept_.end());
    for (Entry& entry : kept_) {
        entry.used = false;
    }
}

}  // namespace engine
