/*
 * Runs one level on screen: it loads the selected level, builds the board, counters and buttons,
 * and carries the game through to the cleared overlay. The stored selection (mode, grid, level) is
 * the input, so changing level means writing the selection and then replacing the scene. Touches
 * go to the board, which reports each ended stroke back through gestureEnded(); that may count a
 * move or finish the level. isPaused and isFinished gate input, and code that ends a stroke itself
 * must test isFinished again afterwards, because that stroke may have cleared the level.
 */
#include "play/game_play_scene.h"

#include <algorithm>
#include <optional>
#include <string>

#include "board/board_dump.h"
#include "board/game_layer.h"
#include "common/common.h"
#include "common/theme.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/automation.h"
#include "engine/log.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "level/game_option.h"
#include "play/animation_layer.h"
#include "play/first_level_guide.h"
#include "play/game_finish_layer.h"
#include "play/pause_layer.h"
#include "play/played_level.h"
#include "screens/mode_info.h"
#include "store/data_helper.h"
#include "store/hint_stock.h"
#include "store/setting_keys.h"

namespace {

const char* const kFont = "Roboto-Regular.ttf";
constexpr engine::Rgba kCounterColor{127, 127, 127, 255};
// Also the stride between the modes' packs: levelCount() numbers a pack mode * 10 + grid.
constexpr int kGridCount = 10;
// The board is added at 2, so the guide lies over it, and the pause and finish layers over both.
constexpr int kGuideZ = 3;
constexpr int kPauseZ = 10;
constexpr uint8_t kUnusableOpacity = 128;
constexpr int kFinishZ = 100;

int storedInt(const char* key) {
    return engine::Settings::instance().getInt(key, setting::kSelectDefault);
}

// Looks the screen up afresh instead of keeping a pointer, which would dangle once the scene is
// replaced. Returns nullptr when no scene runs or another screen is showing.
GamePlayScene* runningPlayScreen() {
    engine::Scene* scene = engine::SceneRunner::instance().getRunningScene();
    if (scene != nullptr) {
        for (engine::Node* child : scene->getChildren()) {
            if (auto* play = dynamic_cast<GamePlayScene*>(child)) {
                return play;
            }
        }
    }
    return nullptr;
}

// The board part of the automation state dump.
std::string dumpBoard() {
    GamePlayScene* play = runningPlayScreen();
    return play != nullptr ? boardStateJson(play->getGameLayer(), play->getMoveCount()) : "null";
}

// The board a replay left, for the next play screen's undo; the next screen takes it, whatever
// opens it.
std::optional<BoardModel::State>& boardBeforeReplay() {
    // A single slot that outlives the scenes: replayLevel() fills it while the old screen still
    // exists, and init() of the next one empties it.
    static std::optional<BoardModel::State> board;
    return board;
}

// Effects follow the sound switch through the effects volume.
void playEffectOnce(const char* file) {
    engine::Audio::instance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

}  // namespace

engine::Scene* GamePlayScene::createScene() {
    auto* scene = engine::Scene::create();
    if (auto* layer = GamePlayScene::create()) {
        scene->addChild(layer);
    }
    return scene;
}

GamePlayScene::~GamePlayScene() = default;

// The order matters. addDesign() makes the board and background the later steps use, addMenuItem()
// makes the hint button addGuide() measures against, and updateStyle() needs the background
// sprite.
bool GamePlayScene::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    int level = storedInt(setting::kLevelSelect);
    if (GameOption* option = GameOption::getInstance()) {
        option->loadLevel(Common::currentLevelPath(), level);
    } else {
        engine::log("play screen without level options");
    }
    rememberLastLevel(level);
    const std::optional<BoardModel::State> replayed = std::move(boardBeforeReplay());
    // Moving out of an optional leaves it engaged with a moved-from value. Without the reset, a
    // later screen would take it for another replay.
    boardBeforeReplay().reset();
    isPaused = false;
    Common::incHint();
    addDesign();
    // Offered before addMenuItem(), whose updateUndoButton() asks the board whether there is
    // anything to undo.
    if (replayed && gameLayer != nullptr) {
        gameLayer->offerUndoTo(*replayed);
    }
    addMenuItem();
    addGuide();

