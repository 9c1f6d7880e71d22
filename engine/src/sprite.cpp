#include "engine/sprite.h"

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
        rect_ =
            Rect(0, 0, static_cast<float>(texture_->width), static_cast<float>(texture_->height));
    } else {
        rect_ = Rect();
    }
    setContentSize(rect_.size);
}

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
    Size size = getContentSize();
    renderer.drawTexture(*texture_, transform, {0, 0, size.width, size.height}, rect_, flippedX_,
                         flippedY_, Rgba(getColor(), getOpacity()));
}

}  // namespace engine
