// GameLayer: the board of the level being played and the gesture rules that draw on it.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "board/board_model.h"
#include "board/finger_track.h"
#include "engine/events.h"
#include "engine/layer.h"

class Ball;
class Bridge;
class FingerCircle;
class Line;
class PanelCut;
class RoundRectNode;

class GameLayer : public engine::ColorLayer {
public:
    const char* kind() const override { return "GameLayer"; }
    // Builds the board of the level loaded into GameOption; nullptr when that fails.
    static GameLayer* create();
    // The board initialised most recently (nullptr once it is gone).
    static GameLayer* getInstance();
    ~GameLayer() override;
    // Cuts the panel to the cells no opaque square covers, then draws as any node.
    void visit(engine::Renderer& renderer, const engine::Affine& parentTransform) override;

    using engine::ColorLayer::init;
    bool init() override;

    // The play screen forwards its touches here. A gesture belongs to the finger that began it:
    // until that finger lifts, every other finger is ignored.
    virtual void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void onTouchesCancelled(const std::vector<engine::Touch*>& touches,
                                    engine::Event* event);

    // A pipe is being drawn: a finger owns a gesture.
    bool isDrawing() const { return model.isDrawing(); }
    // Ends the gesture in progress as a lift of its finger on its last sample would, for when
    // the board stops taking input (pause, an overlay). Nothing happens between gestures.
    void endGesture();
    // Called each time a gesture ends, however it ends; isIncMove() then tells about it.
    void setGestureEndedCallback(std::function<void()> callback) {
        gestureEnded = std::move(callback);
    }

    // The gesture that just ended was a move.
    bool isIncMove() const { return model.isIncMove(); }
    // Some gesture changed the pipes and has not been taken back.
    bool canUndo() const { return model.canUndo(); }
    // Puts the pipes back exactly as they were before the last gesture that changed them, cut
    // tails included, and the move rule's memory of the last pipe drawn with them. The hint
    // stays. False, and nothing changes, when there is nothing to undo or a gesture is on.
    bool undo();
    // Puts a snapshot of this board's model back and draws it (the undo history stays as it
    // is). False, and nothing changes, when it does not fit or a gesture is on.
    bool restore(const BoardModel::State& state);
    // A board a replay left: the next undo puts it back (BoardModel::offerUndoTo).
    bool offerUndoTo(const BoardModel::State& state) { return model.offerUndoTo(state); }
    // Every pair follows its stored solution (a board without pairs is never finished).
    bool isLevelFinish() const;
    void showHint();
    bool isHintShown() const;
    // The cleared board lights up, pipe after pipe from the one closed last (ClearGlow).
    void playClearGlow();
    int pairCount() const;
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
    Ball* getCurrentBall() const { return ballOf(model.currentDot()); }
    Ball* getLastBall() const { return ballOf(model.lastDot()); }
    // The rules and the pipes; the dots and segments on the board draw what it holds.
    const BoardModel& getModel() const { return model; }
    // The circle under the drawing finger; nullptr between gestures.
    FingerCircle* getFingerCircle() const { return fingerCircle; }
    RoundRectNode* getBackgroundNode() const { return backgroundNode; }
    engine::Layer* getHintLayer() const { return hintLayer; }
    // N, the cells on each side.
    int getSize() const { return size; }
    // Design units on screen per unit of the board (its scale, and its ancestors').
    float getScreenScale() const;

private:
    void addDesign();
    void addBackgroundNode(engine::Rgba fill);
    void addPairs(std::vector<BoardModel::Pair>& pairs);
    Ball* ballOf(int dot) const;
    // Redraws a pipe after the model changed it: segments it dropped go, new ones are drawn
    // with their squares shown.
    void syncPipe(Ball* ball);
    void syncPipes();
    // After a drawing step, which changes only the drawn pipe's shape: redraws it, sounds a
    // joined pair and shows what the pipe now crosses.
    void showStep(const BoardModel::StepResult& step);
    // A gesture begins when the touch lands on a dot or a pipe; false when it starts nothing.
    bool beginGesture(const engine::Touch* touch);
    // Every cell the finger's track from its last sample to `point` enters is a drawing step,
    // in order, until one is refused.
    void followFinger(engine::Vec2 point);
    // Which way the track to `point` goes first where it passes exactly through a corner: on
    // along the drawn pipe when the finger is at its end and goes on its way, so a corner cut
    // short turns on the corner cell; across when it doubles back; along x when it strayed.
    TrackAxis cornerAxis(engine::Vec2 point) const;
    // One window unit of a touch's position, in board units: how near a corner a track must
    // pass to count as passing through it.
    float cornerTolerance() const;
    // One drawing step for the finger entering `cell`; false when the rules refuse it.
    bool drawStep(int cell);
    // The touch of the finger that owns the gesture, when the list holds it.
    const engine::Touch* gestureTouchIn(const std::vector<engine::Touch*>& touches) const;
    engine::Vec2 boardPoint(const engine::Touch* touch) const;
    bool isOnBoard(engine::Vec2 point) const;
    void showFingerCircle(engine::Vec2 point);

    engine::Layer* hintLayer = nullptr;
    RoundRectNode* backgroundNode = nullptr;
    // Marks the cells whose squares are drawn opaque over the panel (it leaves them out).
    void markOpaqueSquares(std::vector<bool>& covered) const;
    std::unique_ptr<PanelCut> panelCut;  // while the panel is opaque
    std::vector<bool> coveredCells;
    std::vector<Ball*> balls;  // ball i draws the model's dot i
    std::vector<Bridge*> bridges;
    BoardModel model;
    int gestureTouch = -1;    // id of the finger that owns the gesture
    engine::Vec2 lastSample;  // that finger's last location, in board coordinates
    std::function<void()> gestureEnded;
    FingerCircle* fingerCircle = nullptr;
    engine::Layer* gridLayer = nullptr;
    int size = 0;
};