    auto* touches = engine::MultiTouchListener::create();
    touches->onTouchesBegan = [this](const auto& list, engine::Event* event) {
        onTouchesBegan(list, event);
    };
    touches->onTouchesMoved = [this](const auto& list, engine::Event* event) {
        onTouchesMoved(list, event);
    };
    touches->onTouchesEnded = [this](const auto& list, engine::Event* event) {
        onTouchesEnded(list, event);
    };
    touches->onTouchesCancelled = [this](const auto& list, engine::Event* event) {
        onTouchesCancelled(list, event);
    };
    // Registered for this node, as the key listener is, so finishLevel() can drop both with one
    // call.
    engine::SceneRunner::instance().getEventDispatcher().addListener(touches, this);
    scheduleUpdate();
    updateStyle();
    // A free function that finds the running screen at each call, so nothing here needs to be
    // unregistered when the screen goes.
    engine::Automation::instance().setBoardDumper(&dumpBoard);
    return true;
}

// Level selection opens where the player last was in this grid.
void GamePlayScene::rememberLastLevel(int level) {
    engine::Settings& settings = engine::Settings::instance();
    const std::string key =
        setting::lastLevelKey(storedInt(setting::kModeSelect), storedInt(setting::kGridSelect));
    // Replaying the same level leaves the setting as it is and skips the write.
    if (settings.getInt(key, setting::kLastLevelNone) != level) {
        settings.setInt(key, level);
    }
}

void GamePlayScene::addDesign() {
    engine::Size window = engine::SceneRunner::instance().getWindowSize();
    const float w = window.width;
    const float h = window.height;
    int mode = storedInt(setting::kModeSelect);
    int grid = storedInt(setting::kGridSelect);
    int level = storedInt(setting::kLevelSelect);

    backgroundSprite = Common::addSprite(this, "bg_1.jpg", {0.5f * w, 0.5f * h});
    Common::fillWindow(backgroundSprite);
    if (auto* animation = AnimationLayer::create()) {
        addChild(animation);
    }
    Common::addLabel(this, modeName(mode), 80, engine::Rgba(modeColor(mode), 255), {0, 0},
                     {0.05f * w, 0.91f * h + 2});
    // Grid and level are stored from zero: grid 2 with level 6 reads "Grid 7x7 Lv.7".
    int n = grid + 5;
    Common::addLabel(
        this,
        "Grid " + std::to_string(n) + "x" + std::to_string(n) + " Lv." + std::to_string(level + 1),
        30, kCounterColor, {0, 1}, {0.05f * w, 0.91f * h - 2});

    // A board that cannot be built (damaged pack) leaves the screen usable without one.
    engine::Size board{w, w};
    gameLayer = GameLayer::create();
    if (gameLayer != nullptr) {
        board = gameLayer->getContentSize();
        gameLayer->setScale(0.99f);
        // Runs for strokes ended through endGesture() too, which is why isFinished can change
        // during that call.
        gameLayer->setGestureEndedCallback([this] { gestureEnded(); });
        gameLayer->setPosition(0.5f * w - 0.5f * board.width, 0.5f * h - 0.5f * board.height);
        addChild(gameLayer, 2);
    } else {
        engine::log("play screen: no board for level %d", level);
    }
    hideBackgroundUnderBoard();
    // With a window of 768 by 1366 and a board 768 square this is 683 - 384 + 768 = 1067. Without
    // a board the window's width stands in for its size.
    const float boardTop = 0.5f * h - 0.5f * board.height + board.height;

    // Placed at height 0 for now. The two move counters are anchored at their left and the two
    // time counters at their right, so longer figures grow towards the middle.
    moveLabel = Common::addLabel(this, "Move:0", 30, kCounterColor, {0, 1}, {0.01f * w, 0});
    bestMoveLabel =
        Common::addLabel(this, "Best Move:0", 30, kCounterColor, {0, 1}, {0.23f * w, 0});
    timeLabel = Common::addLabel(this, "Time:000", 30, kCounterColor, {1, 1}, {0.99f * w, 0});
    bestTimeLabel =
        Common::addLabel(this, "Best Time:000", 30, kCounterColor, {1, 1}, {0.77f * w, 0});

    showBestFigures(PlayedLevel{mode, grid, level});
    // The labels are anchored at their top, so adding their own height and 20 leaves a gap of 20
    // above the board. A label 36 high over a board top of 1067 has its top at 1123 and its bottom
    // at 1087.
    for (engine::Label* label : {moveLabel, bestMoveLabel, timeLabel, bestTimeLabel}) {
        label->setPosition(label->getPositionX(), boardTop + label->getContentSize().height + 20);
    }
}

