// Outlines less the points that would not show: straight runs and repeats go, what bends stays
// within the tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "outline.h"

using namespace engine;

namespace {

// How far `p` lies from the closed outline `ring`.
float distanceFromOutline(Vec2 p, const std::vector<Vec2>& ring) {
    float best = INFINITY;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Vec2 a = ring[i];
        const Vec2 b = ring[(i + 1) % ring.size()];
        const Vec2 ab = b - a;
        const float lengthSquared = ab.x * ab.x + ab.y * ab.y;
        float t = lengthSquared > 0 ? ((p - a).x * ab.x + (p - a).y * ab.y) / lengthSquared : 0;
        t = std::fmax(0, std::fmin(1, t));
        best = std::fmin(best, (p - (a + ab * t)).length());
    }
    return best;
}

// A rounded rectangle's outline as the board's panel makes it: `steps` per quarter circle.
std::vector<Vec2> roundedRectangle(float w, float h, float r, int steps) {
    std::vector<Vec2> ring;
    const Vec2 centres[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= steps; ++i) {
            const float a = static_cast<float>(M_PI / 2 * (corner - 1 + float(i) / steps));
            ring.push_back(centres[corner] + Vec2(std::cos(a), std::sin(a)) * r);
        }
    }
    ring.push_back(ring.front());  // closed, as drawn
    return ring;
}

TEST(OutlineTest, StraightRunsAndRepeatsGo) {
    std::vector<Vec2> square = {{0, 0}, {5, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}, {0, 0}};
    dropNearlyStraightPoints(square, 0.01f);
    EXPECT_EQ(square, (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
}

TEST(OutlineTest, RoundedCornersKeepWhatShows) {
    struct Case {
        float radius;
        float tolerance;
        size_t most;  // points kept, at most
    };
    // A couple of pixels round and 50 steps a corner: a few points a corner show.
    const Case cases[] = {{2, 0.05f, 4 * 5}, {8, 0.05f, 4 * 9}, {50, 0.05f, 4 * 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        const std::vector<Vec2> whole = roundedRectangle(300, 200, c.radius, 50);
        std::vector<Vec2> kept = whole;
        dropNearlyStraightPoints(kept, c.tolerance);
        EXPECT_LE(kept.size(), c.most);
        EXPECT_GE(kept.size(), 8u);
        EXPECT_EQ(kept.front(), whole.front());
        for (Vec2 p : whole) {
            EXPECT_LE(distanceFromOutline(p, kept), c.tolerance * 1.001f);
        }
    }
}

TEST(OutlineTest, AStillOutlineIsThinnedOnceAndFollowsItsNode) {
    const std::vector<Vec2> whole = roundedRectangle(300, 200, 2, 50);
    const int count = static_cast<int>(whole.size());
    OutlineCache cache;
    const Affine still{1, 0, 0, 1, 10, 20};
    const std::vector<Vec2> first = cache.outline(still, whole.data(), count, 0.05f);
    EXPECT_LT(first.size(), whole.size() / 4);
    EXPECT_EQ(first.front(), whole.front() + Vec2(10, 20));
    // Kept for the same node, made again when it moves or its points change.
    EXPECT_EQ(&cache.outline(still, whole.data(), count, 0.05f),
              &cache.outline(still, whole.data(), count, 0.05f));
    const Affine moved{1, 0, 0, 1, 30, 20};
    EXPECT_EQ(cache.outline(moved, whole.data(), count, 0.05f).front(),
              whole.front() + Vec2(30, 20));
    std::vector<Vec2> square = whole;
    square[0] = {-5, -5};
    EXPECT_EQ(cache.outline(still, square.data(), count, 0.05f).front(), Vec2(5, 15));
    // A rectangle is only moved, its repeats dropped.
    const Vec2 rectangle[5] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}};
    EXPECT_EQ(cache.outline(still, rectangle, 5, 0.05f),
              (std::vector<Vec2>{{10, 20}, {14, 20}, {14, 23}, {10, 23}}));
}

}  // namespace
