/*
 * Keeps a list of filled, outlined polygons and replays it to the renderer on each draw.
 * drawPolygon copies the caller's vertices, so a shape added once stays until clear. Colours are
 * held as floats and become bytes only in draw, so a later change of the node's opacity affects
 * shapes already in the list.
 */
#include "engine/draw_node.h"

#include "renderer.h"

namespace engine {

namespace {

Rgba toBytes(RgbaF c, uint8_t opacity) {
    auto byte = [](float v) {
        v = v < 0 ? 0 : (v > 1 ? 1 : v);
        // Adding 0.5 rounds to the nearest byte instead of truncating: 0.5 gives 128, not 127.
        return static_cast<uint8_t>(v * 255.0f + 0.5f);
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * (opacity / 255.0f))};
}

}  // namespace

bool DrawNode::init(float defaultLineWidth) {
    lineWidth_ = defaultLineWidth;
    return init();
}

void DrawNode::drawPolygon(const Vec2* vertices, int count, RgbaF fill, float borderWidth,
                           RgbaF border) {
    if (vertices == nullptr || count <= 0) {
        return;
    }
    polygons_.push_back({std::vector<Vec2>(vertices, vertices + count), fill, borderWidth, border});
}

void DrawNode::clear() {
    polygons_.clear();
}

void DrawNode::draw(Renderer& renderer, const Affine& transform) {
    for (const Polygon& polygon : polygons_) {
        const int count = static_cast<int>(polygon.vertices.size());
        // The fill goes first so that the border is drawn over its edge.
        renderer.fillPolygon(transform, polygon.vertices.data(), count,
                             toBytes(polygon.fill, getOpacity()));
        renderer.strokePolygon(transform, polygon.vertices.data(), count, polygon.borderWidth,
                               toBytes(polygon.border, getOpacity()));
    }
}

}  // namespace engine
