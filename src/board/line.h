// Line: one cell of a pipe, a tinted square under the cell and the picture joining it to the
// previous cell, with an edge under that picture in the theme's edge colour for the pipe.
#pragma once

#include "engine/layer.h"
#include "engine/sprite.h"
#include "engine/types.h"

class Ball;
class Bridge;

class Line : public engine::Layer {
public:
    const char* kind() const override { return "Line"; }
    // `from` is the previous cell's centre, or (0, 0) for the first segment of a pipe.
    static Line* create(int index, engine::Rgba color, engine::Vec2 from, Bridge* bridge);
    ~Line() override;

    using engine::Layer::init;
    bool init(int cell, engine::Rgba color, engine::Vec2 from, Bridge* bridge);

    void setIndex(int cell) { index = cell; }
    int getIndex() const { return index; }
    void setBallOrigin(Ball* ball) { ballOrigin = ball; }
    Ball* getBallOrigin() const { return ballOrigin; }

    // Gives the edge the theme's colour for this pipe.
    void updateStyle(int theme);
    // Hidden while another pipe covers the cell; only the picture goes, the square stays.
    void setHideLine(bool hide);
    bool isHideLine() const { return hideLine; }
    void setBackgroundHide(bool hide);
    bool isBackgroundHide() const;
    // Drawn in the upper-pass style at a bridge.
    bool isOverlayBrige() const { return overlayBrige; }
    // Its square lies wholly over the board's panel (no bridge's upper pass, no corner cell): on
    // the light board it is drawn opaque, and the panel leaves its cell out.
    bool isSquareOverPanel() const { return squareOverPanel; }
    engine::Sprite* getDrawLine() const { return drawLine; }
    engine::ColorLayer* getBackground() const { return background; }
    engine::Sprite* getEdgeLine() const { return edgeLine; }

    // Takes the square and the edge off the board too; they are the board's children, not ours.
    void removeFromParent() override;

private:
    bool hideLine = false;
    int index = 0;
    Ball* ballOrigin = nullptr;
    engine::ColorLayer* background = nullptr;
    engine::Sprite* drawLine = nullptr;
    bool overlayBrige = false;
    bool squareOverPanel = false;
    // On the board below every pipe picture of its pass, so that a pipe's edges never cross
    // its own pictures at the joints; follows drawLine in place and visibility.
    engine::Sprite* edgeLine = nullptr;

    void addEdge(bool ordinary, engine::Rgb color);
};