// Without a stored record the labels keep the text they had. Called when the screen is built and
// again once a clear has been recorded.
void GamePlayScene::showBestFigures(const PlayedLevel& played) {
    int bestMoves = 0;
    int bestSeconds = 0;
    if (played.storedBest(bestMoves, bestSeconds)) {
        bestMoveLabel->setString("Best Move:" + std::to_string(bestMoves));
        bestTimeLabel->setString("Best Time:" + Common::timeToString(bestSeconds));
    }
}

void GamePlayScene::addMenuItem() {
    engine::Size window = engine::SceneRunner::instance().getWindowSize();
    const float w = window.width;
    const float y = 0.1f * window.height;
    int level = storedInt(setting::kLevelSelect);

    auto* pause = engine::ImageButton::create("icon_pause_1.png", "icon_pause_2.png",
                                              [this](engine::Node*) { openPause("Button.mp3"); });
    pause->setPosition(0.1f * w, y);
    // The neighbours may lie outside the pack: on level 0 this asks for -1, and
    // createLevelButton() then returns a disabled button.
    auto* previous = createLevelButton("icon_prev_1.png", "icon_prev_2.png", level - 1);
    previous->setPosition(0.35f * w, y);
    // Captures nothing, since replayLevel() is static and finds the running screen by itself.
    auto* replay = engine::ImageButton::create("icon_replay_1.png", "icon_replay_2.png",
                                               [](engine::Node*) { replayLevel(); });
    replay->setPosition(0.5f * w, y);
    auto* next = createLevelButton("icon_next_1.png", "icon_next_2.png", level + 1);
    next->setPosition(0.65f * w, y);
    hintButton = engine::ImageButton::create("icon_help_1.png", "icon_help_2.png",
                                             [this](engine::Node*) { useHint(); });
    hintButton->setPosition(0.9f * w, y);
    // Level with the title line, at the right end where the row of counters leaves room.
    undoButton = engine::ImageButton::create("icon_undo_1.png", "icon_undo_2.png",
                                             [this](engine::Node*) { undoGesture(); });
    undoButton->setPosition(0.9f * w, 0.91f * window.height);

    buttonMenu = engine::Menu::create({pause, previous, replay, next, hintButton, undoButton});
    buttonMenu->setPosition(0, 0);
    addChild(buttonMenu);

    // Both updates write to hintButton and undoButton, so they come after the buttons are made.
    updateItemHint(HintStock::count());
    updateUndoButton();

    auto* keys = engine::KeyListener::create();
    keys->onKeyReleased = [this](engine::KeyCode code, engine::Event*) {
        // Ignored while paused, or each further press would put another pause layer on top.
        if (code == engine::KeyCode::Back && !isPaused) {
            openPause("sound/Button.mp3");
        }
    };
    engine::SceneRunner::instance().getEventDispatcher().addListener(keys, this);
}

// Number of levels in the selected pack. For a selection without a pack it is 0, which makes every
// level index out of range for openLevel() and createLevelButton().
int GamePlayScene::levelCount() {
    int mode = storedInt(setting::kModeSelect);
    int grid = storedInt(setting::kGridSelect);
    // Only the first two modes have packs.
    if (mode < 0 || mode > 1 || grid < 0 || grid >= kGridCount) {
        return 0;
    }
    // Grid 3 of mode 1 is pack 1 * 10 + 3 = 13.
    return Common::getInstance()->getLevelCount(mode * kGridCount + grid);
}

void GamePlayScene::openLevel(int level) {
    if (level < 0 || level >= levelCount()) {
        return;
    }
    // Stored before the scene is created, because the new screen's init() reads its level from
    // this setting.
    engine::Settings::instance().setInt(setting::kLevelSelect, level);
    engine::SceneRunner::instance().replaceScene(GamePlayScene::createScene());
}

