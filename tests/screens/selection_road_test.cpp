// The whole road, as a player walks it: loading, main menu, mode, stage and level selection,
// a level played to the end, home, the grown progress on the way back in, then out again with
// the back key.
#include <algorithm>

#include "board/game_layer.h"
#include "level/game_option.h"
#include "level/load_level_data.h"
#include "play/game_finish_layer.h"
#include "play/game_play_scene.h"
#include "play/popup_panel.h"
#include "screens/level_select_box.h"
#include "screens/level_select_scene.h"
#include "screens/loading_scene.h"
#include "screens/main_menu_scene.h"
#include "screens/mode_select_cell.h"
#include "screens/mode_select_scene.h"
#include "screens/stage_select_cell.h"
#include "screens/stage_select_scene.h"
#include "selection_fixture.h"

namespace selectiontest {
namespace {

const engine::Vec2 kPlayButton{0.5f * kW, 0.5f * kH};
const engine::Vec2 kFirstMode{0.5f * kW, kH - 150 - 70};
const engine::Vec2 kFirstStage{0.5f * kW, kH - 150 - 50};
const engine::Vec2 kFirstLevel{0.1f * kW, kH - 185 - 150 + 90};
// The cleared overlay's home button: (0.2, 0.2) of a 0.8 W x 0.5 H panel centred in the window,
// once the panel has grown in place.
constexpr int kOverlayFrames = 3 + static_cast<int>(kPanelEntranceSeconds * 60);
const engine::Vec2 kHomeButton{0.1f * kW + 0.16f * kW, 0.25f * kH + 0.1f * kH};

engine::Vec2 modeRow(int mode) {
    return {0.5f * kW, kH - 150 - 140 * mode - 70};
}
engine::Vec2 stageRow(int grid) {
    return {0.5f * kW, kH - 150 - 100 * grid - 50};
}

// Progress figures read from the rows themselves: every pack holds as many levels, so the
// same text shows on several rows.
std::string modeProgress(int mode) {
    auto* row =
        static_cast<ModeSelectCell*>(screen<ModeSelectScene>()->getTable()->cellAtIndex(mode));
    return row->getProgressLabel()->getString();
}
std::string gridProgress(int grid) {
    auto* row =
        static_cast<StageSelectCell*>(screen<StageSelectScene>()->getTable()->cellAtIndex(grid));
    return row->getProgressLabel()->getString();
}
std::string classicProgress() {
    return modeProgress(0);
}
std::string firstGridProgress() {
    return gridProgress(0);
}

int modeLevels(int mode) {
    int total = 0;
    for (int grid = 0; grid < 10; ++grid) {
        total += Common::getInstance()->getLevelCount(10 * mode + grid);
    }
    return total;
}

class SelectionRoadTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        if (GameOption::getInstance() == nullptr) {
            new GameOption();  // process-wide, as at launch
        }
    }

    // Every pair drawn along its stored solution.
    static void solve() {
        GameLayer* board = screen<GamePlayScene>()->getGameLayer();
        for (const auto& [field, items] : GameOption::getInstance()->getLevelData()) {
            if (field == 0) {
                continue;
            }
            std::vector<engine::Vec2> points;
            for (const std::string& item : items) {
                points.push_back(board->convertToWorldSpace(
                    GameOption::getInstance()->getPoint(LoadLevelData::toInt(item))));
            }
            touch(Phase::Began, points.front());
            for (size_t i = 1; i < points.size(); ++i) {
                touch(Phase::Moved, points[i]);
            }
            touch(Phase::Ended, points.back());
        }
    }

    // The level on screen cleared, and home from the overlay.
    static void clearAndGoHome() {
        solve();
        frames(kOverlayFrames);
        ASSERT_FALSE(nodesOf<GameFinishLayer>().empty());
        tap(kHomeButton);
        ASSERT_NE(screen<MainMenuScene>(), nullptr);
    }

