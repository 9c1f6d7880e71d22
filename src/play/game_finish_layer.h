// GameFinishLayer: the level-cleared overlay.
#pragma once

#include "engine/layer.h"

class GameFinishLayer : public engine::Layer {
public:
    static GameFinishLayer* create() { return engine::createNode<GameFinishLayer>(); }
    ~GameFinishLayer() override;
    bool init() override;

    // Builds the overlay for a game won in `move` moves and `time` whole seconds.
    void addDesign(int move, int time);

private:
    void addButtons(engine::Node* panel);
    void countClear();
};
