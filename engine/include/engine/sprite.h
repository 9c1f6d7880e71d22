// Sprite: a picture from a file, or from a rectangle of a file.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"

namespace engine {

struct Texture;

class Sprite : public Node {
public:
    const char* kind() const override { return "Sprite"; }
    // A missing or unreadable file gives an empty sprite (size 0 × 0) and one log line.
    static Sprite* create(const std::string& file) { return createNode<Sprite>(file); }
    // rect is in design units of the picture (its pixels, unless the picture is made denser for
    // sharp screens and says so), origin at the picture's top-left corner.
    static Sprite* create(const std::string& file, Rect rect) {
        return createNode<Sprite>(file, rect);
    }
    bool init() override;
    bool init(const std::string& file);
    bool init(const std::string& file, Rect rect);
    ~Sprite() override;

    // Shows another picture (whole file, or a rectangle of it); the content size follows.
    void setPicture(const std::string& file);
    void setPicture(const std::string& file, Rect rect);
    // The file as the game named it.
    const std::string& getFile() const { return file_; }
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    // A rectangle of the picture (its design units, origin top-left, as the sprite's rectangle)
    // that something opaque drawn above always hides: left undrawn, its pixels not shaded twice.
    void setHiddenInside(Rect inside) { hiddenInside_ = inside; }

    void draw(Renderer& renderer, const Affine& transform) override;
    // The sprite as it reaches beyond the frame, and mirrored copies side by side (and above
    // and below) out to the window's edges, so a background continues into the bands without a
    // seam.
    void drawBands(Renderer& renderer, const Affine& transform) override;

private:
    std::string file_;
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    Rect hiddenInside_;
};

}  // namespace engine
