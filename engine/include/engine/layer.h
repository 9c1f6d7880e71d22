// Scenes, plain layers and colour layers.
#pragma once

#include "engine/node.h"

namespace engine {

// A window-sized node placed by its lower-left corner; rotates and scales about its centre.
class Layer : public Node {
public:
    const char* kind() const override { return "Layer"; }
    static Layer* create() { return createNode<Layer>(); }
    bool init() override;
};

// A layer filled with one colour (opacity is the alpha). Made window-sized (without a size), it
// fills the whole window, the bands beside the frame too.
class ColorLayer : public Layer {
public:
    const char* kind() const override { return "ColorLayer"; }
    static ColorLayer* create() { return createNode<ColorLayer>(); }
    static ColorLayer* create(Rgba color) { return createNode<ColorLayer>(color); }
    static ColorLayer* create(Rgba color, float width, float height) {
        return createNode<ColorLayer>(color, width, height);
    }
    bool init() override;
    bool init(Rgba color);
    bool init(Rgba color, float width, float height);
    void draw(Renderer& renderer, const Affine& transform) override;
    void drawBands(Renderer& renderer, const Affine& transform) override;
    // Its alpha when it is black and fills the window.
    uint8_t dimmingAlpha() const override;
};

// The root of what is shown. A scene takes its frame when it is made: the frame a screen
// built for the window of that moment gets (SceneRunner::frameForWindow), and everything built
// for it is laid out in that frame, which keeps its shape until the scene is replaced.
class Scene : public Node {
public:
    const char* kind() const override { return "Scene"; }
    static Scene* create() { return createNode<Scene>(false); }
    // A screen whose layout cannot grow taller keeps the design frame on every window; a
    // taller window then shows it whole with bands above and below.
    static Scene* createLetterboxed() { return createNode<Scene>(true); }
    bool init() override { return init(false); }
    bool init(bool letterboxed);
    Size getFrameSize() const { return getContentSize(); }
};

}  // namespace engine
