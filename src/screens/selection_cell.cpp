/*
 * Gives list rows their common base: a size, a background and a highlight that select switches on
 * and off. A subclass calls initRow first, as addRowBackground takes its width from the cell.
 */
#include "screens/selection_cell.h"

#include "engine/scene_runner.h"

void SelectionCell::select(bool on) {
    // highlight_ is null until addRowBackground has run, so a row needs its background before it
    // can be pressed.
    highlight_->setVisible(on);
}

bool SelectionCell::initRow(float height) {
    if (!engine::TableViewCell::init()) {
        return false;
    }
    setContentSize({engine::SceneRunner::instance().getWindowSize().width, height});
    return true;
}

engine::Size SelectionCell::addRowBackground(engine::Rgba colour, float height, float y) {
    rowBackground_ = engine::ColorLayer::create(colour, getContentSize().width, height);
    rowBackground_->setPosition(0, y);
    addChild(rowBackground_);
    engine::Size background = rowBackground_->getContentSize();

    highlight_ =
        engine::ColorLayer::create(engine::Rgba(0, 0, 0, 25), background.width, background.height);
    highlight_->setVisible(false);
    // As a child of the background, the highlight moves with it and needs no position of its own.
    rowBackground_->addChild(highlight_);
    return background;
}

std::string SelectionCell::progressText(int done, int total) {
    return std::to_string(done) + "/" + std::to_string(total);
}
