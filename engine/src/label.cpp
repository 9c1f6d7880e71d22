/*
 * Turns text into a texture when it changes and draws that texture aligned in the label's box. The
 * box is measured from the texture at design size, so layout does not depend on the screen. When
 * the drawing scale is far enough from one, draw() asks the cache for a second texture at that
 * scale and puts it in the same place.
 */
#include "engine/label.h"

#include <cmath>

#include "renderer.h"
#include "texture_cache.h"

namespace engine {

namespace {

// Adding 127 rounds to the nearest: 5 and 100 give 627 / 255 = 2, where 500 / 255 would be cut to
// 1.
uint8_t multiply(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a * b + 127) / 255);
}

// Screens this close to a pixel a unit show the text as rendered at its design size.
constexpr float kSharpEnough = 0.05f;

}  // namespace

bool Label::init() {
    return init("", "", 12, {}, HAlign::Left, VAlign::Top);
}

bool Label::init(const std::string& text, const std::string& font, float size, Size dimensions,
                 HAlign hAlign, VAlign vAlign) {
    setAnchorPoint({0.5f, 0.5f});
    text_ = text;
    font_ = font;
    fontSize_ = size;
    dimensions_ = dimensions;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    render();
    return true;
}

Label::~Label() {
    TextureCache::noteTextLetGo();
}

void Label::setString(const std::string& text) {
    if (text == text_ && !dirty_) {
        return;
    }
    text_ = text;
    render();
}

void Label::setTextColor(Rgba color) {
    // The colour is applied in draw(), so changing it renders nothing anew.
    textColor_ = color;
}

// The text is rendered here, when it changes, so the content size is right at once.
void Label::render() {
    texture_ = TextureCache::instance().text(text_, font_, fontSize_, dimensions_.width, hAlign_);
    // The sharp copy shows the old text; the next draw makes another if the scale calls for it.
    sharp_ = nullptr;
    TextureCache::noteTextLetGo();
    dirty_ = false;
    Size textSize;
    if (texture_ != nullptr) {
        textSize = {static_cast<float>(texture_->width), static_cast<float>(texture_->height)};
    }
    Size size = textSize;
    // A dimension above zero fixes that side of the box; otherwise the text's own size stands.
    if (dimensions_.width > 0) {
        size.width = dimensions_.width;
    }
    if (dimensions_.height > 0) {
        size.height = dimensions_.height;
    }
    setContentSize(size);
}

void Label::draw(Renderer& renderer, const Affine& transform) {
    if (texture_ == nullptr) {
        return;
    }
    Size box = getContentSize();
    float width = static_cast<float>(texture_->width);
    float height = static_cast<float>(texture_->height);
    float x = 0;
    if (hAlign_ == HAlign::Center) {
        x = (box.width - width) / 2;
    } else if (hAlign_ == HAlign::Right) {
        x = box.width - width;
    }
    // With y up, the top is the larger value: text 24 high in a box of 40 sits at 16 for top, 8
    // for centre and 0 for bottom.
    float y = box.height - height;
    if (vAlign_ == VAlign::Center) {
        y = (box.height - height) / 2;
    } else if (vAlign_ == VAlign::Bottom) {
        y = 0;
    }
    Rgb tint = getColor();
    Rgba color{multiply(textColor_.r, tint.r), multiply(textColor_.g, tint.g),
               multiply(textColor_.b, tint.b), multiply(textColor_.a, getOpacity())};
    // Window pixels per unit of the label, its own scale included.
    const float scale = renderer.pixelsPerUnit() *
                        std::sqrt(std::fabs(transform.a * transform.d - transform.b * transform.c));
    Texture* shown = texture_.get();
    if (std::fabs(scale - 1) > kSharpEnough && scale > 0) {
        // A small change of scale keeps the copy, so a label that grows slowly is not rendered
        // each frame. One made at 2 still serves at 2.1 (0.1 against 0.105) but not at 2.2.
        if (sharp_ == nullptr || std::fabs(sharpScale_ - scale) > kSharpEnough * scale) {
            sharp_ = TextureCache::instance().text(text_, font_, fontSize_ * scale,
                                                   dimensions_.width * scale, hAlign_);
            sharpScale_ = scale;
            TextureCache::noteTextLetGo();
        }
        // Without a sharp copy the design-size texture is stretched instead.
        if (sharp_ != nullptr) {
            shown = sharp_.get();
        }
    }
    renderer.drawTexture(
        *shown, transform, {x, y, width, height},
        {0, 0, static_cast<float>(shown->width), static_cast<float>(shown->height)}, false, false,
        color);
}

}  // namespace engine
