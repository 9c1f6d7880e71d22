/*
 * Builds and fills one row of the mode list. init() lays the row out once with placeholder
 * progress and the first icon; update() then puts in the name, colour, icon and progress of a
 * mode, so a recycled row can serve another mode. For the total, modes 0 and 1 add up the level
 * counts of their grids, while other modes show a fixed number.
 */
#include "screens/mode_select_cell.h"

#include <string>
#include <vector>

#include "screens/mode_info.h"
#include "screens/selection_screen.h"
#include "store/data_helper.h"

namespace {
constexpr float kCellHeight = 140;
constexpr float kIconWidth = 120;
constexpr float kIconSide = 160;
// Modes that are not out yet announce this many levels.
constexpr int kComingSoonTotal = 5000;
constexpr int kGridsPerMode = 10;
const char* const kFont = "Roboto-Regular.ttf";

bool isOut(int mode) {
    return mode == 0 || mode == 1;
}

// The levels of each grid of a mode that is out (none listed for one that is not).
std::vector<int> levelsOfGrids(int mode) {
    std::vector<int> levels;
    // isOut() is part of the loop condition, so for mode 2 the first test fails and the list stays
    // empty.
    for (int grid = 0; isOut(mode) && grid < kGridsPerMode; ++grid) {
        levels.push_back(selection::levelCount(mode, grid));
    }
    return levels;
}

int totalLevels(int mode) {
    if (!isOut(mode)) {
        return kComingSoonTotal;
    }
    int total = 0;
    for (int levels : levelsOfGrids(mode)) {
        total += levels;
    }
    return total;
}
}  // namespace

ModeSelectCell* ModeSelectCell::create(int mode) {
    return engine::createNode<ModeSelectCell>(mode);
}

bool ModeSelectCell::init(int mode) {
    if (!initRow(kCellHeight)) {
        return false;
    }
    float width = getContentSize().width;
    mode_ = mode;
    engine::Size background = addRowBackground(engine::Rgba(255, 255, 0, 0), kCellHeight, 0);

    icon_ = engine::Sprite::create("stage/1.png");
    // Guards the division against a picture without a width. A picture 240 wide gets the scale 120
    // / 240 = 0.5.
    if (icon_->getContentSize().width > 0) {
        icon_->setScale(kIconWidth / icon_->getContentSize().width);
    }
    icon_->setPosition(0.1f * width, 0.5f * kCellHeight);
    addChild(icon_);

    nameLabel_ = engine::Label::create(modeName(mode), kFont, 40, {}, engine::HAlign::Left);
    nameLabel_->setTextColor(engine::Rgba(modeColor(mode), 255));
    nameLabel_->setAnchorPoint({0, 0});
    // The name stands just above 45% of the height and the description hangs just below it: in a
    // row 140 high, the name's bottom is at 65 and the description's top at 61.
    nameLabel_->setPosition(0.21f * background.width, 0.45f * background.height + 2);
    addChild(nameLabel_);

    descriptionLabel_ =
        engine::Label::create("Regular 5x5 to 14x14", kFont, 25, {}, engine::HAlign::Left);
    descriptionLabel_->setTextColor(engine::Rgba(127, 127, 127, 255));
    descriptionLabel_->setAnchorPoint({0, 1});
    descriptionLabel_->setPosition(0.21f * width, 0.45f * kCellHeight - 2);
    addChild(descriptionLabel_);

    engine::Sprite* star = engine::Sprite::create("icon_star_1.png");
    star->setPosition(0.9f * width, 0.5f * kCellHeight);
    addChild(star);

    progressLabel_ = engine::Label::create("90/90", kFont, 40, {}, engine::HAlign::Right);
    progressLabel_->setTextColor(engine::Rgba(modeColor(mode), 255));
    progressLabel_->setAnchorPoint({1, 0.5f});
    progressLabel_->setPosition(0.84f * background.width, 0.5f * background.height);
    addChild(progressLabel_);
    return true;
}

// The description is not touched here, so it keeps its text from init() whatever the mode.
void ModeSelectCell::update(int mode) {
    setMode(mode);
    engine::Rgba colour(modeColor(mode), 255);
    nameLabel_->setString(modeName(mode));
    nameLabel_->setTextColor(colour);
    progressLabel_->setTextColor(colour);
    // Picture numbers start at 1: mode 0 shows stage/1.png and mode 6 stage/7.png. The scale is
    // not set again here; init() took it from the width of stage/1.png.
    icon_->setPicture("stage/" + std::to_string(mode + 1) + ".png",
                      engine::Rect(0, 0, kIconSide, kIconSide));
    // Records of levels a pack no longer has are not counted.
    int done = DataHelper::totalComleteMode(mode, levelsOfGrids(mode));
    progressLabel_->setString(progressText(done, totalLevels(mode)));
}
