/*
 * Drives the main menu through a headless engine and checks its layout, sound switch, rating
 * button, play button, back key and storage notice. Each test puts the menu on screen with
 * showMenu, feeds it queued touches or keys that take effect as frames run, then reads the result
 * from the scene tree, the audio state, the stored settings or the captured log. Calling showMenu
 * again within a test stands for a new visit: the scene is rebuilt while settings, volumes and log
 * lines carry over.
 */
#include "screens/main_menu_scene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/files.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "platform/platform_helper.h"
#include "screens/mode_select_scene.h"
#include "store/setting_keys.h"

namespace {

using Phase = engine::EventDispatcher::TouchPhase;

// Tap targets in design units, y up. The layout test checks the buttons against these same points,
// so a moved button fails there as well as in the tests that tap it.
const engine::Vec2 kPlay(384, 683);
const engine::Vec2 kSound(708, 60);
const engine::Vec2 kStar(608, 60);

class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::HeadlessOptions options;
        options.searchPaths = {"data", "res", "fonts", "sound"};
        engine::startHeadless(options);
        // The sink captures this fixture, so TearDown has to remove it before the object goes
        // away.
        engine::setLogSink([this](const std::string& line) { logLines_.push_back(line); });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        engine::stopHeadless();
    }

    void showMenu() {
        runner().runWithScene(MainMenuScene::createScene());
        runner().runFrame(runner().getFrameInterval());
    }
    // Press and release go into separate frames, so the menu has handled the press before the
    // release arrives.
    void tap(engine::Vec2 point) {
        runner().queueTouch(Phase::Began, 0, point);
        runner().runFrame(runner().getFrameInterval());
        runner().queueTouch(Phase::Ended, 0, point);
        runner().runFrame(runner().getFrameInterval());
    }
    static engine::SceneRunner& runner() { return engine::SceneRunner::instance(); }
    static engine::Audio& audio() { return engine::Audio::instance(); }

    // The menu's buttons in their order: play, star, sound on, sound off.
    std::vector<engine::MenuItem*> buttons() {
        std::vector<engine::MenuItem*> items;
        // Relies on the menu layer being the scene's first child. Items are gathered in child
        // order, which is what lets the tests address them by index.
        engine::Node* layer = runner().getRunningScene()->getChildren()[0];
        for (engine::Node* child : layer->getChildren()) {
            if (auto* menu = dynamic_cast<engine::Menu*>(child)) {
                for (engine::Node* item : menu->getChildren()) {
                    items.push_back(dynamic_cast<engine::MenuItem*>(item));
                }
            }
        }
        return items;
    }
    // Which sound button shows, checked against both volumes and the stored switch.
    void expectSound(bool on) {
        std::vector<engine::MenuItem*> items = buttons();
        // A failed ASSERT leaves only this helper, not the calling test; it keeps the indexing
        // below within bounds.
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(items[2]->isVisible(), on);
        EXPECT_EQ(items[3]->isVisible(), !on);
        EXPECT_EQ(audio().getEffectsVolume(), on ? 1.0f : 0.0f);
        EXPECT_EQ(audio().getMusicVolume(), on ? 1.0f : 0.0f);
        // The default of true means that a switch never stored counts as on.
        EXPECT_EQ(engine::Settings::instance().getBool(setting::kSoundOn, true), on);
    }
    int linesWith(const std::string& text) const {
        int n = 0;
        for (const std::string& line : logLines_) {
            // The comparison adds 0 or 1, so a line holding the text twice still counts once.
            n += line.find(text) != std::string::npos;
        }
        return n;
    }

    // Grows for the whole test and is not emptied by showMenu, so counts add up across visits.
    std::vector<std::string> logLines_;
};

