/*
 * Builds and fills one row of the grid list. init() lays out the labels once with placeholder
 * texts, and update() overwrites them for the stage the row now stands for. The stage is only the
 * grid number; the mode comes from the stored selection, so that must be set before the rows are
 * filled.
 */
#include "screens/stage_select_cell.h"

#include <string>

#include "engine/sprite.h"
#include "screens/selection_screen.h"
#include "store/data_helper.h"

namespace {
constexpr float kCellHeight = 100;
constexpr float kBackgroundHeight = 80;
// Grid g is a board of (g + 5) x (g + 5) cells.
constexpr int kSmallestBoard = 5;
const char* const kFont = "Roboto-Regular.ttf";
}  // namespace

StageSelectCell* StageSelectCell::create(int stage) {
    return engine::createNode<StageSelectCell>(stage);
}

bool StageSelectCell::init(int stage) {
    if (!initRow(kCellHeight)) {
        return false;
    }
    float width = getContentSize().width;
    stage_ = stage;
    // Full width, centred vertically in the cell.
    engine::Size background = addRowBackground(engine::Rgba(0, 0, 0, 0), kBackgroundHeight,
                                               (kCellHeight - kBackgroundHeight) / 2);

    sizeLabel_ = engine::Label::create("5x5", kFont, 60, {}, engine::HAlign::Left);
    sizeLabel_->setTextColor(engine::Rgba(127, 127, 127, 255));
    sizeLabel_->setAnchorPoint({0, 0.5f});
    sizeLabel_->setPosition(0.05f * background.width, 0.5f * background.height);
    // A child of the background, which starts 10 above the cell's bottom: 40 in the background is
    // 50 in the cell, its middle.
    rowBackground_->addChild(sizeLabel_);

    engine::Sprite* star = engine::Sprite::create("icon_star_1.png");
    star->setAnchorPoint({1, 0.5f});
    star->setPosition(0.95f * width, 0.5f * kCellHeight);
    addChild(star);

    // Placed from the background's size but added to the cell, so it sits a little lower.
    progressLabel_ = engine::Label::create("90/90", kFont, 40, {}, engine::HAlign::Right);
    progressLabel_->setTextColor(sizeLabel_->getTextColor());
    progressLabel_->setAnchorPoint({1, 0.5f});
    // Measured in the cell this is 0.5 * 80 + 2 = 42, against 50 for the star.
    progressLabel_->setPosition(0.82f * background.width, 0.5f * background.height + 2);
    addChild(progressLabel_);
    return true;
}

void StageSelectCell::update(int stage) {
    setStage(stage);
    // Stage 0 gives "5X5" and stage 9 gives "14X14".
    std::string side = std::to_string(stage + kSmallestBoard);
    sizeLabel_->setString(side + "X" + side);
    int mode = selection::storedMode();
    int total = selection::levelCount(mode, stage);
    int done = DataHelper::totalComleteGrid(mode, stage, total);
    progressLabel_->setString(progressText(done, total));
}
