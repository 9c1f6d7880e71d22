/*
 * Draws one level box and switches its star, number, next mark and pressed look. init(int) builds
 * the parts once, and updateWithLevel() can then refill the same box for another level. The parts
 * are children of the box picture, so scaling that picture scales them together.
 */
#include "screens/level_select_box.h"

#include <string>

#include "store/data_helper.h"

namespace {
// Negative z: the white ground draws before the (tinted) box picture, and the next-level mark
// over the ground, inside the frame.
constexpr int kGroundZOrder = -1;
// Equal to the ground's value, so the mark shows over the ground because it is added after it.
constexpr int kNextMarkZOrder = -1;
}  // namespace

LevelSelectBox* LevelSelectBox::create(int level) {
    return engine::createNode<LevelSelectBox>(level);
}

// The other methods use the sprites and label made here, so a box has to come from create(level);
// the init() without arguments builds none of them.
bool LevelSelectBox::init(int level) {
    if (!engine::Layer::init()) {
        return false;
    }
    // Makes the box's position its centre, which LevelSelectCell relies on when it places boxes
    // and tests touches.
    setIgnoreAnchorForPosition(false);
    setAnchorPoint({0.5f, 0.5f});
    level_ = level;
    levelType_ = 0;

    boxImage_ = engine::Sprite::create("level_1.png");
    boxImage_->setColor(engine::Rgb(227, 6, 16));
    engine::Size image = boxImage_->getContentSize();
    setContentSize(image);
    boxImage_->setPosition(0.5f * image.width, 0.5f * image.height);
    addChild(boxImage_);

    engine::ColorLayer* ground =
        engine::ColorLayer::create(engine::Rgba(255, 255, 255, 255), image.width, image.height);
    ground->setPosition(0, 0);
    boxImage_->addChild(ground, kGroundZOrder);

    star_ = engine::Sprite::create("level_1_star.png");
    star_->setPosition(0.5f * image.width, 0.5f * image.height);
    boxImage_->addChild(star_);

    numberLabel_ = engine::Label::create("", "Roboto-Regular.ttf", 30, {}, engine::HAlign::Center);
    numberLabel_->setTextColor(engine::Rgba(80, 80, 80, 255));
    boxImage_->addChild(numberLabel_);

    nextMark_ = engine::Sprite::create("level_next.png");
    nextMark_->setPosition(0.5f * image.width, 0.5f * image.height);
    nextMark_->setVisible(false);
    boxImage_->addChild(nextMark_, kNextMarkZOrder);

    select(false);
    return true;
}

void LevelSelectBox::setNextMark(bool shown) {
    nextMark_->setVisible(shown);
}

bool LevelSelectBox::hasNextMark() const {
    return nextMark_->isVisible();
}

// Levels count from 0 but are shown from 1: level 0 reads "1". The next mark is left alone and has
// to be set separately when a box is reused.
void LevelSelectBox::updateWithLevel(int mode, int grid, int level) {
    setLevel(level);
    star_->setVisible(DataHelper::LevelComplate(mode, grid, level));
    engine::Size image = boxImage_->getContentSize();
    numberLabel_->setPosition(0.5f * image.width, 0.5f * image.height);
    numberLabel_->setString(std::to_string(level + 1));
}

void LevelSelectBox::select(bool on) {
    // A level type of -1 marks a box that never reacts.
    if (getLevelType() == -1) {
        return;
    }
    // Scales the picture and not the layer, so the content size used for touch tests stays the
    // same while the box is pressed.
    boxImage_->setScale(on ? kPressedScale : 1.0f);
}
