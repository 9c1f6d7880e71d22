// Label: TrueType text, rendered once per change of text and cached.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/text_align.h"

namespace engine {

struct Texture;

class Label : public Node {
public:
    const char* kind() const override { return "Label"; }
    // font is a file name found through the search paths ("Roboto-Regular.ttf").
    // dimensions (0, 0) means no fixed text box: the content size is the text's size.
    static Label* create(const std::string& text, const std::string& font, float size,
                         Size dimensions = {}, HAlign hAlign = HAlign::Left,
                         VAlign vAlign = VAlign::Top) {
        return createNode<Label>(text, font, size, dimensions, hAlign, vAlign);
    }
    bool init() override;
    bool init(const std::string& text, const std::string& font, float size, Size dimensions,
              HAlign hAlign, VAlign vAlign);
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Text colour (the default is white); setColor() tints on top of it.
    void setTextColor(Rgba color);
    Rgba getTextColor() const { return textColor_; }
    const std::string& getFont() const { return font_; }
    float getFontSize() const { return fontSize_; }

    void draw(Renderer& renderer, const Affine& transform) override;

private:
    void render();

    std::string text_;
    std::string font_;
    float fontSize_ = 12;
    Size dimensions_;
    HAlign hAlign_ = HAlign::Left;
    VAlign vAlign_ = VAlign::Top;
    Rgba textColor_;
    std::shared_ptr<Texture> texture_;
    // The same text rendered at the pixels it covers on screen, when that is not its design
    // size: drawn in its place, so text is as sharp on a dense screen as on a plain one.
    std::shared_ptr<Texture> sharp_;
    float sharpScale_ = 1;
    bool dirty_ = true;
};

}  // namespace engine
