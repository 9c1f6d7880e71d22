/*
 * Supplies the selection screens with their way back, scene changes, button sound and stored
 * choices. Both ways back take a factory instead of a scene, so the target is built only when the
 * player leaves, and both go through openScene. levelCount reads the table that LoadingScene
 * fills, so that scene must have run first.
 */
#include "screens/selection_screen.h"

#include <utility>

#include "common/common.h"
#include "engine/audio.h"
#include "engine/event_dispatcher.h"
#include "engine/events.h"
#include "engine/menu.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "store/setting_keys.h"

namespace selection {

namespace {
constexpr int kGridCount = 10;
// A centre at 0.6 of the button's size leaves a gap of 0.1 to the window's edge: a button 100 wide
// covers 10 to 110.
constexpr float kBackButtonOffset = 0.6f;
}  // namespace

void addBackButton(engine::Node* screen, BackCorner corner, SceneFactory target) {
    engine::Size window = engine::SceneRunner::instance().getWindowSize();
    auto* button = engine::ImageButton::create(
        "icon_back_1.png", "icon_back_2.png",
        [target = std::move(target)](engine::Node*) { openScene(target); });
    // The screen can still be left without this button, as addBackKey does not depend on it.
    if (button == nullptr) {
        engine::log("selection: no back button");
        return;
    }
    engine::Size size = button->getContentSize();
    float y = kBackButtonOffset * size.height;
    button->setPosition(kBackButtonOffset * size.width,
                        corner == BackCorner::Top ? window.height - y : y);
    engine::Menu* menu = engine::Menu::create({button});
    menu->setPosition(0, 0);
    screen->addChild(menu);
}

void addBackKey(engine::Node* screen, SceneFactory target) {
    auto* listener = engine::KeyListener::create();
    listener->onKeyReleased = [target = std::move(target)](engine::KeyCode code, engine::Event*) {
        if (code != engine::KeyCode::Back) {
            return;
        }
        playButtonSound("Button.mp3");
        openScene(target);
    };
    engine::SceneRunner::instance().getEventDispatcher().addListener(listener, screen);
}

void openScene(const SceneFactory& target) {
    engine::SceneRunner::instance().replaceScene(target());
}

void playButtonSound(const char* file) {
    engine::Audio::instance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

int storedMode() {
    return engine::Settings::instance().getInt(setting::kModeSelect, setting::kSelectDefault);
}

int storedGrid() {
    return engine::Settings::instance().getInt(setting::kGridSelect, setting::kSelectDefault);
}

int levelCount(int mode, int grid) {
    // Checked first, because grid 10 of mode 0 would otherwise read entry 10, which belongs to
    // mode 1.
    if (grid < 0 || grid >= kGridCount) {
        return 0;
    }
    // Mode 1, grid 3 reads entry 10 + 3 = 13; mode 0, grid 3 reads entry 3.
    return Common::getInstance()->getLevelCount(mode == 1 ? kGridCount + grid : grid);
}

}  // namespace selection
