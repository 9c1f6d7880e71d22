// Back from each selection screen: the key plays "Button.mp3", the button is silent.
#include <functional>

#include "screens/level_select_scene.h"
#include "screens/main_menu_scene.h"
#include "screens/mode_select_scene.h"
#include "screens/stage_select_scene.h"
#include "selection_fixture.h"

namespace selectiontest {
namespace {

// One selection screen: how to open it, which corner its back button is in, and how to tell that
// the screen before it is showing.
struct BackCase {
    const char* name;
    // A function rather than a scene, because the table is built before the engine starts and each
    // test needs a scene of its own.
    std::function<engine::Scene*()> open;
    bool buttonAtTop;
    std::function<bool()> landedBack;
};

const BackCase kBackCases[] = {
    {"mode", ModeSelectScene::createScene, false,
     [] { return screen<MainMenuScene>() != nullptr; }},
    {"stage", StageSelectScene::createScene, true,
     [] { return screen<ModeSelectScene>() != nullptr; }},
    {"level", LevelSelectScene::createScene, true,
     [] { return screen<StageSelectScene>() != nullptr; }},
};

using SelectionBackTest = SelectionTest;

TEST_F(SelectionBackTest, BackKeyPlaysTheButtonSound) {
    for (const BackCase& c : kBackCases) {
        SCOPED_TRACE(c.name);
        open(c.open());
        int sounds = audio().effectsPlayed();
        // The sound count was taken before this key, so the total of one below also proves that it
        // was silent.
        key(static_cast<engine::KeyCode>(42));  // any other key is ignored
        EXPECT_FALSE(c.landedBack());
        key();
        EXPECT_TRUE(c.landedBack());
        EXPECT_EQ(audio().effectsPlayed(), sounds + 1);
        EXPECT_EQ(audio().lastEffect(), "Button.mp3");
    }
}

TEST_F(SelectionBackTest, BackButtonIsSilent) {
    for (const BackCase& c : kBackCases) {
        SCOPED_TRACE(c.name);
        open(c.open());
        int sounds = audio().effectsPlayed();
        // The button's place depends on its size, so it is looked up after the screen has opened.
        tap(backButton(c.buttonAtTop));
        EXPECT_TRUE(c.landedBack());
        EXPECT_EQ(audio().effectsPlayed(), sounds);
    }
}

TEST_F(SelectionBackTest, BackKeyLeavesModeSelectionEvenWithThePopupUp) {
    // The tap lands on row 3, a coming-soon mode, at y = 726. The popup stops touches, but the
    // back key must still get through.
    open(ModeSelectScene::createScene());
    tap({0.5f * kW, kH - 150 - 140 * 3 - 70});
    key();
    EXPECT_NE(screen<MainMenuScene>(), nullptr);
}

}  // namespace
}  // namespace selectiontest
