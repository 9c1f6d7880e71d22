/*
 * Lists the puzzle modes and leads either on to the stage screen or to a popup.
 * SelectionLayer::init calls addDesign, whose addTable creates the table, and the table then asks
 * this class for its rows. A tap on mode 0 or 1 stores the choice and opens StageSelectScene;
 * modes 2 to 6 bring up an overlay that its Close button removes. The back button and the back key
 * both return to the main menu.
 */
#include "screens/mode_select_scene.h"

#include "common/common.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "screens/main_menu_scene.h"
#include "screens/mode_select_cell.h"
#include "screens/selection_screen.h"
#include "screens/stage_select_scene.h"
#include "store/setting_keys.h"

namespace {
// Room above the table for the title.
constexpr float kTitleSpace = 150;
// Higher than the default order of the screen's other children, so the popup covers the table and
// the back button.
constexpr int kPopupZOrder = 10;
}  // namespace

engine::Scene* ModeSelectScene::createScene() {
    return selection::sceneWith<ModeSelectScene>("ModeSelectScene");
}

ModeSelectScene* ModeSelectScene::create() {
    return engine::createNode<ModeSelectScene>();
}

void ModeSelectScene::addDesign() {
    engine::Size window = engine::SceneRunner::instance().getWindowSize();
    Common::addScreenBackground(this, "bg_1.jpg");
    Common::addSprite(this, "mode_title.png", {0.5f * window.width, 0.95f * window.height});

    addTable(kTitleSpace);

    addMenuItem();
    addBackKey();
}

void ModeSelectScene::addMenuItem() {
    selection::addBackButton(this, selection::BackCorner::Bottom, MainMenuScene::createScene);
}

void ModeSelectScene::addBackKey() {
    selection::addBackKey(this, MainMenuScene::createScene);
}

void ModeSelectScene::showCommingSoom() {
    engine::Size window = engine::SceneRunner::instance().getWindowSize();
    engine::ColorLayer* overlay = engine::ColorLayer::create(engine::Rgba(0, 0, 0, 150));
    Common::addOverlayMenu(overlay);

    engine::Size panelSize{0.8f * window.width, 0.3f * window.height};
    engine::ColorLayer* panel = engine::ColorLayer::create(engine::Rgba(255, 255, 255, 255),
                                                           panelSize.width, panelSize.height);
    // The position below then refers to the panel's centre, not to its lower left corner.
    panel->setIgnoreAnchorForPosition(false);
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(0.5f * window.width, 0.5f * window.height);
    overlay->addChild(panel);

    engine::Sprite* picture = engine::Sprite::create("comming_soom.png");
    picture->setPosition(0.5f * panelSize.width, 0.6f * panelSize.height);
    panel->addChild(picture);

    // Both looks are transparent: the whole rectangle reacts, even below the panel.
    engine::Size buttonSize{0.5f * overlay->getContentSize().width,
                            0.3f * overlay->getContentSize().height};
    auto makeLook = [buttonSize](float fontSize) {
        engine::ColorLayer* look = engine::ColorLayer::create(engine::Rgba(0, 0, 0, 0),
                                                              buttonSize.width, buttonSize.height);
        engine::Label* text = engine::Label::create("Close", "Roboto-Regular.ttf", fontSize);
        text->setTextColor(engine::Rgba(50, 50, 50, 255));
        text->setPosition(0.5f * buttonSize.width, 0.5f * buttonSize.height);
        look->addChild(text);
        return look;
    };
    // Removing the overlay takes the panel, the menu and this button with it, so the callback does
    // nothing after that.
    auto* close = engine::NodeButton::create(
        makeLook(40), makeLook(45), [overlay](engine::Node*) { overlay->removeFromParent(); });
    // The button is as high as the panel, 0.3 of the window, and centred at 0.1 of the panel's
    // height: in a window 1000 high it reaches from 120 below the panel's bottom edge to 180 above
    // it.
    close->setPosition(0.5f * panelSize.width, 0.1f * panelSize.height);
    engine::Menu* menu = engine::Menu::create({close});
    menu->setPosition(0, 0);
    panel->addChild(menu);

    addChild(overlay, kPopupZOrder);
}

long ModeSelectScene::numberOfCellsInTableView(engine::TableView*) {
    // Row numbers are the mode numbers themselves, so modeName and modeColor have to know 0 to 6;
    // a row beyond their tables would get no name and a black title.
    return kModeCount;
}

engine::TableViewCell* ModeSelectScene::tableCellAtIndex(engine::TableView* table, long idx) {
    return selection::listRow<ModeSelectCell>(table, idx);
}

void ModeSelectScene::tableCellPressed(engine::TableView*, engine::TableViewCell* cell,
                                       engine::Vec2) {
    // The cast holds because tableCellAtIndex hands out ModeSelectCell rows, which derive from
    // SelectionCell.
    static_cast<SelectionCell*>(cell)->select(true);
}

void ModeSelectScene::tableCellReleased(engine::TableView*, engine::TableViewCell* cell,
                                        engine::Vec2) {
    static_cast<SelectionCell*>(cell)->select(false);
}

void ModeSelectScene::tableCellTapped(engine::TableView*, engine::TableViewCell* cell,
                                      engine::Vec2) {
    int mode = static_cast<ModeSelectCell*>(cell)->getMode();
    if (mode == 0 || mode == 1) {
        // Stored before the next scene is built, so that selection::storedMode gives the new mode
        // from the start.
        engine::Settings::instance().setInt(setting::kModeSelect, mode);
        selection::openScene(StageSelectScene::createScene);
        return;
    }
    showCommingSoom();
}
