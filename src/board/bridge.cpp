/*
 * Scales the crossing picture by its height to one cell, tints it and puts it at the cell's point,
 * so GameOption needs the level's layout before a bridge is made.
 */
#include "board/bridge.h"

#include "level/game_option.h"

Bridge* Bridge::create(int index, engine::Rgb color) {
    return engine::createNode<Bridge>(index, color);
}

Bridge::~Bridge() = default;

bool Bridge::init(int cell, engine::Rgb color) {
    GameOption* option = GameOption::getInstance();
    if (!Sprite::init(GameOption::gameImageFileName(kItemBridge))) {
        return false;
    }
    index = cell;
    const float height = getContentSize().height;
    if (height > 0) {
        setScale(option->getCellSize() / height);
    }
    setColor(color);
    setPosition(option->getPoint(cell));
    return true;
}
