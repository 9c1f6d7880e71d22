// Scenes, plain layers and colour layers.
#pragma once

#include "engine/node.h"

namespace engine {

// A window-sized node placed by its lower-left corner; rotates and scales about its centre.
class Layer : public Node {
public:
    static Layer* create() { return createNode<Layer>(); }
    bool init() override;
};

// A layer filled with one colour (opacity is the alpha).
class ColorLayer : public Layer {
public:
    static ColorLayer* create() { return createNode<ColorLayer>(); }
    static ColorLayer* create(Rgba color) { return createNode<ColorLayer>(color); }
    static ColorLayer* create(Rgba color, float width, float height) {
        return createNode<ColorLayer>(color, width, height);
    }
    bool init() override;
    bool init(Rgba color);
    bool init(Rgba color, float width, float height);
    void draw(Renderer& renderer, const Affine& transform) override;
};

// The root of what is shown; window-sized.
class Scene : public Node {
public:
    static Scene* create() { return createNode<Scene>(); }
    bool init() override;
};

}  // namespace engine
