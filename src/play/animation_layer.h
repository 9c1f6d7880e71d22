// AnimationLayer: fruit groups drifting behind the board.
#pragma once

#include "engine/layer.h"

class AnimationLayer : public engine::Layer {
public:
    const char* kind() const override { return "AnimationLayer"; }
    static AnimationLayer* create() { return engine::createNode<AnimationLayer>(); }
    bool init() override;

    void initDesign();
    // Starts one fruit group; when it has crossed the window it starts the next one.
    void randomNew();
};