// Restarts the selected level, handing the drawn pipes to the next screen so that its undo button
// can bring them back. A level already finished is restarted without that offer.
void GamePlayScene::replayLevel() {
    GamePlayScene* leaving = runningPlayScreen();
    GameLayer* board = leaving != nullptr ? leaving->gameLayer : nullptr;
    if (board != nullptr && !leaving->isFinished) {
        // A second finger on the button: the stroke ends first, as a lift would.
        board->endGesture();
        if (leaving->isFinished) {
            return;  // that stroke cleared the level: its overlay comes instead
        }
        const BoardModel::State& state = board->getModel().snapshot();
        // A board with no pipe drawn is not kept: undo would have nothing to bring back.
        if (std::any_of(state.pipes.begin(), state.pipes.end(),
                        [](const BoardModel::Pipe& pipe) { return !pipe.empty(); })) {
            // Copies the state, since the board it comes from goes away with the old scene.
            boardBeforeReplay() = state;
        }
    }
    // The selection is unchanged, so the new screen loads the same level.
    engine::SceneRunner::instance().replaceScene(GamePlayScene::createScene());
}

engine::ImageButton* GamePlayScene::createLevelButton(const std::string& normalFile,
                                                      const std::string& pressedFile, int level) {
    auto* button = engine::ImageButton::create(normalFile, pressedFile,
                                               [level](engine::Node*) { openLevel(level); });
    // Judged once, against the pack selected when the button is made.
    setButtonUsable(button, level >= 0 && level < levelCount());
    return button;
}

// Fades both pictures, so the button looks the same whichever of them is showing.
void GamePlayScene::setButtonUsable(engine::ImageButton* button, bool usable) {
    button->setEnabled(usable);
    const uint8_t opacity = usable ? 255 : kUnusableOpacity;
    button->getNormalNode()->setOpacity(opacity);
    button->getPressedNode()->setOpacity(opacity);
}

void GamePlayScene::addGuide() {
    const PlayedLevel played = PlayedLevel::fromSelection();
    const int mode = played.mode;
    // A clear the progress database holds from before counts as much as a stored one.
    if (gameLayer == nullptr || !FirstLevelGuide::isWanted(mode, played.grid, played.level) ||
        played.isCleared()) {
        return;
    }
    // The caption goes midway between the board and the row of buttons.
    const float boardBottom = gameLayer->getBoundingBox().minY();
    // With the board's bottom at 299 and the buttons' top at 180, the caption is centred at 239.5.
    const float buttonsTop = hintButton->getBoundingBox().maxY();
    const engine::Vec2 caption{0.5f * getContentSize().width, 0.5f * (boardBottom + buttonsTop)};
    guide = FirstLevelGuide::create(gameLayer, mode == 1, caption);
    if (guide != nullptr) {
        addChild(guide, kGuideZ);
    }
}

// Called at the start of every stroke. Clearing the pointer makes later calls do nothing, as they
// do where no guide was wanted.
void GamePlayScene::dismissGuide() {
    if (guide != nullptr) {
        guide->dismiss();
        guide = nullptr;
    }
}

// Takes back the last stroke. The move counter is not lowered, so strokes taken back still count.
void GamePlayScene::undoGesture() {
    if (isPaused || isFinished || gameLayer == nullptr) {
        return;
    }
    // A stroke in progress is the gesture to take back: it ends first, as a lift would.
    gameLayer->endGesture();
    if (isFinished) {
        return;  // that stroke cleared the level
    }
    gameLayer->undo();
    // Ending a stroke refreshes the button through gestureEnded(), but that is before undo()
    // changed the board, so it is refreshed again.
    updateUndoButton();
}

void GamePlayScene::updateUndoButton() {
    // The isFinished test matters on the clearing stroke: finishLevel() disables the buttons, then
    // gestureEnded() comes here and would otherwise enable this one again.
    setButtonUsable(undoButton, !isFinished && gameLayer != nullptr && gameLayer->canUndo());
}

void GamePlayScene::openPause(const char* sound) {
    // The board takes no input while paused, so a gesture in progress ends here, as a lift.
    if (gameLayer != nullptr) {
        // Has to come before isPaused is set. From then on the touch handlers drop the lift, and
        // the stroke would stay open.
        gameLayer->endGesture();
    }
    if (isFinished) {
        return;  // that gesture cleared the level: its overlay comes instead
    }
    isPaused = true;
    if (auto* pause = PauseLayer::create()) {
        addChild(pause, kPauseZ);
    }
    playEffectOnce(sound);
}

