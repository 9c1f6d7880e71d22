/*
 * Draws a picture, or a rectangle cut from it, as a scene node. Choosing a picture looks it up in
 * the shared texture cache, then records the source rectangle and sets the content size from it.
 * Both drawing methods stretch that rectangle over the current content size, so a later size
 * change scales the picture. With no texture, the rectangle is empty and nothing is drawn.
 */
#include "engine/sprite.h"

#include <cmath>

#include "renderer.h"
#include "texture_cache.h"

namespace engine {

bool Sprite::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::init(const std::string& file) {
    init();
    setPicture(file);
    return true;
}

bool Sprite::init(const std::string& file, Rect rect) {
    init();
    setPicture(file, rect);
    return true;
}

Sprite::~Sprite() = default;

void Sprite::setPicture(const std::string& file) {
    file_ = file;
    texture_ = TextureCache::instance().picture(file);
    if (texture_ != nullptr) {
        rect_ = Rect(0, 0, texture_->designSize.width, texture_->designSize.height);
    } else {
        rect_ = Rect();
    }
    setContentSize(rect_.size);
}

void Sprite::setPicture(const std::string& file, Rect rect) {
    file_ = file;
    texture_ = TextureCache::instance().picture(file);
    // The given rectangle is used as it is, without a check against the picture's bounds.
    rect_ = texture_ != nullptr ? rect : Rect();
    setContentSize(rect_.size);
}

void Sprite::draw(Renderer& renderer, const Affine& transform) {
    if (texture_ == nullptr) {
        return;
    }
    Size size = getContentSize();
    renderer.drawTexture(*texture_, transform, {0, 0, size.width, size.height}, rect_, flippedX_,
                         flippedY_, Rgba(getColor(), getOpacity()));
}

void Sprite::drawBands(Renderer& renderer, const Affine& transform) {
    const Size size = getContentSize();
    if (texture_ == nullptr || size.width <= 0 || size.height <= 0) {
        return;
    }
    // The copies needed each way, from the sprite's own place to the window's edges.
    const Rect window = renderer.frameFit().windowInDesign();
    const Vec2 origin = transform.apply({0, 0});
    const Vec2 far = transform.apply({size.width, size.height});
    const float width = std::fabs(far.x - origin.x);
    const float height = std::fabs(far.y - origin.y);
    // Keeps the divisions below away from zero and bounds the number of copies.
    if (width < 1 || height < 1) {
        return;
    }
    const float left = std::min(origin.x, far.x);
    const float bottom = std::min(origin.y, far.y);
    // Column 0 is the sprite's own place. With a window from 0 to 800, left 300 and width 100, the
    // columns run from -3 to 4, eight copies in all.
    const int firstColumn = static_cast<int>(std::floor((window.minX() - left) / width));
    const int lastColumn = static_cast<int>(std::ceil((window.maxX() - left) / width)) - 1;
    const int firstRow = static_cast<int>(std::floor((window.minY() - bottom) / height));
    const int lastRow = static_cast<int>(std::ceil((window.maxY() - bottom) / height)) - 1;
    const Rgba tint(getColor(), getOpacity());
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const Rect copy{column * size.width, row * size.height, size.width, size.height};
            // Odd copies are mirrored, so neighbours meet at the same picture edge. Comparing with
            // zero matters because -3 % 2 is -1 in C++.
            renderer.drawTexture(*texture_, transform, copy, rect_, flippedX_ != (column % 2 != 0),
                                 flippedY_ != (row % 2 != 0), tint);
        }
    }
}

}  // namespace engine
