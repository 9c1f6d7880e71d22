#include "screens/selection_layer.h"

#include "engine/scene_runner.h"

bool SelectionLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    addDesign();
    return true;
}

engine::Size SelectionLayer::tableCellSizeForIndex(engine::TableView*, long) {
    return {engine::SceneRunner::instance().getWindowSize().width, rowHeight()};
}

void SelectionLayer::addTable(float titleSpace, float startOffset) {
    engine::Size window = engine::SceneRunner::instance().getWindowSize();
    table_ =
        engine::TableView::create(this, {window.width, window.height - titleSpace}, startOffset);
    table_->setDelegate(this);
    table_->setPosition(0, 0);
    addChild(table_);
    // The table fills itself when it is created: one query per row shown, once.
}