void GamePlayScene::useHint() {
    // A hint that shows nothing new (no board, or its solution already showing) is not spent.
    if (gameLayer == nullptr || gameLayer->isHintShown() || !HintStock::spend()) {
        return;
    }
    gameLayer->showHint();
    updateItemHint(HintStock::count());
}

// Puts a green dot with "x" and the count on the button. Both pictures get one, so the count stays
// visible while the button is pressed.
void GamePlayScene::updateItemHint(int count) {
    engine::Node* pictures[] = {hintButton->getNormalNode(), hintButton->getPressedNode()};
    engine::Size picture = pictures[0]->getContentSize();
    engine::Vec2 corner{0.9f * picture.width, 0.9f * picture.height};
    for (engine::Node* node : pictures) {
        // Drops the previous dot and count, which would otherwise pile up beneath the new ones.
        node->removeAllChildren();
        auto* dot = engine::Sprite::create("dot.png");
        dot->setColor({96, 178, 42});
        // Brings the dot to 40 wide whatever the picture's size: one 80 wide is scaled by 0.5. The
        // test avoids dividing by zero for a picture without a width.
        if (dot->getContentSize().width > 0) {
            dot->setScale(40 / dot->getContentSize().width);
        }
        dot->setPosition(corner);
        node->addChild(dot);
    }
    for (engine::Node* node : pictures) {
        auto* label = engine::Label::create("x" + std::to_string(count), kFont, 26);
        label->setPosition(corner);
        node->addChild(label);
    }
}

void GamePlayScene::onTouchesBegan(const std::vector<engine::Touch*>& touches,
                                   engine::Event* event) {
    if (!isPaused && gameLayer != nullptr) {
        gameLayer->onTouchesBegan(touches, event);
        // A touch that starts no stroke leaves the guide showing.
        if (gameLayer->isDrawing()) {
            dismissGuide();  // the player's first stroke: the guide has done its work
        }
    }
}

void GamePlayScene::onTouchesMoved(const std::vector<engine::Touch*>& touches,
                                   engine::Event* event) {
    if (!isPaused && gameLayer != nullptr) {
        gameLayer->onTouchesMoved(touches, event);
    }
}

void GamePlayScene::onTouchesEnded(const std::vector<engine::Touch*>& touches,
                                   engine::Event* event) {
    if (!isPaused && gameLayer != nullptr) {
        gameLayer->onTouchesEnded(touches, event);
    }
}

void GamePlayScene::onTouchesCancelled(const std::vector<engine::Touch*>& touches,
                                       engine::Event* event) {
    if (!isPaused && gameLayer != nullptr) {
        gameLayer->onTouchesCancelled(touches, event);
    }
}

// The board's callback for an ended stroke. The move is counted before the level is checked, so
// the clearing stroke is part of the recorded figure.
void GamePlayScene::gestureEnded() {
    if (isFinished) {
        return;
    }
    if (gameLayer->isIncMove()) {
        ++moveCount;
        moveLabel->setString("Move:" + std::to_string(moveCount));
    }
    if (gameLayer->isLevelFinish()) {
        finishLevel();
    }
    updateUndoButton();
}

// Adds up only unpaused frames. finishLevel() unschedules it, so playTime stands still at the
// moment of the clear.
void GamePlayScene::update(float dt) {
    if (isPaused) {
        return;
    }
    playTime += dt;
    timeLabel->setString("Time:" + Common::timeToString(playTime));
}

// First half of a clear: freezes the screen within the stroke's own callback and leaves recording
// and the overlay to finishStep().
void GamePlayScene::finishLevel() {
    // Set first, since replayLevel(), undoGesture() and openPause() look at it as soon as
    // endGesture() returns.
    isFinished = true;
    unscheduleUpdate();
    // Until the overlay covers them next frame, the buttons must not act on a solved board,
    // nor leave it before its result is recorded.
    for (engine::Node* child : buttonMenu->getChildren()) {
        if (auto* button = dynamic_cast<engine::MenuItem*>(child)) {
            button->setEnabled(false);
        }
    }
    // Drops touches and keys alike, so neither a new stroke nor the Back key can get in before the
    // overlay.
    engine::SceneRunner::instance().getEventDispatcher().removeListenersForNode(this);
    gameLayer->playClearGlow();
    playEffectOnce("clear.mp3");
    // On a later frame than the touch that cleared the level.
    runAction(engine::Sequence::create(
        {engine::Delay::create(0), engine::Call::create([this] { finishStep(); })}));
}

