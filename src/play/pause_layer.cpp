#include "play/pause_layer.h"

#include <string>

#include "board/round_rect_node.h"
#include "common/common.h"
#include "engine/label.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "play/game_play_scene.h"
#include "screens/main_menu_scene.h"
#include "store/setting_keys.h"

namespace {

constexpr engine::Rgba kDim{0, 0, 0, 150};
constexpr engine::Rgba kPanelGreen{2, 92, 36, 255};
// The sample dot each theme shows on the panel.
const char* const kThemeSamples[kThemeCount] = {"Orchard/1.png", "Noel/3.png", "Halloween/8.png"};

}  // namespace

PauseLayer::~PauseLayer() = default;

bool PauseLayer::init() {
    if (!engine::ColorLayer::init(kDim)) {
        return false;
    }
    addDesign();
    return true;
}

void PauseLayer::addDesign() {
    engine::Size window = engine::SceneRunner::instance().getWindowSize();
    const engine::Vec2 centre{0.5f * window.width, 0.5f * window.height};
    const float pw = 0.8f * window.width;
    const float ph = 0.5f * window.height;

    Common::addOverlayMenu(this);
    addChild(engine::ColorLayer::create(kDim));
    auto* frame =
        RoundRectNode::create({pw, ph}, 8, 50, engine::Rgba{255, 255, 255, 255}, 6, kPanelGreen);
    frame->setPosition(centre);
    addChild(frame);

    auto* panel = engine::ColorLayer::create({0, 0, 0, 0}, pw, ph);
    panel->setIgnoreAnchorForPosition(false);
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(centre);
    addChild(panel);

    selectMark = engine::Sprite::create("Orchard/select.png");
    panel->addChild(selectMark);
    auto* title = engine::Label::create("PAUSE", "Roboto-Bold.ttf", 100);
    title->setTextColor(kPanelGreen);
    title->setPosition(0.5f * pw, 0.8f * ph);
    panel->addChild(title);

    auto* home =
        engine::ImageButton::create("icon_home_1.png", "icon_home_2.png", [](engine::Node*) {
            engine::SceneRunner::instance().replaceScene(MainMenuScene::createScene());
        });
    home->setPosition(0.4f * pw, 0.2f * ph);
    auto* replay =
        engine::ImageButton::create("icon_replay_2.png", "icon_replay_1.png", [](engine::Node*) {
            engine::SceneRunner::instance().replaceScene(GamePlayScene::createScene());
        });
    replay->setPosition(0.6f * pw, 0.2f * ph);
    auto* close =
        engine::ImageButton::create("icon_close_1.png", "icon_close_2.png", [this](engine::Node*) {
            if (auto* play = dynamic_cast<GamePlayScene*>(getParent())) {
                play->resumeGame();
            }
            removeFromParentAndCleanup(true);
        });
    close->setPosition(pw, ph);
    for (int theme = 0; theme < kThemeCount; ++theme) {
        themeButtons[theme] =
            engine::ImageButton::create(kThemeSamples[theme], kThemeSamples[theme],
                                        [this, theme](engine::Node*) { chooseTheme(theme); });
        themeButtons[theme]->setPosition((0.25f + 0.25f * theme) * pw, 0.5f * ph);
    }
    auto* menu = engine::Menu::create(
        {home, replay, close, themeButtons[0], themeButtons[2], themeButtons[1]});
    menu->setPosition(0, 0);
    panel->addChild(menu);
    updateSelect();
}

void PauseLayer::chooseTheme(int theme) {
    engine::Settings::instance().setInt(setting::kStyle, theme);
    updateSelect();
}

void PauseLayer::updateSelect() {
    int theme = storedTheme();
    selectMark->setPicture(std::string(themeFolder(theme)) + "/select.png",
                           engine::Rect(0, 0, 120, 120));
    selectMark->setPosition(themeButtons[theme]->getPosition());
    if (auto* play = dynamic_cast<GamePlayScene*>(getParent())) {
        play->updateStyle();
    }
}
