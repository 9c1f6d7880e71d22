// Stage selection: ten grids of the stored mode with their progress.
#include "screens/level_select_scene.h"
#include "screens/mode_info.h"
#include "screens/stage_select_cell.h"
#include "screens/stage_select_scene.h"
#include "selection_fixture.h"

namespace selectiontest {
namespace {

// The table fills the window below the title, 100 units a row from the top.
engine::Vec2 stageRow(int row) {
    // y grows upwards from the bottom of the window, and the last 50 takes the point to the middle
    // of the row: row 2 gives kH - 150 - 200 - 50 = kH - 400.
    return {0.5f * kW, kH - 150 - 100 * row - 50};
}

// Looked up afresh on each call, so after another open() it reads the new scene's table. The cast
// is unchecked: a StageSelectScene must be the one showing.
StageSelectCell* row(int stage) {
    return static_cast<StageSelectCell*>(
        screen<StageSelectScene>()->getTable()->cellAtIndex(stage));
}

using StageSelectTest = SelectionTest;

TEST_F(StageSelectTest, TenRowsWithTheGridsOfEitherMode) {
    // Every entry gets a different count, so a row that reads another entry's count shows a wrong
    // total.
    for (int entry = 0; entry < Common::kCountEntries; ++entry) {
        Common::getInstance()->setLevelCount(entry, 100 + entry);
    }
    // Arguments are mode, grid, level. Grid 3 gets two clears in mode 1 but one in mode 0, so
    // mixed-up modes show.
    clear(1, 3, 0);
    clear(1, 3, 1);
    clear(1, 9, 4);
    clear(0, 3, 0);
    clear(2, 3, 0);  // another mode's record is not counted
    struct Case {
        int mode;
        int doneInGrid3, doneInGrid9;
    };
    for (Case c : {Case{0, 1, 0}, Case{1, 2, 1}}) {
        SCOPED_TRACE(c.mode);
        settings().setInt("Mode_Select", c.mode);
        open(StageSelectScene::createScene());
        for (int stage = 0; stage < StageSelectScene::kStageCount; ++stage) {
            SCOPED_TRACE(stage);
            StageSelectCell* cell = row(stage);
            ASSERT_NE(cell, nullptr);
            std::string side = std::to_string(stage + 5);
            EXPECT_EQ(cell->getSizeLabel()->getString(), side + "X" + side);
            int done = stage == 3 ? c.doneInGrid3 : stage == 9 ? c.doneInGrid9 : 0;
            // Mode 1's entries follow the ten of mode 0: its stage 3 is entry 13, so the label
            // reads "2/113".
            int total = 100 + (c.mode == 1 ? 10 + stage : stage);
            EXPECT_EQ(cell->getProgressLabel()->getString(),
                      std::to_string(done) + "/" + std::to_string(total));
            EXPECT_NEAR(cell->convertToWorldSpace({0, 50}).y, stageRow(stage).y, 0.5f);
        }
    }
}

TEST_F(StageSelectTest, TitleIsTheStoredModeAndAMissingKeyReadsClassic) {
    open(StageSelectScene::createScene());
    // Must stop the test on failure, since front() below needs a label to exist.
    ASSERT_EQ(labelsReading("Classic").size(), 1u);
    EXPECT_EQ(labelsReading("Classic").front()->getTextColor(), engine::Rgba(modeColor(0), 255));
}

TEST_F(StageSelectTest, TappingRowStoresTheGridIndex) {
    settings().setInt("Mode_Select", 1);
    for (int stage : {0, 4, 9}) {
        SCOPED_TRACE(stage);
        open(StageSelectScene::createScene());
        tap(stageRow(stage));
        // The default of -1 keeps a key that was never written from passing as stage 0.
        EXPECT_EQ(settings().getInt("Grid_Select", -1), stage);
        ASSERT_NE(screen<LevelSelectScene>(), nullptr);
        std::string side = std::to_string(stage + 5);
        EXPECT_EQ(labelsReading("Grid " + side + "x" + side).size(), 1u);
    }
}

TEST_F(StageSelectTest, PressTurnedIntoScrollOpensNothing) {
    open(StageSelectScene::createScene());
    touch(Phase::Began, stageRow(2));
    ASSERT_TRUE(row(2)->getHighlight()->isVisible());
    touch(Phase::Moved, stageRow(2) + engine::Vec2(0, 5));  // within a tap's wobble
    EXPECT_TRUE(row(2)->getHighlight()->isVisible());
    // Offsets count from the first touch, not from the previous move.
    touch(Phase::Moved, stageRow(2) + engine::Vec2(0, -80));
    EXPECT_FALSE(row(2)->getHighlight()->isVisible());
    touch(Phase::Ended, stageRow(2) + engine::Vec2(0, -80));
    // Gives a late scene change time to happen before the checks.
    frames(60);
    EXPECT_NE(screen<StageSelectScene>(), nullptr);
    EXPECT_FALSE(settings().has("Grid_Select"));
}

TEST_F(StageSelectTest, ReenteringShowsNewlyClearedLevels) {
    // Entry 2 is grid 2 of mode 0, the mode used while "Mode_Select" is unset.
    Common::getInstance()->setLevelCount(2, 30);
    open(StageSelectScene::createScene());
    EXPECT_EQ(row(2)->getProgressLabel()->getString(), "0/30");
    clear(0, 2, 11);
    open(StageSelectScene::createScene());
    EXPECT_EQ(row(2)->getProgressLabel()->getString(), "1/30");
}

}  // namespace
}  // namespace selectiontest
