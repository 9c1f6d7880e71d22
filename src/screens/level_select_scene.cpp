#include "screens/level_select_scene.h"

#include <algorithm>
#include <string>

#include "common/common.h"
#include "engine/actions.h"
#include "engine/label.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "play/game_play_scene.h"
#include "screens/level_select_cell.h"
#include "screens/mode_info.h"
#include "screens/selection_screen.h"
#include "screens/stage_select_scene.h"
#include "store/data_helper.h"
#include "store/setting_keys.h"

namespace {
// Room above the table for the title and the grid label.
constexpr float kTitleSpace = 185;
constexpr int kSmallestBoard = 5;
const char* const kFont = "Roboto-Regular.ttf";
}  // namespace

engine::Scene* LevelSelectScene::createScene() {
    // The title hangs from a line at 0.91 of the height while the table's top stays 185 below
    // the top edge: on a taller frame the two meet, so this screen keeps the design frame.
    return selection::sceneWith<LevelSelectScene>("LevelSelectScene",
                                                  selection::Frame::Letterboxed);
}

LevelSelectScene* LevelSelectScene::create() {
    return engine::createNode<LevelSelectScene>();
}

void LevelSelectScene::addDesign() {
    engine::Size window = engine::SceneRunner::instance().getWindowSize();
    Common::addScreenBackground(this, "bg_1.jpg");

    // Title and grid label sit either side of this line.
    float titleLine = 0.91f * window.height;
    int mode = selection::storedMode();
    engine::Label* title =
        engine::Label::create(modeName(mode), kFont, 80, {}, engine::HAlign::Left);
    title->setTextColor(engine::Rgba(modeColor(mode), 255));
    title->setAnchorPoint({0, 0});
    title->setPosition(0.16f * window.width, titleLine + 2);
    addChild(title);

    std::string side = std::to_string(selection::storedGrid() + kSmallestBoard);
    engine::Label* gridLabel =
        engine::Label::create("Grid " + side + "x" + side, kFont, 30, {}, engine::HAlign::Left);
    gridLabel->setTextColor(engine::Rgba(127, 127, 127, 255));
    gridLabel->setAnchorPoint({0, 1});
    gridLabel->setPosition(0.16f * window.width, titleLine - 2);
    addChild(gridLabel);

    const int grid = selection::storedGrid();
    firstUnsolved_ = DataHelper::firstUnsolvedLevel(mode, grid, selection::levelCount(mode, grid));
    // Back where the player last was in this grid, or else at the level to play next.
    const int last = engine::Settings::instance().getInt(setting::lastLevelKey(mode, grid),
                                                         setting::kLastLevelNone);
    addTable(kTitleSpace, offsetShowing(last != setting::kLastLevelNone ? last : firstUnsolved_,
                                        window.height - kTitleSpace));

    addMenuItem();
    addBackKey();
}

float LevelSelectScene::offsetShowing(int level, float viewHeight) {
    const long rows = numberOfCellsInTableView(nullptr);
    if (level < 0 || rows == 0) {
        return 0;
    }
    // The level's row in the middle of the view; the table clamps it at the ends.
    const long row = std::min<long>(level / kBoxesPerRow, rows - 1);
    return row * kRowHeight + 0.5f * kRowHeight - 0.5f * viewHeight;
}

void LevelSelectScene::addMenuItem() {
    selection::addBackButton(this, selection::BackCorner::Top, StageSelectScene::createScene);
}

void LevelSelectScene::addBackKey() {
    selection::addBackKey(this, StageSelectScene::createScene);
}

long LevelSelectScene::numberOfCellsInTableView(engine::TableView*) {
    // The last count mod 5 levels get no box.
    return selection::levelCount(selection::storedMode(), selection::storedGrid()) / kBoxesPerRow;
}

engine::TableViewCell* LevelSelectScene::tableCellAtIndex(engine::TableView* table, long idx) {
    auto* cell = static_cast<LevelSelectCell*>(table->dequeueCell());
    if (cell == nullptr) {
        cell = LevelSelectCell::create();
    }
    cell->updateLevel(static_cast<int>(idx) * kBoxesPerRow);
    cell->markLevel(firstUnsolved_);
    return cell;
}

void LevelSelectScene::tableCellPressed(engine::TableView*, engine::TableViewCell* cell,
                                        engine::Vec2 touchPoint) {
    static_cast<LevelSelectCell*>(cell)->select(touchPoint, true);
}

void LevelSelectScene::tableCellReleased(engine::TableView*, engine::TableViewCell* cell,
                                         engine::Vec2 touchPoint) {
    // The tap comes right after the release and still needs the selected box.
    auto* row = static_cast<LevelSelectCell*>(cell);
    row->runAction(engine::Sequence::create(
        {engine::Delay::create(kReleaseDelay),
         engine::Call::create([row, touchPoint] { row->select(touchPoint, false); })}));
}

void LevelSelectScene::tableCellTapped(engine::TableView*, engine::TableViewCell* cell,
                                       engine::Vec2) {
    LevelSelectBox* box = static_cast<LevelSelectCell*>(cell)->getBoxSelect();
    if (box == nullptr) {
        return;
    }
    selection::playButtonSound("sound/Button.mp3");
    engine::Settings::instance().setInt(setting::kLevelSelect, box->getLevel());
    selection::openScene(GamePlayScene::createScene);
}
