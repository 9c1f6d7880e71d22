// Mode selection: the seven rows, their progress, the coming-soon popup.
#include "engine/sprite.h"
#include "screens/mode_info.h"
#include "screens/mode_select_cell.h"
#include "screens/mode_select_scene.h"
#include "screens/stage_select_scene.h"
#include "selection_fixture.h"

namespace selectiontest {
namespace {

// The table fills the window below the title, 140 units a row from the top.
engine::Vec2 modeRow(int row) {
    // The title takes 150 units and 70 is half a row, so the point is a row's centre: row 0 is at
    // 1366 - 150 - 70 = 1146 and row 1 at 1006.
    return {0.5f * kW, kH - 150 - 140 * row - 70};
}
// The popup's Close button: centred at 0.1 of the panel's height, the panel 0.3 H centred.
const engine::Vec2 kClose{0.5f * kW, 0.35f * kH + 0.03f * kH};

// Visibility is checked through the parents too, so a popup that is still in the tree but hidden
// counts as closed.
bool popupShown() {
    for (engine::Sprite* sprite : nodesOf<engine::Sprite>()) {
        if (sprite->getFile() == "comming_soom.png" && sprite->isVisibleInTree()) {
            return true;
        }
    }
    return false;
}

// Call this only while mode selection is the running screen; otherwise screen() returns null and
// there is no table to ask.
ModeSelectCell* row(int mode) {
    return static_cast<ModeSelectCell*>(screen<ModeSelectScene>()->getTable()->cellAtIndex(mode));
}

using ModeSelectTest = SelectionTest;

TEST_F(ModeSelectTest, ComingSoonModesShowThePopupAndKeepTheStoredMode) {
    // Mode 1 differs from every mode tapped in the loop, so any write by a coming-soon row would
    // show.
    settings().setInt("Mode_Select", 1);
    for (int mode = 2; mode < ModeSelectScene::kModeCount; ++mode) {
        SCOPED_TRACE(mode);
        open(ModeSelectScene::createScene());
        int sounds = audio().effectsPlayed();
        tap(modeRow(mode));
        ASSERT_NE(screen<ModeSelectScene>(), nullptr);
        EXPECT_TRUE(popupShown());

        // The popup takes every touch: the playable row beneath does not open.
        tap(modeRow(0));
        EXPECT_NE(screen<ModeSelectScene>(), nullptr);
        EXPECT_TRUE(popupShown());

        // Close is at y = 0.38 * 1366 = 519.08, which lies over row 4 (516 to 656). A tap that
        // fell through would bring the popup up again.
        tap(kClose);
        EXPECT_FALSE(popupShown());
        EXPECT_EQ(settings().getInt("Mode_Select", -1), 1);
        // The whole round of opening, blocked tap and closing must be silent.
        EXPECT_EQ(audio().effectsPlayed(), sounds);
    }
}

TEST_F(ModeSelectTest, CloseReactsBelowThePanelToo) {
    open(ModeSelectScene::createScene());
    tap(modeRow(4));
    ASSERT_TRUE(popupShown());
    // The panel starts at 0.35 H; the transparent button reaches down to 0.23 H.
    tap({0.5f * kW, 0.25f * kH});
    // The tap was at 341.5, below the panel's edge at 478.1 but above the button's lower end at
    // 314.18.
    EXPECT_FALSE(popupShown());
    EXPECT_FALSE(settings().has("Mode_Select"));
}

TEST_F(ModeSelectTest, BackButtonHeldWhenThePopupOpensDoesNotFire) {
    open(ModeSelectScene::createScene());
    const engine::Vec2 back = backButton(false);
    // The back button is held with touch id 1, because tap() uses id 0 and both fingers must be
    // down independently.
    runner().queueTouch(Phase::Began, 1, back);
    frames(1);
    tap(modeRow(3));
    ASSERT_TRUE(popupShown());
    // The release comes while the popup is up, so the earlier press must no longer count.
    runner().queueTouch(Phase::Ended, 1, back);
    frames(1);
    EXPECT_NE(screen<ModeSelectScene>(), nullptr);
    EXPECT_TRUE(popupShown());
}

TEST_F(ModeSelectTest, PlayableRowStoresTheModeAndOpensItsStages) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // The other playable mode is stored first, so the value read back must come from the tap.
        settings().setInt("Mode_Select", 1 - mode);
        open(ModeSelectScene::createScene());
        tap(modeRow(mode));
        EXPECT_EQ(settings().getInt("Mode_Select", -1), mode);
        ASSERT_NE(screen<StageSelectScene>(), nullptr);
        // The stage screen shows the mode's name as its title, and exactly one visible label may
        // carry it.
        std::vector<engine::Label*> titles = labelsReading(modeName(mode));
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(titles.front()->getTextColor(), engine::Rgba(modeColor(mode), 255));
        EXPECT_FALSE(popupShown());
    }
}

