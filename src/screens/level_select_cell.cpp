/*
 * Lays out a row of level boxes, fills them with consecutive levels and finds the box under a
 * touch. The row is reusable: updateLevel() gives the boxes their levels, and markLevel() follows
 * it because it compares against those levels. select() keeps the pressed box in selectedBox_ for
 * the tap handler until a release clears it.
 */
#include "screens/level_select_cell.h"

#include "engine/scene_runner.h"
#include "screens/selection_screen.h"

namespace {
// Box centres as fractions of the row's width.
constexpr float kBoxColumns[LevelSelectCell::kBoxCount] = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
// Boxes draw over anything else the row might get.
constexpr int kBoxZOrder = 1;
// Any level will do: the first updateLevel() replaces it.
constexpr int kPlaceholderLevel = 10;
}  // namespace

LevelSelectCell* LevelSelectCell::create() {
    return engine::createNode<LevelSelectCell>();
}

bool LevelSelectCell::init() {
    if (!engine::TableViewCell::init()) {
        return false;
    }
    float width = engine::SceneRunner::instance().getWindowSize().width;
    setContentSize({width, kCellHeight});
    selectedBox_ = nullptr;
    for (float column : kBoxColumns) {
        LevelSelectBox* box = LevelSelectBox::create(kPlaceholderLevel);
        box->setPosition(column * width, 0.5f * kCellHeight);
        addChild(box, kBoxZOrder);
        boxes_.push_back(box);
    }
    return true;
}

// The grid and mode are read from the stored selection on each call. With first = 10 the boxes
// hold levels 10 to 14 and show 11 to 15.
void LevelSelectCell::updateLevel(int first) {
    int grid = selection::storedGrid();
    int mode = selection::storedMode();
    for (int i = 0; i < kBoxCount; ++i) {
        boxes_[i]->updateWithLevel(mode, grid, first + i);
    }
}

void LevelSelectCell::markLevel(int level) {
    for (LevelSelectBox* box : boxes_) {
        // Sets every box, so a mark left from the row's previous use is cleared; a level outside
        // the row leaves none marked.
        box->setNextMark(box->getLevel() == level);
    }
}

void LevelSelectCell::select(engine::Vec2 worldPoint, bool on) {
    // A release ignores the point, so it also works when the finger has moved off the box.
    if (!on) {
        selectedBox_ = nullptr;
        for (LevelSelectBox* box : boxes_) {
            box->select(false);
        }
        return;
    }
    // Box positions are relative to the row, so the point is converted before comparing.
    engine::Vec2 point = convertToNodeSpace(worldPoint);
    for (LevelSelectBox* box : boxes_) {
        engine::Vec2 centre = box->getPosition();
        engine::Size size = box->getContentSize();
        // The position is the box's centre, so half the size is taken off to get the rectangle's
        // corner. A point between boxes matches none and changes nothing.
        engine::Rect area(centre.x - size.width / 2, centre.y - size.height / 2, size.width,
                          size.height);
        if (area.containsPoint(point)) {
            box->select(true);
            selectedBox_ = box;
            return;
        }
    }
}
