/*
 * Shades the running level and shows a panel with home, replay and close buttons and a row of
 * theme dots. A tap on a dot stores that theme; updateSelect then reads it back from the settings,
 * moves the mark and has the parent play screen restyle itself. addDesign must create the mark and
 * the theme buttons before it calls updateSelect, which uses both.
 */
#include "play/pause_layer.h"

#include <string>

#include "engine/settings.h"
#include "play/game_play_scene.h"
#include "play/popup_panel.h"
#include "store/setting_keys.h"

namespace {

// The overlay's dim and the panel's, as one layer: the window is shaded once.
constexpr engine::Rgba kDim{0, 0, 0, 212};
// The sample dot each theme shows on the panel.
const char* const kThemeSamples[kThemeCount] = {"Orchard/1.png", "Noel/3.png", "Halloween/8.png"};

}  // namespace

PauseLayer::~PauseLayer() = default;

bool PauseLayer::init() {
    if (!engine::ColorLayer::init(kDim)) {
        return false;
    }
    setCoversWhatIsBeneath(true);
    setFoldedIntoWhatIsBeneath(true);
    addDesign();
    return true;
}

void PauseLayer::addDesign() {
    engine::Node* panel =
        addPopupPanel(this, engine::Rgba{255, 255, 255, 255}, PanelEntrance::None, 0);
    const float pw = panel->getContentSize().width;
    const float ph = panel->getContentSize().height;

    selectMark = engine::Sprite::create("Orchard/select.png");
    panel->addChild(selectMark);
    addPopupTitle(panel, "PAUSE");

    auto* home = createHomeButton();
    home->setPosition(0.4f * pw, 0.2f * ph);
    auto* replay = createReplayButton();
    replay->setPosition(0.6f * pw, 0.2f * ph);
    auto* close =
        engine::ImageButton::create("icon_close_1.png", "icon_close_2.png", [this](engine::Node*) {
            // The parent is looked up before the removal below detaches the layer from it, and
            // nothing touches the layer afterwards.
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
        // Themes 0, 1 and 2 land at 0.25, 0.5 and 0.75 of the panel's width.
        themeButtons[theme]->setPosition((0.25f + 0.25f * theme) * pw, 0.5f * ph);
    }
    auto* menu = engine::Menu::create(
        {home, replay, close, themeButtons[0], themeButtons[2], themeButtons[1]});
    // With the menu at the panel's origin, button positions are also panel coordinates, so
    // updateSelect can copy one straight to the mark, which is a child of the panel.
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
    // Without a play screen as parent, only the mark changes.
    if (auto* play = dynamic_cast<GamePlayScene*>(getParent())) {
        play->updateStyle();
    }
}