TEST_F(ModeSelectTest, RowsShowEachModesProgress) {
    for (int entry = 0; entry < Common::kCountEntries; ++entry) {
        Common::getInstance()->setLevelCount(entry, entry + 1);  // mode 0: 55, mode 1: 155
    }
    clear(0, 0, 0);
    clear(0, 0, 0);  // a second clear of a level counts once
    clear(0, 3, 7);  // grid 3 holds 4 levels now: the record stays, uncounted
    clear(0, 9, 2);
    clear(1, 5, 0);
    clear(4, 0, 1);  // records of a coming-soon mode still count
    clear(4, 2, 1);
    open(ModeSelectScene::createScene());

    const char* expected[ModeSelectScene::kModeCount] = {"2/55",   "1/155",  "0/5000", "0/5000",
                                                         "2/5000", "0/5000", "0/5000"};
    for (int mode = 0; mode < ModeSelectScene::kModeCount; ++mode) {
        SCOPED_TRACE(mode);
        ModeSelectCell* cell = row(mode);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getMode(), mode);
        EXPECT_EQ(cell->getNameLabel()->getString(), modeName(mode));
        EXPECT_EQ(cell->getNameLabel()->getTextColor(), engine::Rgba(modeColor(mode), 255));
        EXPECT_EQ(cell->getProgressLabel()->getString(), expected[mode]);
        EXPECT_EQ(cell->getIcon()->getFile(), "stage/" + std::to_string(mode + 1) + ".png");
        // Top-down: mode 0 is the highest row.
        EXPECT_NEAR(cell->convertToWorldSpace({0, 70}).y, modeRow(mode).y, 0.5f);
    }
}

TEST_F(ModeSelectTest, PlayableModeWithoutPacksReadsZero) {
    // The fixture sets every level count to 0, so the total must read 0 too.
    open(ModeSelectScene::createScene());
    EXPECT_EQ(row(0)->getProgressLabel()->getString(), "0/0");
    EXPECT_EQ(row(1)->getProgressLabel()->getString(), "0/0");
}

TEST_F(ModeSelectTest, PressTurnedIntoScrollOpensNothing) {
    open(ModeSelectScene::createScene());
    touch(Phase::Began, modeRow(1));
    ASSERT_TRUE(row(1)->getHighlight()->isVisible());
    // The finger moves from 1006 to 1066, still inside the original place of row 1 (936 to 1076).
    // It is therefore the movement, not leaving the row, that cancels the press.
    touch(Phase::Moved, modeRow(1) + engine::Vec2(0, 60));
    EXPECT_FALSE(row(1)->getHighlight()->isVisible());
    touch(Phase::Ended, modeRow(1) + engine::Vec2(0, 60));
    // Sixty frames of 1/60 s give the list one second to come to rest.
    frames(60);  // the bounce settles
    EXPECT_NE(screen<ModeSelectScene>(), nullptr);
    EXPECT_FALSE(settings().has("Mode_Select"));
    for (int mode = 0; mode < ModeSelectScene::kModeCount; ++mode) {
        EXPECT_FALSE(row(mode)->getHighlight()->isVisible());
    }
}

}  // namespace
}  // namespace selectiontest
