/*
 * Creates sprites, backgrounds and labels and hangs them on a given node. addScreenBackground
 * builds on the others: a white layer first, then a centred picture from addBackground, which
 * fillWindow scales to cover the window. A picture that cannot be created travels through as a
 * null sprite, so callers must check what they get back.
 */
#include "common/common.h"

#include <algorithm>

#include "engine/layer.h"
#include "engine/scene_runner.h"

engine::Sprite* Common::addBackground(engine::Node* node, std::string file) {
    engine::Size size = node->getContentSize();
    return addSprite(node, std::move(file), engine::Vec2(0.5f * size.width, 0.5f * size.height));
}

engine::Sprite* Common::addSprite(engine::Node* node, std::string file, engine::Vec2 position) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (sprite) {
        sprite->setPosition(position);
        node->addChild(sprite);
    }
    return sprite;
}

void Common::fillWindow(engine::Sprite* background) {
    const engine::Size picture =
        background != nullptr ? background->getContentSize() : engine::Size();
    // The divisions below need both sides above 0.
    if (picture.width <= 0 || picture.height <= 0) {
        return;
    }
    // The window's frame, not the screen's: a letterboxed screen's background still covers a
    // taller window. On the design frame this is 1: the picture is the frame's size.
    const engine::Size window = engine::SceneRunner::instance().frameForWindow();
    // The larger ratio covers both directions and lets the rest overhang: a 100 x 200 picture in a
    // 200 x 300 window gets max(2, 1.5) = 2 and is drawn 200 x 400.
    background->setScale(std::max(window.width / picture.width, window.height / picture.height));
    background->setFillsWindow(true);
}

engine::Sprite* Common::addScreenBackground(engine::Node* node, std::string file) {
    // Added whether or not the picture loads, so a missing picture still leaves a white ground.
    node->addChild(engine::ColorLayer::create(engine::Rgba(255, 255, 255, 255)));
    engine::Sprite* background = addBackground(node, std::move(file));
    fillWindow(background);
    return background;
}

engine::Label* Common::addLabel(engine::Node* node, const std::string& text, float fontSize,
                                engine::Rgba color, engine::Vec2 anchor, engine::Vec2 position) {
    auto* label = engine::Label::create(text, "Roboto-Regular.ttf", fontSize);
    label->setTextColor(color);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    node->addChild(label);
    return label;
}
