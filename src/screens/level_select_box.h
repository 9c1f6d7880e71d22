// LevelSelectBox: one numbered level box, with a star once the level is cleared.
#pragma once

#include "engine/label.h"
#include "engine/layer.h"
#include "engine/sprite.h"

class LevelSelectBox : public engine::Layer {
public:
    const char* kind() const override { return "LevelSelectBox"; }
    static constexpr float kPressedScale = 0.9f;

    static LevelSelectBox* create(int level);
    bool init() override { return engine::Layer::init(); }
    bool init(int level);

    void updateWithLevel(int mode, int grid, int level);
    void select(bool on);
    // The soft green square inside the frame that marks the level to play next.
    void setNextMark(bool shown);
    bool hasNextMark() const;

    virtual int getLevel() const { return level_; }
    virtual void setLevel(int level) { level_ = level; }
    virtual int getLevelType() const { return levelType_; }
    virtual void setLevelType(int levelType) { levelType_ = levelType; }

    engine::Sprite* getBoxImage() const { return boxImage_; }
    engine::Sprite* getStar() const { return star_; }
    engine::Label* getNumberLabel() const { return numberLabel_; }

private:
    engine::Sprite* boxImage_ = nullptr;
    engine::Sprite* star_ = nullptr;
    engine::Label* numberLabel_ = nullptr;
    engine::Sprite* nextMark_ = nullptr;
    int level_ = 0;
    int levelType_ = 0;
};
