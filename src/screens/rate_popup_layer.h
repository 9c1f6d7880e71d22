// RatePopupLayer: asks the player to rate the app.
#pragma once

#include "engine/layer.h"

class RatePopupLayer : public engine::ColorLayer {
public:
    const char* kind() const override { return "RatePopupLayer"; }
    static RatePopupLayer* create() { return engine::createNode<RatePopupLayer>(); }
    bool init() override;

    void addDesign();
    void addMenuItem();

private:
    // Either answer: never ask again, then close.
    void answer(bool openStore);
};
