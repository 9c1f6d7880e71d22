/*
 * Draws a rectangle of a cached texture, stretched to the node's content size. The setPicture()
 * overloads set texture, source rectangle and content size together, so a different size has to be
 * set after them. draw() then paints the rectangle once, or as four pieces around a hidden middle,
 * while drawBands() repeats it in mirrored copies across the window. Without a texture both draw
 * nothing.
 */
#include "engine/sprite.h"

#include <cmath>
#include <utility>

#include "renderer.h"
#include "texture_cache.h"

namespace engine {

bool Sprite::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

// Succeeds even when the picture is missing: the sprite then has an empty size and stays
// invisible.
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

// The rectangle is taken as given, in the picture's design units, and is not cut to the picture's
// bounds.
void Sprite::setPicture(const std::string& file, Rect rect) {
    file_ = file;
    texture_ = TextureCache::instance().picture(file);
    rect_ = texture_ != nullptr ? rect : Rect();
    setContentSize(rect_.size);
}

void Sprite::draw(Renderer& renderer, const Affine& transform) {
    if (texture_ == nullptr) {
        return;
    }
    const Size size = getContentSize();
    const Rgba tint(getColor(), getOpacity());
    const Rect& hidden = hiddenInside_;
    // The hidden rectangle must lie strictly inside on all four sides; if it is empty or touches
    // an edge, the whole picture is drawn.
    if (hidden.size.width <= 0 || hidden.size.height <= 0 || rect_.size.width <= 0 ||
        rect_.size.height <= 0 || hidden.minX() <= rect_.minX() || hidden.maxX() >= rect_.maxX() ||
        hidden.minY() <= rect_.minY() || hidden.maxY() >= rect_.maxY()) {
        renderer.drawTexture(*texture_, transform, {0, 0, size.width, size.height}, rect_,
                             flippedX_, flippedY_, tint);
        return;
    }
    // The frame around the hidden rectangle: the bands above and below it, then its sides.
    const float kx = size.width / rect_.size.width;
    const float ky = size.height / rect_.size.height;
    // Example: a 100 x 50 rectangle shown at 200 x 100 gives kx = ky = 2. The band from y 0 to 10
    // gets top 100 and bottom 80, as picture y runs downwards.
    const auto piece = [&](float x0, float y0, float x1, float y1) {
        // Picture units to the node's, y up; a flip mirrors where the piece lies.
        float left = (x0 - rect_.minX()) * kx;
        float right = (x1 - rect_.minX()) * kx;
        if (flippedX_) {
            // Swapped first so the width stays positive: 0 to 40 in a width of 200 becomes 160 to
            // 200.
            std::swap(left, right);
            left = size.width - left;
            right = size.width - right;
        }
        float bottom = size.height - (y1 - rect_.minY()) * ky;
        float top = size.height - (y0 - rect_.minY()) * ky;
        if (flippedY_) {
            std::swap(bottom, top);
            bottom = size.height - bottom;
            top = size.height - top;
        }
        return Renderer::TexturePiece{{left, bottom, right - left, top - bottom},
                                      {x0, y0, x1 - x0, y1 - y0}};
    };
    // The side pieces span only the hidden rectangle's height, so no two pieces overlap; a
    // translucent tint would blend twice there.
    const Renderer::TexturePiece pieces[] = {
        piece(rect_.minX(), rect_.minY(), rect_.maxX(), hidden.minY()),
        piece(rect_.minX(), hidden.maxY(), rect_.maxX(), rect_.maxY()),
        piece(rect_.minX(), hidden.minY(), hidden.minX(), hidden.maxY()),
        piece(hidden.maxX(), hidden.minY(), rect_.maxX(), hidden.maxY()),
    };
    renderer.drawTexturePieces(*texture_, transform, pieces, 4, flippedX_, flippedY_, tint);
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
    // Guards the divisions below, and keeps a tiny sprite from needing a huge number of copies.
    if (width < 1 || height < 1) {
        return;
    }
    const float left = std::min(origin.x, far.x);
    const float bottom = std::min(origin.y, far.y);
    // Example: a window from 0 to 1000, left 300 and width 400 give floor(-0.75) = -1 and
    // ceil(1.75) - 1 = 1. Columns -1 to 1 then cover -100 to 1100.
    const int firstColumn = static_cast<int>(std::floor((window.minX() - left) / width));
    const int lastColumn = static_cast<int>(std::ceil((window.maxX() - left) / width)) - 1;
    const int firstRow = static_cast<int>(std::floor((window.minY() - bottom) / height));
    const int lastRow = static_cast<int>(std::ceil((window.maxY() - bottom) / height)) - 1;
    const Rgba tint(getColor(), getOpacity());
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const Rect copy{column * size.width, row * size.height, size.width, size.height};
            // Odd copies are mirrored so that neighbours meet at the same picture edge. Comparing
            // with 0 matters for negative columns, where -1 % 2 is -1.
            renderer.drawTexture(*texture_, transform, copy, rect_, flippedX_ != (column % 2 != 0),
                                 flippedY_ != (row % 2 != 0), tint);
        }
    }
}

}  // namespace engine
