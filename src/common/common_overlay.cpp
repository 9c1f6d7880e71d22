#include "common/common.h"

#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/scene_runner.h"

void Common::addOverlayMenu(engine::Node* node) {
    addOverlayMenu(node, -10);
}

void Common::addOverlayMenu(engine::Node* node, int zOrder) {
    engine::Size window = engine::SceneRunner::instance().getWindowSize();
    // Two empty layers: a window-sized button that draws nothing and swallows every touch.
    auto* catcher = engine::NodeButton::create(engine::Layer::create(), engine::Layer::create());
    catcher->setPosition(0.5f * window.width, 0.5f * window.height);
    auto* menu = engine::Menu::create({catcher});
    menu->setPosition(0, 0);
    // Whatever a finger held down under the overlay when it opened lets go, unfired.
    menu->setModal(true);
    node->addChild(menu, zOrder);
}
