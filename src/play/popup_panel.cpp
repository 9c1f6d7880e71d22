/*
 * Builds the parts that overlays share: a framed panel in the middle of the window, its title, and
 * the home and replay buttons. addPopupPanel adds the touch-blocking menu, the dimmer, the frame
 * and a transparent panel to the overlay in that order and returns the last, so callers lay out
 * content in the panel's own coordinates. The buttons come back without a position or parent, for
 * the caller to place.
 */
#include "play/popup_panel.h"

#include "board/round_rect_node.h"
#include "common/common.h"
#include "engine/actions.h"
#include "engine/scene_runner.h"
#include "play/game_play_scene.h"
#include "screens/main_menu_scene.h"

namespace {
// The panel starts at this share of its size.
constexpr float kEntranceScale = 0.5f;

void scaleIn(engine::Node* node) {
    node->setScale(kEntranceScale);
    node->runAction(engine::EaseOut::create(engine::ScaleTo::create(kPanelEntranceSeconds, 1)));
}
}  // namespace

engine::Node* addPopupPanel(engine::Node* overlay, engine::Rgba frameFill, PanelEntrance entrance,
                            uint8_t dim) {
    engine::Size window = engine::SceneRunner::instance().getWindowSize();
    const engine::Vec2 centre{0.5f * window.width, 0.5f * window.height};
    // A 768 x 1366 window gives a panel of 614.4 x 683.
    const float pw = 0.8f * window.width;
    const float ph = 0.5f * window.height;

    Common::addOverlayMenu(overlay);
    auto* dimmer = engine::ColorLayer::create({0, 0, 0, dim});
    dimmer->setFoldedIntoWhatIsBeneath(true);
    overlay->addChild(dimmer);
    auto* frame = RoundRectNode::create({pw, ph}, 8, 50, frameFill, 6, kPanelGreen);
    frame->setPosition(centre);
    overlay->addChild(frame);

    auto* panel = engine::ColorLayer::create({0, 0, 0, 0}, pw, ph);
    panel->setIgnoreAnchorForPosition(false);
    // Placed by its middle, so the panel is centred on the same point the frame is given.
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(centre);
    overlay->addChild(panel);
    // Frame and panel are siblings, so each needs its own action; equal scales and times keep
    // content and frame together. The dimmer stays at full size.
    if (entrance == PanelEntrance::ScaleIn) {
        scaleIn(frame);
        scaleIn(panel);
    }
    return panel;
}

engine::Label* addPopupTitle(engine::Node* panel, const std::string& text) {
    const engine::Size size = panel->getContentSize();
    auto* title = engine::Label::create(text, "Roboto-Bold.ttf", 100);
    title->setTextColor(kPanelGreen);
    title->setPosition(0.5f * size.width, 0.8f * size.height);
    panel->addChild(title);
    return title;
}

engine::ImageButton* createHomeButton() {
    return engine::ImageButton::create("icon_home_1.png", "icon_home_2.png", [](engine::Node*) {
        engine::SceneRunner::instance().replaceScene(MainMenuScene::createScene());
    });
}

engine::ImageButton* createReplayButton() {
    return engine::ImageButton::create("icon_replay_2.png", "icon_replay_1.png",
                                       [](engine::Node*) { GamePlayScene::replayLevel(); });
}