    // The visible box of a level, after slowly scrolling its row into view (no fling).
    static LevelSelectBox* scrollToBox(int level) {
        int row = level / 5;
        float rise = std::max(0, row - 5) * 150.0f;
        if (rise > 0) {
            drag({0.5f * kW, 200}, rise, 20);
            frames(30);  // held still: the list stops under the finger
            touch(Phase::Ended, {0.5f * kW, 200 + rise});
            frames(30);
        }
        return shownBox(level);
    }
    static LevelSelectBox* shownBox(int level) {
        for (LevelSelectBox* box : nodesOf<LevelSelectBox>()) {
            if (box->getLevel() == level && box->isVisibleInTree()) {
                return box;
            }
        }
        return nullptr;
    }
    static void tapBox(LevelSelectBox* box) {
        tap(box->getParent()->convertToWorldSpace(box->getPosition()));
    }
};

TEST_F(SelectionRoadTest, MenuToALevelAndBackWithTheBackKey) {
    open(LoadingScene::createScene());
    frames(2);
    ASSERT_NE(screen<MainMenuScene>(), nullptr);
    int classicLevels = modeLevels(0);
    int firstGridLevels = Common::getInstance()->getLevelCount(0);
    ASSERT_GT(firstGridLevels, 0) << "the shipped packs are needed";

    tap(kPlayButton);
    ASSERT_NE(screen<ModeSelectScene>(), nullptr);
    EXPECT_EQ(classicProgress(), "0/" + std::to_string(classicLevels));
    tap(kFirstMode);
    ASSERT_NE(screen<StageSelectScene>(), nullptr);
    EXPECT_EQ(firstGridProgress(), "0/" + std::to_string(firstGridLevels));
    tap(kFirstStage);
    ASSERT_NE(screen<LevelSelectScene>(), nullptr);
    tap(kFirstLevel);
    ASSERT_NE(screen<GamePlayScene>(), nullptr);
    EXPECT_EQ(settings().getInt("Level_Select", -1), 0);

    ASSERT_NO_FATAL_FAILURE(clearAndGoHome());

    // In again: the cleared level shows in every figure and its box has a star.
    tap(kPlayButton);
    ASSERT_NE(screen<ModeSelectScene>(), nullptr);
    EXPECT_EQ(classicProgress(), "1/" + std::to_string(classicLevels));
    tap(kFirstMode);
    ASSERT_NE(screen<StageSelectScene>(), nullptr);
    EXPECT_EQ(firstGridProgress(), "1/" + std::to_string(firstGridLevels));
    tap(kFirstStage);
    ASSERT_NE(screen<LevelSelectScene>(), nullptr);
    for (LevelSelectBox* box : nodesOf<LevelSelectBox>()) {
        EXPECT_EQ(box->getStar()->isVisible(), box->getLevel() == 0) << box->getLevel();
    }

    key();
    EXPECT_NE(screen<StageSelectScene>(), nullptr);
    key();
    EXPECT_NE(screen<ModeSelectScene>(), nullptr);
    key();
    EXPECT_NE(screen<MainMenuScene>(), nullptr);
    EXPECT_FALSE(runner().isEnding());
    key();
    EXPECT_TRUE(runner().isEnding());
}

}  // namespace
}  // namespace selectiontest