// Second half of a clear: records it, refreshes the best figures, retires the guide for this level
// and shows the overlay.
void GamePlayScene::finishStep() {
    // The fraction is cut off, not rounded: 59.9 seconds counts as 59.
    const int time = static_cast<int>(playTime);
    const PlayedLevel played = PlayedLevel::fromSelection();
    // The record this clear is measured against, before it is stored.
    const Row before = played.recordClear(moveCount, time);
    // Reads the store again, so it has to follow recordClear() to take this clear into account.
    showBestFigures(played);
    FirstLevelGuide::levelCleared(played.mode, played.grid, played.level);
    // As few moves as pairs: each pipe drawn in one go.
    const bool perfect = gameLayer != nullptr && moveCount == gameLayer->pairCount();
    if (auto* finish = GameFinishLayer::create()) {
        // Compared with the record from before the clear. Against the updated one, a new best
        // would only equal itself and never be marked.
        finish->addDesign(moveCount, time, NewBest::over(before, moveCount, time), perfect);
        addChild(finish, kFinishZ);
    }
}

void GamePlayScene::updateDatabase() {
    PlayedLevel::fromSelection().recordClear(moveCount, static_cast<int>(playTime));
}

void GamePlayScene::resumeGame() {
    // update() then goes on from the same playTime, as the paused frames were not added.
    isPaused = false;
}

// Applies the stored theme to the background and the board.
void GamePlayScene::updateStyle() {
    int theme = storedTheme();
    backgroundSprite->setPicture(themeBackground(theme), engine::Rect(0, 0, 768, 1366));
    if (gameLayer != nullptr) {
        gameLayer->updateStyle();
    }
    // Worked out again because the new theme's backdrop may be opaque where the old one was not,
    // or the reverse.
    hideBackgroundUnderBoard();
}

// Spares the background the area an opaque board covers anyway. The board's inset corners are
// mapped into the picture's own space, and the rectangle around them is marked hidden.
void GamePlayScene::hideBackgroundUnderBoard() {
    if (backgroundSprite == nullptr) {
        return;
    }
    // Cleared first, so that the early return below leaves the whole picture visible.
    backgroundSprite->setHiddenInside({});
    // Any backdrop alpha below 255 lets the background show through, so nothing may be hidden
    // then.
    if (gameLayer == nullptr || boardBackdrop(storedTheme()).a != 255) {
        return;
    }
    // The panel's corners are rounded: only what lies that far inside its edges is covered.
    constexpr float kPanelCorner = 8;
    const engine::Size board = gameLayer->getContentSize();
    // For a board 768 square the corners lie at 8 and 760 on both axes.
    const engine::Vec2 corners[4] = {{kPanelCorner, kPanelCorner},
                                     {board.width - kPanelCorner, kPanelCorner},
                                     {board.width - kPanelCorner, board.height - kPanelCorner},
                                     {kPanelCorner, board.height - kPanelCorner}};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        // Going through world space takes in the board's 0.99 scale and whatever scale the
        // background has.
        const engine::Vec2 p =
            backgroundSprite->convertToNodeSpace(gameLayer->convertToWorldSpace(corners[i]));
        // The first corner sets all four bounds. Starting from the zeros above would stretch the
        // rectangle to the picture's origin.
        minX = i == 0 ? p.x : std::min(minX, p.x);
        maxX = i == 0 ? p.x : std::max(maxX, p.x);
        minY = i == 0 ? p.y : std::min(minY, p.y);
        maxY = i == 0 ? p.y : std::max(maxY, p.y);
    }
    // The picture's own units run down from its top.
    const float height = backgroundSprite->getContentSize().height;
    // Turns the y axis over: in a picture 1366 high, a maxY of 1000 becomes a top edge at 366.
    backgroundSprite->setHiddenInside({minX, height - maxY, maxX - minX, maxY - minY});
}
