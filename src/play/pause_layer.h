// PauseLayer: the pause overlay with the theme choice.
#pragma once

#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/sprite.h"

// The dot themes, in "kStyle" order.
constexpr int kThemeCount = 3;
// The stored theme number; anything outside 0..2 reads as theme 0.
int storedTheme();
// Picture folder (and name) of a theme: "Orchard", "Noel", "Halloween".
const char* themeFolder(int theme);

class PauseLayer : public engine::ColorLayer {
public:
    static PauseLayer* create() { return engine::createNode<PauseLayer>(); }
    ~PauseLayer() override;
    bool init() override;

    void addDesign();
    void updateSelect();

private:
    void chooseTheme(int theme);

    engine::ImageButton* themeButtons[kThemeCount] = {};
    engine::Sprite* selectMark = nullptr;
};
