#include "screens/stage_select_scene.h"

#include "engine/label.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "screens/level_select_scene.h"
#include "screens/mode_info.h"
#include "screens/mode_select_scene.h"
#include "screens/selection_screen.h"
#include "screens/stage_select_cell.h"
#include "store/setting_keys.h"

namespace {
// Room above the table for the title.
constexpr float kTitleSpace = 150;
}  // namespace

engine::Scene* StageSelectScene::createScene() {
    return selection::sceneWith<StageSelectScene>("StageSelectScene");
}

StageSelectScene* StageSelectScene::create() {
    return engine::createNode<StageSelectScene>();
}

bool StageSelectScene::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    addDesign();
    updateNavibar();
    return true;
}

void StageSelectScene::addDesign() {
    engine::Size window = engine::SceneRunner::instance().getWindowSize();
    selection::addScreenBackground(this);

    int mode = selection::storedMode();
    engine::Label* title = engine::Label::create(modeName(mode), "Roboto-Regular.ttf", 80);
    title->setTextColor(engine::Rgba(modeColor(mode), 255));
    title->setPosition(0.5f * window.width, 0.95f * window.height);
    addChild(title);

    table_ = engine::TableView::create(this, {window.width, window.height - kTitleSpace});
    table_->setDelegate(this);
    table_->setPosition(0, 0);
    addChild(table_);
    table_->reloadData();

    addMenuItem();
    addBackKey();
}

void StageSelectScene::addMenuItem() {
    selection::addBackButton(this, selection::BackCorner::Top, ModeSelectScene::createScene);
}

void StageSelectScene::addBackKey() {
    selection::addBackKey(this, ModeSelectScene::createScene);
}

long StageSelectScene::numberOfCellsInTableView(engine::TableView*) {
    return kStageCount;
}

engine::Size StageSelectScene::tableCellSizeForIndex(engine::TableView*, long) {
    return {engine::SceneRunner::instance().getWindowSize().width, kRowHeight};
}

engine::TableViewCell* StageSelectScene::tableCellAtIndex(engine::TableView* table, long idx) {
    auto* cell = static_cast<StageSelectCell*>(table->dequeueCell());
    if (cell == nullptr) {
        cell = StageSelectCell::create(static_cast<int>(idx));
    }
    cell->update(static_cast<int>(idx));
    cell->updateStarInfo();
    return cell;
}

void StageSelectScene::tableCellPressed(engine::TableView*, engine::TableViewCell* cell,
                                        engine::Vec2) {
    static_cast<StageSelectCell*>(cell)->select(true);
}

void StageSelectScene::tableCellReleased(engine::TableView*, engine::TableViewCell* cell,
                                         engine::Vec2) {
    static_cast<StageSelectCell*>(cell)->select(false);
}

void StageSelectScene::tableCellTapped(engine::TableView*, engine::TableViewCell* cell,
                                       engine::Vec2) {
    engine::Settings::instance().setInt(setting::kGridSelect,
                                        static_cast<StageSelectCell*>(cell)->getStage());
    selection::openScene(LevelSelectScene::createScene);
}
