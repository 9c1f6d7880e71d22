// DrawNode: polygons given as vertex lists, relative to the node's origin.
#pragma once

#include <vector>

#include "engine/node.h"

namespace engine {

class DrawNode : public Node {
public:
    const char* kind() const override { return "DrawNode"; }
    static DrawNode* create(float defaultLineWidth = 2) {
        return createNode<DrawNode>(defaultLineWidth);
    }
    bool init() override { return true; }
    bool init(float defaultLineWidth);

    // A filled convex polygon with an outline of borderWidth (0: no outline).
    void drawPolygon(const Vec2* vertices, int count, RgbaF fill, float borderWidth, RgbaF border);
    void clear();

    struct Polygon {
        std::vector<Vec2> vertices;
        RgbaF fill;
        float borderWidth = 0;
        RgbaF border;
    };
    const std::vector<Polygon>& getPolygons() const { return polygons_; }
    float getDefaultLineWidth() const { return lineWidth_; }

    void draw(Renderer& renderer, const Affine& transform) override;

private:
    float lineWidth_ = 2;
    std::vector<Polygon> polygons_;
};

}  // namespace engine
