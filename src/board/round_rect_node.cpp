/*
 * Draws a rounded rectangle as a single closed polygon around the node's origin. Both create
 * overloads end in init, which passes the shape on to createRoundedRectMaskNode. That samples four
 * Bezier corners through appendCubicBezier, closes the outline, shifts it to the centre and draws
 * it; the straight sides come from joining one corner's last sample to the next corner's first.
 */
#include "board/round_rect_node.h"

#include <cmath>

#include "engine/log.h"

namespace {
// 1 − 0.55222845: the control-point offset that makes a cubic arc a near quarter circle.
constexpr float kCornerControl = 0.44777155f;
}  // namespace

RoundRectNode* RoundRectNode::create(engine::Size size, float radius, int segments,
                                     engine::Rgba fill, float borderWidth,
                                     engine::Rgba borderColor) {
    // The RgbaF arguments select the other overload, so this call does not recurse.
    return create(size, radius, segments, engine::RgbaF(fill), borderWidth,
                  engine::RgbaF(borderColor));
}

RoundRectNode* RoundRectNode::create(engine::Size size, float radius, int segments,
                                     engine::RgbaF fill, float borderWidth,
                                     engine::RgbaF borderColor) {
    return engine::createNode<RoundRectNode>(size, radius, segments, fill, borderWidth,
                                             borderColor);
}

RoundRectNode::~RoundRectNode() = default;

bool RoundRectNode::init(engine::Size size, float radius, int segments, engine::RgbaF fill,
                         float borderWidth, engine::RgbaF borderColor) {
    if (!DrawNode::init(2)) {
        return false;
    }
    createRoundedRectMaskNode(size, radius, segments, fill, borderWidth, borderColor);
    return true;
}

void RoundRectNode::createRoundedRectMaskNode(engine::Size size, float radius, int segments,
                                              engine::RgbaF fill, float borderWidth,
                                              engine::RgbaF borderColor) {
    if (segments < 1) {
        engine::log("RoundRectNode: %d segments per corner, using 1", segments);
        segments = 1;
    }
    // The radius should be at most half the shorter side, or neighbouring corners overlap.
    const float w = size.width;
    const float h = size.height;
    const float r = radius;
    const float k = kCornerControl;
    const unsigned n = static_cast<unsigned>(segments);

    // Counter-clockwise from the left edge: origin, first control, second control, destination.
    const engine::Vec2 corners[4][4] = {
        {{0, r}, {0, r * k}, {r * k, 0}, {r, 0}},
        {{w - r, 0}, {w - r * k, 0}, {w, r * k}, {w, r}},
        {{w, h - r}, {w, h - r * k}, {w - r * k, h}, {w - r, h}},
        {{r, h}, {r * k, h}, {0, h - r * k}, {0, h - r}},
    };

    // With 4 segments, vertices 0 to 3 belong to the first corner, 4 to 7 to the second, and
    // vertex 16 closes the outline.
    std::vector<engine::Vec2> vertices(4 * n + 1);
    for (int j = 0; j < 4; ++j) {
        appendCubicBezier(j * segments, vertices, corners[j][0], corners[j][1], corners[j][2],
                          corners[j][3], n);
    }
    // Copied before the shift below, so that the closing point moves along with the first one and
    // still meets it.
    vertices[4 * n] = corners[0][0];

    const engine::Vec2 centre(w / 2, h / 2);
    for (engine::Vec2& v : vertices) {
        // For a 100 by 60 rectangle the point (0, 10) becomes (-50, -20).
        v = v - centre;
    }
    drawPolygon(vertices.data(), static_cast<int>(vertices.size()), fill, borderWidth, borderColor);
}

void RoundRectNode::appendCubicBezier(int start, std::vector<engine::Vec2>& vertices,
                                      engine::Vec2 origin, engine::Vec2 control1,
                                      engine::Vec2 control2, engine::Vec2 destination,
                                      unsigned segments) {
    if (start < 0) {
        return;
    }
    // The vector only ever grows here; one that is already long enough keeps its size and its
    // other points.
    const size_t end = static_cast<size_t>(start) + segments;
    if (vertices.size() < end) {
        vertices.resize(end);
    }
    // The step is accumulated, not recomputed from i, so the arc matches the float sums.
    float t = 0;
    // With 4 segments t takes 0, 0.25, 0.5 and 0.75. The first sample is exactly the origin; at
    // 0.5 the four points weigh 1/8, 3/8, 3/8 and 1/8.
    for (unsigned i = 0; i < segments; ++i) {
        const float u3 = powf(1 - t, 3);
        const float u2 = powf(1 - t, 2);
        const float x = u3 * origin.x + 3.0f * u2 * t * control1.x +
                        3.0f * (1 - t) * t * t * control2.x + t * t * t * destination.x;
        const float y = u3 * origin.y + 3.0f * u2 * t * control1.y +
                        3.0f * (1 - t) * t * t * control2.y + t * t * t * destination.y;
        vertices[static_cast<size_t>(start) + i] = engine::Vec2(x, y);
        t += 1.0f / segments;
    }
}
