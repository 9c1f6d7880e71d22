// PauseLayer: the pause overlay with the theme choice.
#pragma once

#include "common/theme.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/sprite.h"

// Lets the player resume, replay, leave or switch theme over a shaded play screen, keeping a mark
// on the stored theme's button.
class PauseLayer : public engine::ColorLayer {
public:
    const char* kind() const override { return "PauseLayer"; }
    static PauseLayer* create() { return engine::createNode<PauseLayer>(); }
    ~PauseLayer() override;
    bool init() override;

    void addDesign();
    void updateSelect();

private:
    void chooseTheme(int theme);

    // Indexed by theme number; null until addDesign fills it.
    engine::ImageButton* themeButtons[kThemeCount] = {};
    engine::Sprite* selectMark = nullptr;
};
