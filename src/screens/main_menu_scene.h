// MainMenuScene: title, play, sound switch and rating star.
#pragma once

#include "engine/layer.h"

class MainMenuScene : public engine::Layer {
public:
    const char* kind() const override { return "MainMenuScene"; }
    static engine::Scene* createScene();
    static MainMenuScene* create() { return engine::createNode<MainMenuScene>(); }
    bool init() override;
    void addDesign();
    void addMenuItem();
    // A line saying progress is not being kept, while that is so.
    void addStorageNotice();
};
