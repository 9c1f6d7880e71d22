// LoadingScene: counts the levels of every pack in its first frame, then opens the main menu.
#pragma once

#include "engine/layer.h"

class LoadingScene : public engine::Layer {
public:
    const char* kind() const override { return "LoadingScene"; }
    static engine::Scene* createScene();
    static LoadingScene* create() { return engine::createNode<LoadingScene>(); }
    bool init() override;
    void addDesign();
    // The first frame: counts the levels, then replaces itself by the main menu.
    void update(float dt) override;
    // Reads the twenty packs and stores their level counts in Common.
    static void countLevels();
};
