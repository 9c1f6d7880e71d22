// Bridge: the picture marking a cell where two pipes may cross, one along each axis.
#pragma once

#include "engine/sprite.h"
#include "engine/types.h"

class Bridge : public engine::Sprite {
public:
    const char* kind() const override { return "Bridge"; }
    static Bridge* create(int index, engine::Rgb color);
    ~Bridge() override;

    using engine::Sprite::init;
    bool init(int cell, engine::Rgb color);

    void setIndex(int cell) { index = cell; }
    int getIndex() const { return index; }

private:
    int index = 0;
};
