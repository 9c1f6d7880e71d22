// The whole road, as a player walks it: loading, main menu, mode, stage and level selection,
// a level played to the end, home, the grown progress on the way back in, then out again with
// the back key.
#include "board/game_layer.h"
#include "level/game_option.h"
#include "level/load_level_data.h"
#include "play/game_finish_layer.h"
#include "play/game_play_scene.h"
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
// The cleared overlay's home button: (0.2, 0.2) of a 0.8 W x 0.5 H panel centred in the window.
const engine::Vec2 kHomeButton{0.1f * kW + 0.16f * kW, 0.25f * kH + 0.1f * kH};

// The progress figures of the top rows (every pack holds as many levels, so texts repeat).
std::string classicProgress() {
    auto* row = static_cast<ModeSelectCell*>(screen<ModeSelectScene>()->getTable()->cellAtIndex(0));
    return row->getProgressLabel()->getString();
}
std::string firstGridProgress() {
    auto* row =
        static_cast<StageSelectCell*>(screen<StageSelectScene>()->getTable()->cellAtIndex(0));
    return row->getProgressLabel()->getString();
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
};

TEST_F(SelectionRoadTest, MenuToALevelAndBackWithTheBackKey) {
    open(LoadingScene::createScene());
    frames(2);
    ASSERT_NE(screen<MainMenuScene>(), nullptr);
    int classicLevels = 0;
    for (int grid = 0; grid < 10; ++grid) {
        classicLevels += Common::getInstance()->getLevelCount(grid);
    }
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

    solve();
    frames(3);
    ASSERT_FALSE(nodesOf<GameFinishLayer>().empty());
    tap(kHomeButton);
    ASSERT_NE(screen<MainMenuScene>(), nullptr);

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
