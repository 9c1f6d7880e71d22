// GamePlayScene: the screen on which one level is played.
#pragma once

#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/sprite.h"

class FirstLevelGuide;
struct PlayedLevel;
class GameLayer;

class GamePlayScene : public engine::Layer {
public:
    const char* kind() const override { return "GamePlayScene"; }
    // A new scene holding a play screen for the stored selection.
    static engine::Scene* createScene();
    static GamePlayScene* create() { return engine::createNode<GamePlayScene>(); }

    ~GamePlayScene() override;
    void update(float dt) override;
    bool init() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event);

    void addDesign();
    void addMenuItem();
    void updateDatabase();
    void resumeGame();
    void updateStyle();
    void updateItemHint(int count);

    int getMoveCount() const { return moveCount; }
    float getPlayTime() const { return playTime; }
    bool isGamePaused() const { return isPaused; }
    GameLayer* getGameLayer() const { return gameLayer; }
    // The first-level guide while it shows; nullptr once the player has begun a stroke.
    FirstLevelGuide* getGuide() const { return guide; }
    engine::ImageButton* getUndoButton() const { return undoButton; }

    // Levels of the stored mode and grid, as the loading screen counted them.
    static int levelCount();
    // Stores `level` and opens it; a level outside the pack opens nothing.
    static void openLevel(int level);
    // Opens the same level afresh; undo on the new screen brings back the board the running
    // screen leaves, unless it was cleared or empty.
    static void replayLevel();
    // A button that opens `level`; outside the pack it is disabled and drawn at half opacity.
    static engine::ImageButton* createLevelButton(const std::string& normalFile,
                                                  const std::string& pressedFile, int level);

private:
    void rememberLastLevel(int level);
    // The header's best figures from the level's record, when it has been cleared.
    void showBestFigures(const PlayedLevel& played);
    void addGuide();
    void dismissGuide();
    // Takes back the last gesture that changed the pipes.
    void undoGesture();
    // Usable, at full opacity, exactly when there is something to undo.
    void updateUndoButton();
    // A button that does nothing is drawn at half opacity.
    static void setButtonUsable(engine::ImageButton* button, bool usable);
    void openPause(const char* sound);
    // The board's gesture is over: count the move, clear the level when it is solved.
    void gestureEnded();
    void finishLevel();
    void finishStep();
    void useHint();

    int moveCount = 0;
    float playTime = 0;
    bool isPaused = false;
    bool isFinished = false;
    engine::Sprite* backgroundSprite = nullptr;
    // On the light theme the board's opaque panel hides the background beneath it: that part
    // of the picture is left undrawn.
    void hideBackgroundUnderBoard();
    GameLayer* gameLayer = nullptr;
    engine::Label* moveLabel = nullptr;
    engine::Label* bestMoveLabel = nullptr;
    engine::Label* timeLabel = nullptr;
    engine::Label* bestTimeLabel = nullptr;
    engine::ImageButton* hintButton = nullptr;
    engine::ImageButton* undoButton = nullptr;
    FirstLevelGuide* guide = nullptr;
    engine::Menu* buttonMenu = nullptr;
};
