// FirstLevelGuide: on the first level of Classic and of Bridge, until the player's first
// stroke, a finger shows one pair being joined; on Bridge it crosses a bridge and a line of text
// says what a bridge is.
#pragma once

#include <vector>

#include "engine/draw_node.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "play/guide_stroke.h"

class GameLayer;

class FirstLevelGuide : public engine::Node {
public:
    const char* kind() const override { return "FirstLevelGuide"; }
    // The guide belongs on the first 5 x 5 level of Classic and of Bridge until that level has
    // been cleared once.
    static bool isWanted(int mode, int grid, int level);
    // Remembers a clear of a level with a guide, so that the guide does not come back.
    static void levelCleared(int mode, int grid, int level);

    // The guide over `board`; `acrossBridge` for Bridge's, which crosses a bridge where the
    // level has one and then says so in a line centred at `captionCentre`. nullptr when the
    // board has no pair to show.
    static FirstLevelGuide* create(GameLayer* board, bool acrossBridge, engine::Vec2 captionCentre);
    ~FirstLevelGuide() override;

    using engine::Node::init;
    bool init(GameLayer* board, bool acrossBridge, engine::Vec2 captionCentre);
    void update(float dt) override;
    // Takes the guide away, and its trail off the board.
    void dismiss();

    const GuideStroke& getStroke() const { return stroke; }
    engine::Sprite* getFinger() const { return finger; }
    static constexpr const char* kCaption = "Pipes cross on bridges";

private:
    void addCaption(engine::Vec2 centre);
    // The fingertip `progress` cells along the stroke, on screen.
    engine::Vec2 tipAt(float progress) const;
    void drawTrail(float progress);

    GuideStroke stroke;
    std::vector<engine::Vec2> boardPath;  // the stroke's cells on the board
    engine::Rgba colour;
    std::vector<engine::Vec2> otherDots;  // the other pairs' dots, on screen
    float dotRadius = 0;
    float time = 0;
    engine::Sprite* finger = nullptr;
    // On the board, under its dots; a plain reference, taken off by dismiss().
    engine::DrawNode* trail = nullptr;
    float bandWidth = 0;
};
