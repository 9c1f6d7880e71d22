// RoundRectNode: a filled rectangle with rounded corners, centred on its own origin.
#pragma once

#include <vector>

#include "engine/draw_node.h"
#include "engine/types.h"

class RoundRectNode : public engine::DrawNode {
public:
    const char* kind() const override { return "RoundRectNode"; }
    // 8-bit colours are converted to float form (c / 255).
    static RoundRectNode* create(engine::Size size, float radius, int segments, engine::Rgba fill,
                                 float borderWidth, engine::Rgba borderColor);
    static RoundRectNode* create(engine::Size size, float radius, int segments, engine::RgbaF fill,
                                 float borderWidth, engine::RgbaF borderColor);
    ~RoundRectNode() override;

    using engine::DrawNode::init;
    bool init(engine::Size size, float radius, int segments, engine::RgbaF fill, float borderWidth,
              engine::RgbaF borderColor);

    // Computes the outline (4 × segments + 1 vertices) and draws it as one polygon.
    void createRoundedRectMaskNode(engine::Size size, float radius, int segments,
                                   engine::RgbaF fill, float borderWidth,
                                   engine::RgbaF borderColor);

    // Writes one corner arc into vertices[start .. start + segments - 1]; the destination
    // itself is never written.
    static void appendCubicBezier(int start, std::vector<engine::Vec2>& vertices,
                                  engine::Vec2 origin, engine::Vec2 control1, engine::Vec2 control2,
                                  engine::Vec2 destination, unsigned segments);
};
