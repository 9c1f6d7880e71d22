// GameLayer: the board of the level being played and the gesture rules that draw on it.
#pragma once

#include <vector>

#include "engine/events.h"
#include "engine/layer.h"

class Ball;
class Bridge;
class Line;
class RoundRectNode;

class GameLayer : public engine::ColorLayer {
public:
    // Builds the board of the level loaded into GameOption; nullptr when that fails.
    static GameLayer* create();
    // The board initialised most recently (nullptr once it is gone).
    static GameLayer* getInstance();
    ~GameLayer() override;

    using engine::ColorLayer::init;
    bool init() override;

    // The play screen forwards its touches here; begin and move use only the first touch.
    virtual void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void onTouchesCancelled(const std::vector<engine::Touch*>& touches,
                                    engine::Event* event);

    // The gesture that just ended was a move.
    bool isIncMove() const { return incMove; }
    // Every pair follows its stored solution (a board without pairs is never finished).
    bool isLevelFinish() const;
    void showHint();
    bool isHintShown() const;
    // Rebuilds the background for the stored theme and restyles every dot.
    void updateStyle();

    // One drawing step of the current pipe.
    void addLine(Ball* ball, int index);
    Ball* ballWithIndex(int index) const;
    // Prefers the upper pass on a bridge cell.
    Line* lineWithIndex(int index) const;
    Bridge* bridgeWithIndex(int index) const;

    const std::vector<Ball*>& getBalls() const { return balls; }
    const std::vector<Bridge*>& getBridges() const { return bridges; }
    Ball* getCurrentBall() const { return currentBall; }
    Ball* getLastBall() const { return lastBall; }
    RoundRectNode* getBackgroundNode() const { return backgroundNode; }
    engine::Layer* getGridLayer() const { return gridLayer; }
    engine::Layer* getHintLayer() const { return hintLayer; }
    // N, the cells on each side.
    int getSize() const { return size; }

private:
    void addDesign();
    void addBackgroundNode(uint8_t alpha);
    void addPairs();
    // Board coordinates of the first touch; false when it is off the board.
    bool touchCell(const std::vector<engine::Touch*>& touches, int& cell) const;
    void commitHides();

    engine::Layer* hintLayer = nullptr;
    RoundRectNode* backgroundNode = nullptr;
    bool incMove = false;
    std::vector<Ball*> balls;
    std::vector<Bridge*> bridges;
    Ball* lastBall = nullptr;
    Ball* currentBall = nullptr;
    engine::Layer* gridLayer = nullptr;
    int size = 0;
};