TEST_F(MainMenuTest, BuildsTitleButtonsAndStartsTheMusic) {
    showMenu();
    engine::Node* layer = runner().getRunningScene()->getChildren()[0];
    ASSERT_GE(layer->getChildrenCount(), 4u);
    EXPECT_NE(dynamic_cast<engine::ColorLayer*>(layer->getChildren()[0]), nullptr);
    auto* title = dynamic_cast<engine::Sprite*>(layer->getChildren()[2]);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getFile(), "title.png");
    EXPECT_EQ(title->getPosition(), engine::Vec2(384, 1024.5f));
    std::vector<engine::MenuItem*> items = buttons();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->getPosition(), kPlay);
    EXPECT_EQ(items[1]->getPosition(), kStar);
    EXPECT_EQ(items[2]->getPosition(), kSound);
    EXPECT_EQ(items[3]->getPosition(), kSound);
    EXPECT_EQ(audio().lastMusic(), "background.mp3");
    expectSound(true);
}

TEST_F(MainMenuTest, SoundSwitchGoesBothWaysAndIsRememberedOnTheNextVisit) {
    showMenu();
    tap(kSound);
    expectSound(false);
    showMenu();
    expectSound(false);
    tap(kSound);
    expectSound(true);
    tap(kSound);
    tap(kSound);
    expectSound(true);
    EXPECT_EQ(audio().lastMusic(), "background.mp3");
}

TEST_F(MainMenuTest, StoredSoundOffMutesEverythingFromTheStart) {
    engine::Settings::instance().setBool(setting::kSoundOn, false);
    // Both volumes are raised first, so the zeros checked later must come from opening the menu.
    audio().setMusicVolume(1.0f);
    audio().setEffectsVolume(1.0f);
    showMenu();
    expectSound(false);
}

TEST_F(MainMenuTest, StarAsksForTheRatingPageOncePerVisit) {
    showMenu();
    int effects = audio().effectsPlayed();
    tap(kStar);
    EXPECT_EQ(audio().effectsPlayed(), effects + 1);
    EXPECT_EQ(audio().lastEffect(), "Button.mp3");
    EXPECT_EQ(linesWith(PlatformHelper::kStoreUrl), 1);
    // The second tap on the same visit must add neither a sound nor a log line, so both counts
    // stay where the first tap left them.
    tap(kStar);
    EXPECT_EQ(audio().effectsPlayed(), effects + 1);
    EXPECT_EQ(linesWith(PlatformHelper::kStoreUrl), 1);
    // A new visit is a new menu.
    showMenu();
    tap(kStar);
    EXPECT_EQ(linesWith(PlatformHelper::kStoreUrl), 2);
}

TEST_F(MainMenuTest, PlayOpensModeSelection) {
    showMenu();
    int effects = audio().effectsPlayed();
    tap(kPlay);
    engine::Scene* scene = runner().getRunningScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(dynamic_cast<ModeSelectScene*>(scene->getChildren()[0]), nullptr);
    EXPECT_EQ(audio().lastEffect(), "Button.mp3");
    EXPECT_GT(audio().effectsPlayed(), effects);
}

TEST_F(MainMenuTest, BackKeyEndsTheProcessWithStatusZero) {
    showMenu();
    EXPECT_FALSE(runner().isEnding());
    runner().queueKeyReleased(engine::KeyCode::Back);
    runner().runFrame(runner().getFrameInterval());
    EXPECT_TRUE(runner().isEnding());
    EXPECT_EQ(runner().exitStatus(), 0);
}

// A data folder the game cannot write: the menu says progress will not be kept, and stops
// saying so once the folder can take writes again.
TEST_F(MainMenuTest, UnwritableFolderShowsANotice) {
    engine::Files& files = engine::Files::instance();
    const std::string folder = files.getWritablePath();
    const std::string blocker = folder + "not-a-folder";
    { std::ofstream(blocker) << "a file"; }
    // The parent of this path is a regular file, so the folder cannot be created whatever the
    // user's permissions are.
    files.setWritablePath(blocker + "/data");
    showMenu();
    engine::Node* layer = runner().getRunningScene()->getChildren()[0];
    auto* notice = dynamic_cast<engine::Label*>(layer->getChildByName("storage notice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(notice->getString().find("progress will not be kept"), std::string::npos);

    files.setWritablePath(folder);
    // The same menu stays up while these frames run, so the notice has to clear itself without a
    // new visit. The label remains and only its text becomes empty.
    for (int frame = 0; frame < 40; ++frame) {
        runner().runFrame(runner().getFrameInterval());
    }
    EXPECT_EQ(notice->getString(), "");
}

}  // namespace
