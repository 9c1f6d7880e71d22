#include "board/line.h"

#include <algorithm>

#include "board/board_model.h"
#include "board/bridge.h"
#include "board/game_layer.h"
#include "common/theme.h"
#include "engine/log.h"
#include "level/game_option.h"

namespace {
// Stacking on the board: squares under the grid, segments over it, upper passes over bridges;
// each pass's edges just under its segments (after the grid and the bridges at the same z).
constexpr int kSquareZ = 1;
constexpr int kUpperSquareZ = 2;
constexpr int kEdgeZ = 3;
constexpr int kSegmentZ = 4;
constexpr int kUpperEdgeZ = 5;
constexpr int kUpperSegmentZ = 6;

// A pipe picture holds the step and, below it, the step's edge: one texture, so every edge and
// step of a pass goes out in one draw call, the edges first.
const engine::Rect kStepPart{0, 0, 172, 128};
const engine::Rect kEdgePart{0, 144, 182, 56};
// The step drawn above is opaque over the straight part of its band: in the edge's units (5
// wider, 36 higher up) x 27 to 155 and y 6 to 50, here less the reach of filtering at the small
// copies the board's cells are drawn from.
const engine::Rect kEdgeHiddenInside{kEdgePart.minX() + 31, kEdgePart.minY() + 10, 120, 36};
}  // namespace

Line* Line::create(int index, engine::Rgba color, engine::Vec2 from, Bridge* bridge) {
    return engine::createNode<Line>(index, color, from, bridge);
}

Line::~Line() = default;

bool Line::init(int cell, engine::Rgba color, engine::Vec2 from, Bridge* bridge) {
    if (!Layer::init()) {
        return false;
    }
    GameOption* option = GameOption::getInstance();
    const float s = option->getCellSize();
    const engine::Vec2 p = option->getPoint(cell);
    hideLine = false;
    setContentSize({s, s});
    setPosition(p);
    index = cell;

    const int fromCell = from == engine::Vec2::zero() ? BoardModel::kNone : option->getIndex(from);
    overlayBrige =
        BoardModel::isUpperPass(option->getSize(), fromCell, index,
                                bridge != nullptr ? bridge->getIndex() : BoardModel::kNone);
    const bool ordinary = !overlayBrige;
    setLocalZOrder(ordinary ? kSegmentZ : kUpperSegmentZ);

    // A corner cell's square reaches past the panel's rounded corner: it stays see-through.
    const int n = std::max(option->getSize(), 1);
    const int row = cell / n;
    const int column = cell % n;
    const bool corner = (row == 0 || row == n - 1) && (column == 0 || column == n - 1);
    squareOverPanel = !overlayBrige && !corner;
    background = engine::ColorLayer::create(
        pipeSquareColour(storedTheme(), color.rgb(), !squareOverPanel), s, s);
    background->setPosition(p.x - s / 2, p.y - s / 2);
    if (GameLayer* board = GameLayer::getInstance()) {
        board->addChild(background, ordinary ? kSquareZ : kUpperSquareZ);
    } else {
        engine::log("Line: no board for the square of cell %d", cell);
        background = nullptr;
    }

    drawLine = engine::Sprite::create(
        GameOption::gameImageFileName(ordinary ? kItemLineRounded : kItemLineBridgeRounded),
        kStepPart);
    drawLine->setColor(color.rgb());
    addChild(drawLine);

    if (from == engine::Vec2::zero()) {
        // The first segment of a pipe shows only its square.
        drawLine->setVisible(false);
        drawLine->setOpacity(0);
    } else if (from.x < p.x) {
        drawLine->setPosition(-s / 2, 0);
        drawLine->setRotation(0);
    } else if (from.x > p.x) {
        drawLine->setPosition(s / 2, 0);
        drawLine->setRotation(0);
    } else if (from.y < p.y) {
        drawLine->setPosition(0, -s / 2);
        drawLine->setRotation(90);
    } else if (from.y > p.y) {
        drawLine->setPosition(0, s / 2);
        drawLine->setRotation(90);
    }

    if (bridge != nullptr) {
        const float bridgeX = bridge->getPositionX();
        drawLine->setFlippedX(bridgeX < p.x || (bridgeX == p.x && from.x > p.x));
    }

    setBackgroundHide(true);
    const float height = drawLine->getContentSize().height;
    if (height > 0) {
        drawLine->setScale(s / height);
    }
    addEdge(ordinary, color.rgb());
    return true;
}

void Line::addEdge(bool ordinary, engine::Rgb color) {
    GameLayer* board = GameLayer::getInstance();
    if (board == nullptr) {
        return;
    }
    edgeLine = engine::Sprite::create(drawLine->getFile(), kEdgePart);
    edgeLine->setColor(pipeEdgeColour(storedTheme(), color));
    edgeLine->setPosition(getPosition() + drawLine->getPosition());
    edgeLine->setRotation(drawLine->getRotation());
    edgeLine->setFlippedX(drawLine->isFlippedX());
    // The step's scale: the edge is only as high as its band, not a cell.
    edgeLine->setScale(drawLine->getScaleX());
    edgeLine->setVisible(drawLine->isVisible());
    edgeLine->setOpacity(drawLine->getOpacity());
    edgeLine->setHiddenInside(kEdgeHiddenInside);
    board->addChild(edgeLine, ordinary ? kEdgeZ : kUpperEdgeZ);
}

void Line::updateStyle(int theme) {
    if (edgeLine != nullptr) {
        edgeLine->setColor(pipeEdgeColour(theme, drawLine->getColor()));
    }
    if (background != nullptr) {
        const engine::Rgba square = pipeSquareColour(theme, drawLine->getColor(), !squareOverPanel);
        background->setColor(square.rgb());
        background->setOpacity(square.a);
    }
}

void Line::setHideLine(bool hide) {
    hideLine = hide;
    drawLine->setVisible(!hide);
    if (edgeLine != nullptr) {
        edgeLine->setVisible(!hide);
    }
}

void Line::setBackgroundHide(bool hide) {
    if (background != nullptr) {
        background->setVisible(!hide);
    }
}

bool Line::isBackgroundHide() const {
    return background == nullptr || !background->isVisible();
}

void Line::removeFromParent() {
    if (background != nullptr) {
        background->removeFromParent();
        background = nullptr;
    }
    if (edgeLine != nullptr) {
        edgeLine->removeFromParent();
        edgeLine = nullptr;
    }
    engine::Layer::removeFromParent();
}
