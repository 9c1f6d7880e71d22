/*
 * Shows the list of board sizes for the chosen mode and leads on to the level list. addDesign puts
 * the background, the title, the table and the two ways back on the layer; the table then calls
 * the methods below for its row count, its rows and its touches. A tap stores the row's stage in
 * the settings and opens the level scene, so the choice travels through the settings and not
 * through an argument.
 */
#include "screens/stage_select_scene.h"

#include "common/common.h"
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
    if (!SelectionLayer::init()) {
        return false;
    }
    updateNavibar();
    return true;
}

void StageSelectScene::addDesign() {
    engine::Size window = engine::SceneRunner::instance().getWindowSize();
    Common::addScreenBackground(this, "bg_1.jpg");

    // The title takes both its text and its colour from the stored mode, so the mode must be
    // stored before this scene is built.
    int mode = selection::storedMode();
    engine::Label* title = engine::Label::create(modeName(mode), "Roboto-Regular.ttf", 80);
    title->setTextColor(engine::Rgba(modeColor(mode), 255));
    title->setPosition(0.5f * window.width, 0.95f * window.height);
    addChild(title);

    addTable(kTitleSpace);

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

// Rows are made as StageSelectCell here, which is what the casts in the touch methods rely on.
engine::TableViewCell* StageSelectScene::tableCellAtIndex(engine::TableView* table, long idx) {
    return selection::listRow<StageSelectCell>(table, idx);
}

void StageSelectScene::tableCellPressed(engine::TableView*, engine::TableViewCell* cell,
                                        engine::Vec2) {
    static_cast<SelectionCell*>(cell)->select(true);
}

void StageSelectScene::tableCellReleased(engine::TableView*, engine::TableViewCell* cell,
                                         engine::Vec2) {
    static_cast<SelectionCell*>(cell)->select(false);
}

void StageSelectScene::tableCellTapped(engine::TableView*, engine::TableViewCell* cell,
                                       engine::Vec2) {
    // Stored before the level scene is opened, so the new grid is in place when that scene is
    // created.
    engine::Settings::instance().setInt(setting::kGridSelect,
                                        static_cast<StageSelectCell*>(cell)->getStage());
    selection::openScene(LevelSelectScene::createScene);
}