namespace selectiontest {
namespace {

TEST_F(SelectionRoadTest, BridgeLevelDeepInAListIsPlayedAndCounted) {
    const int grid = 6, level = 62;  // 11x11, the thirteenth row of boxes
    open(LoadingScene::createScene());
    frames(2);
    ASSERT_NE(screen<MainMenuScene>(), nullptr);
    int bridgeLevels = modeLevels(1);
    int gridLevels = Common::getInstance()->getLevelCount(10 + grid);
    ASSERT_GT(gridLevels, level) << "the shipped packs are needed";

    tap(kPlayButton);
    tap(modeRow(1));
    ASSERT_NE(screen<StageSelectScene>(), nullptr);
    EXPECT_EQ(settings().getInt("Mode_Select", -1), 1);
    EXPECT_EQ(gridProgress(grid), "0/" + std::to_string(gridLevels));
    tap(stageRow(grid));
    ASSERT_NE(screen<LevelSelectScene>(), nullptr);
    LevelSelectBox* box = scrollToBox(level);
    ASSERT_NE(box, nullptr);
    tapBox(box);
    ASSERT_NE(screen<GamePlayScene>(), nullptr);
    EXPECT_EQ(settings().getInt("Grid_Select", -1), grid);
    EXPECT_EQ(settings().getInt("Level_Select", -1), level);

    ASSERT_NO_FATAL_FAILURE(clearAndGoHome());

    tap(kPlayButton);
    EXPECT_EQ(modeProgress(0), "0/" + std::to_string(modeLevels(0)));
    EXPECT_EQ(modeProgress(1), "1/" + std::to_string(bridgeLevels));
    tap(modeRow(1));
    EXPECT_EQ(gridProgress(grid), "1/" + std::to_string(gridLevels));
    tap(stageRow(grid));
    box = shownBox(level);  // the list opens where the player was
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->getStar()->isVisible());
    for (LevelSelectBox* other : nodesOf<LevelSelectBox>()) {
        EXPECT_EQ(other->getStar()->isVisible(), other->getLevel() == level) << other->getLevel();
    }
}

TEST_F(SelectionRoadTest, ShortPackShowsAndCountsOnlyItsOwnLevels) {
    // Bridge 5x5 holds fewer levels than a full pack; a clear of a level number beyond it (from
    // a longer pack of an older version) stays stored but is neither shown nor counted.
    const int grid = 0;
    const std::string pack = LoadLevelData::LoadFileString("2/levelpack_0.txt");
    const int packLevels = static_cast<int>(std::count(pack.begin(), pack.end(), '\n')) + 1;
    ASSERT_LT(packLevels, 150) << "the shipped Bridge 5x5 pack is meant to be a short one";
    ASSERT_EQ(packLevels % 5, 0) << "a level past the last full row gets no box";
    const int last = packLevels - 1;
    clear(1, grid, 120);
    open(LoadingScene::createScene());
    frames(2);
    ASSERT_NE(screen<MainMenuScene>(), nullptr);
    ASSERT_EQ(Common::getInstance()->getLevelCount(10 + grid), packLevels);

    tap(kPlayButton);
    EXPECT_EQ(modeProgress(1), "0/" + std::to_string(modeLevels(1)));
    tap(modeRow(1));
    EXPECT_EQ(gridProgress(grid), "0/" + std::to_string(packLevels));
    tap(stageRow(grid));
    ASSERT_NE(screen<LevelSelectScene>(), nullptr);
    engine::TableView* list = screen<LevelSelectScene>()->getTable();
    EXPECT_EQ(list->getDataSource()->numberOfCellsInTableView(list), packLevels / 5);

    // Flung to its end, the list stops at the row of the last level.
    for (int stroke = 0; stroke < 4; ++stroke) {
        drag({0.5f * kW, 200}, 300, 5);
        touch(Phase::Ended, {0.5f * kW, 500});
    }
    frames(180);
    EXPECT_FLOAT_EQ(list->getScrollOffset(), list->getMaxScrollOffset());
    LevelSelectBox* box = shownBox(last);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getNumberLabel()->getString(), std::to_string(packLevels));
    for (LevelSelectBox* other : nodesOf<LevelSelectBox>()) {
        EXPECT_LT(other->getLevel(), packLevels);
        EXPECT_FALSE(other->getStar()->isVisible()) << other->getLevel();
    }
    tapBox(box);
    ASSERT_NE(screen<GamePlayScene>(), nullptr);
    EXPECT_EQ(settings().getInt("Level_Select", -1), last);
    ASSERT_NO_FATAL_FAILURE(clearAndGoHome());

    tap(kPlayButton);
    EXPECT_EQ(modeProgress(1), "1/" + std::to_string(modeLevels(1)));
    tap(modeRow(1));
    EXPECT_EQ(gridProgress(grid), "1/" + std::to_string(packLevels));
    tap(stageRow(grid));
    box = shownBox(last);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->getStar()->isVisible());
}

}  // namespace
}  // namespace selectiontest
