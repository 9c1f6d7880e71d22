/*
 * Gives layers the window's size and scenes the size of the adopted frame, and fills a colour
 * layer's box with its colour and opacity. The fills-window flag decides whether a colour layer
 * can also report an alpha for Node::visit() to fold into the pictures beneath it.
 */
#include "engine/layer.h"

#include "engine/scene_runner.h"
#include "renderer.h"

namespace engine {

namespace {

// Window-sized, placed by the lower-left corner, turning and scaling about the centre.
void makeWindowSized(Node& node) {
    node.setContentSize(SceneRunner::instance().getWindowSize());
    node.setAnchorPoint({0.5f, 0.5f});
    node.setIgnoreAnchorForPosition(true);
}

}  // namespace

bool Layer::init() {
    makeWindowSized(*this);
    return true;
}

bool ColorLayer::init() {
    return init(Rgba(0, 0, 0, 0));
}

bool ColorLayer::init(Rgba color) {
    if (!Layer::init()) {
        return false;
    }
    setColor(color.rgb());
    setOpacity(color.a);
    setFillsWindow(true);
    return true;
}

bool ColorLayer::init(Rgba color, float width, float height) {
    if (!init(color)) {
        return false;
    }
    // The call above sized the layer to the window and set the flag, so both are replaced after
    // it.
    setFillsWindow(false);
    setContentSize({width, height});
    return true;
}

void ColorLayer::draw(Renderer& renderer, const Affine& transform) {
    Size size = getContentSize();
    renderer.fillRect(transform, {0, 0, size.width, size.height}, Rgba(getColor(), getOpacity()));
}

uint8_t ColorLayer::dimmingAlpha() const {
    const Rgb c = getColor();
    // Zero tells visit() there is nothing to fold, and the layer is then drawn as usual.
    return fillsWindow() && c.r == 0 && c.g == 0 && c.b == 0 ? getOpacity() : 0;
}

void ColorLayer::drawBands(Renderer& renderer, const Affine&) {
    // The layer's own transform is left out, so moving or scaling it does not shift the bands.
    renderer.fillRect(Affine::identity(), renderer.frameFit().windowInDesign(),
                      Rgba(getColor(), getOpacity()));
}

bool Scene::init(bool letterboxed) {
    setContentSize(SceneRunner::instance().adoptFrame(letterboxed));
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorForPosition(true);
    return true;
}

}  // namespace engine
