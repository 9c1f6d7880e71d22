/*
 * Builds the main menu and connects its buttons to the rest of the program. init() adds the
 * pictures, then the buttons, starts the music and adds the storage notice last. After that the
 * notice's timer keeps running, while the buttons and the back key wait for input. The sound
 * switch is made of two buttons in one spot, and the stored setting, not the buttons, holds its
 * state.
 */
#include "screens/main_menu_scene.h"

#include "common/common.h"
#include "engine/audio.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "platform/platform_helper.h"
#include "screens/mode_select_scene.h"
#include "store/setting_keys.h"

namespace {

void playButtonSound() {
    engine::Audio::instance().playEffect("Button.mp3", false, 1.0f, 0.0f, 1.0f);
}

engine::ImageButton* imageButton(const char* file, engine::Vec2 centre,
                                 engine::MenuItem::Callback callback) {
    engine::ImageButton* button = engine::ImageButton::create(file, file, std::move(callback));
    button->setPosition(centre);
    return button;
}

// Shows one button of the pair, hides the other, and applies the stored switch.
void showSoundButton(engine::MenuItem* shown, engine::MenuItem* hidden) {
    shown->setVisible(true);
    hidden->setVisible(false);
    Common::updateSound();
}

}  // namespace

engine::Scene* MainMenuScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(MainMenuScene::create());
    return scene;
}

bool MainMenuScene::init() {
    if (!Layer::init()) {
        return false;
    }
    addDesign();
    addMenuItem();
    engine::Audio::instance().playMusic("background.mp3", false);
    addStorageNotice();
    return true;
}

void MainMenuScene::addStorageNotice() {
    engine::Size window = engine::SceneRunner::instance().getWindowSize();
    engine::Label* notice = Common::addLabel(this, "", 24, {200, 40, 40, 255}, {0.5f, 0.5f},
                                             engine::Vec2(0.5f * window.width, 140));
    notice->setName("storage notice");
    notice->setString(engine::Files::instance().storageNotice());
    // Saves can start or stop failing while the menu is up (a browser's storage running full):
    // asked again twice a second.
    float sinceAsked = 0;
    // The callback adds up dt itself: at 0.016 s a frame it returns early 31 times and asks on the
    // 32nd, at 0.512 s. The counter is captured by value, so it lives inside the callback, and
    // `mutable` lets it keep its sum between calls.
    schedule(
        [notice, sinceAsked](float dt) mutable {
            sinceAsked += dt;
            if (sinceAsked < 0.5f) {
                return;
            }
            sinceAsked = 0;
            std::string text = engine::Files::instance().storageNotice();
            // The label is changed only when the text differs, which spares setting the same
            // string twice a second.
            if (text != notice->getString()) {
                notice->setString(text);
            }
        },
        "storage notice");
}

void MainMenuScene::addDesign() {
    engine::Size window = engine::SceneRunner::instance().getWindowSize();
    Common::addScreenBackground(this, "bg_1.jpg");
    Common::addSprite(this, "title.png", engine::Vec2(0.5f * window.width, 0.75f * window.height));
}

void MainMenuScene::addMenuItem() {
    engine::Size window = engine::SceneRunner::instance().getWindowSize();
    engine::Vec2 soundCentre(window.width - 60, 60);

    engine::ImageButton* play = imageButton(
        "icon_play_1.png", engine::Vec2(0.5f * window.width, 0.5f * window.height),
        [](engine::Node* sender) {
            // Disabled before the scene is replaced, so that a second tap cannot ask for another
            // ModeSelectScene.
            static_cast<engine::MenuItem*>(sender)->setEnabled(false);
            engine::SceneRunner::instance().replaceScene(ModeSelectScene::createScene());
            playButtonSound();
        });
    engine::ImageButton* star = imageButton(
        "icon_star_1.png", engine::Vec2(window.width - 160, 60), [](engine::Node* sender) {
            // Once per visit of the menu.
            static_cast<engine::MenuItem*>(sender)->setEnabled(false);
            playButtonSound();
            PlatformHelper::openRate();
        });
    // Created without callbacks because each callback needs both pointers, and soundOff does not
    // exist yet when soundOn is made.
    engine::ImageButton* soundOn = imageButton("icon_sound_on.png", soundCentre, nullptr);
    engine::ImageButton* soundOff = imageButton("icon_sound_off.png", soundCentre, nullptr);
    // Both live in the same menu, so each callback may hold the other button.
    soundOn->setCallback([soundOn, soundOff](engine::Node*) {
        // Stored first: showSoundButton() applies the stored switch, and in the other order it
        // would apply the old value.
        engine::Settings::instance().setBool(setting::kSoundOn, false);
        showSoundButton(soundOff, soundOn);
    });
    soundOff->setCallback([soundOn, soundOff](engine::Node*) {
        engine::Settings::instance().setBool(setting::kSoundOn, true);
        showSoundButton(soundOn, soundOff);
    });

    // While nothing is stored, kSoundOnDefault decides. The call also applies the switch, so the
    // menu opens with one of the two buttons visible and the sound already matching it.
    if (engine::Settings::instance().getBool(setting::kSoundOn, setting::kSoundOnDefault)) {
        showSoundButton(soundOn, soundOff);
    } else {
        showSoundButton(soundOff, soundOn);
    }

    // The button positions above are meant as window coordinates; the menu sits at (0, 0) so that
    // they hold unchanged.
    engine::Menu* menu = engine::Menu::create({play, star, soundOn, soundOff});
    menu->setPosition(0, 0);
    addChild(menu);

    engine::KeyListener* keys = engine::KeyListener::create();
    keys->onKeyReleased = [](engine::KeyCode code, engine::Event*) {
        // Where the platform has no exit, the back key does nothing here.
        if (code == engine::KeyCode::Back && PlatformHelper::hasExit()) {
            engine::SceneRunner::instance().end(0);
        }
    };
    engine::SceneRunner::instance().getEventDispatcher().addListener(keys, this);
}
