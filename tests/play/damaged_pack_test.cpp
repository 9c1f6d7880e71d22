// Missing and damaged level packs: the play screen opens an empty board and every button,
// gesture and overlay keeps working, without a crash and without a recorded result.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "board/ball.h"
#include "engine/automation.h"
#include "engine/files.h"
#include "play/game_finish_layer.h"
#include "play/pause_layer.h"
#include "play_fixture.h"
#include "store/data_helper.h"

namespace playtest {
namespace {

class DamagedPack : public PlayTest {
public:
    void SetUp() override {
        PlayTest::SetUp();
        // Packs come only from a folder of our own; pictures and fonts still come from the build.
        packRoot_ = dataDir_ / "packs";
        std::filesystem::create_directories(packRoot_ / "1");
        std::vector<std::string> roots = {packRoot_.string() + "/"};
        for (const std::string& root : engine::Files::instance().getAssetRoots()) {
            if (root.find(DOTWEAVE_BINARY_DIR) == 0) {
                roots.push_back(root);
            }
        }
        engine::Files::instance().setAssetRoots(roots);
    }

    void writePack(int grid, const std::string& bytes) {
        std::ofstream out(packRoot_ / "1" / ("levelpack_" + std::to_string(grid) + ".txt"),
                          std::ios::binary);
        out << bytes;
    }

    std::filesystem::path packRoot_;
};

TEST_F(DamagedPack, ShowsAnEmptyBoardThatNothingCanClear) {
    std::string shipped = engine::Files::instance().getStringFromFile(
        std::string(DOTWEAVE_SOURCE_DIR) + "/assets/1/levelpack_5.txt");
    std::string binary;
    for (int i = 0; i < 4096; ++i) {
        binary.push_back(static_cast<char>((i * 131 + 7) % 256));
    }
    ASSERT_FALSE(shipped.empty());
    struct Case {
        const char* name;
        int grid;
        int level;
        std::string bytes;
        bool write;  // false: the pack is left as it is (absent, or the shipped copy)
    } cases[] = {
        {"missing", 0, 0, "", false},
        {"empty", 1, 0, "", true},
        {"binary junk", 2, 0, binary, true},
        {"plain text", 3, 0, "hello\nworld\n", true},
        {"a level past the end", 5, 100000, "", false},
    };
    writePack(5, shipped);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.write) {
            writePack(c.grid, c.bytes);
        }
        LoadingScene::countLevels();
        const int level = c.level;
        ASSERT_NE(openPlay(0, c.grid, level), nullptr);
        ASSERT_NE(board(), nullptr);
        EXPECT_EQ(board()->getSize(), c.grid + 5);
        EXPECT_TRUE(board()->getBalls().empty());

        // Everything a player can do on the screen, none of which may clear the level.
        for (int cell : {0, 1, 2, c.grid + 5, 3}) {
            touch(engine::EventDispatcher::TouchPhase::Began, cellPoint(0));
            touch(engine::EventDispatcher::TouchPhase::Moved, cellPoint(cell));
            touch(engine::EventDispatcher::TouchPhase::Ended, cellPoint(cell));
        }
        tap(kHintButton);
        tap(kPauseButton);
        tap(overlayPanelPoint(0.5f, 0.5f));  // a theme
        tap(overlayPanelPoint(1, 1));        // close
        backKey();
        tap(overlayPanelPoint(1, 1));
        frames(5);
        EXPECT_EQ(playText("Move:"), "Move:0");
        EXPECT_EQ(overlay<GameFinishLayer>(), nullptr);
        EXPECT_FALSE(DataHelper::LevelComplate(0, c.grid, level));
        auto dump = nlohmann::json::parse(engine::Automation::instance().stateDumpJson());
        EXPECT_EQ(dump["board"]["size"], c.grid + 5);
        EXPECT_TRUE(dump["board"]["pipes"].empty());

        for (engine::Vec2 button : {kPreviousButton, kNextButton, kReplayButton}) {
            tap(button);
            frames(1);
            ASSERT_NE(play(), nullptr);
            EXPECT_EQ(board()->getSize(), c.grid + 5);
        }
    }
}

TEST_F(DamagedPack, AModeWithoutPacksOffersNoOtherLevel) {
    LoadingScene::countLevels();
    ASSERT_NE(openPlay(5, 0, 0), nullptr);
    EXPECT_EQ(playText("Common"), "Common & Bridge");
    for (engine::Vec2 button : {kPreviousButton, kNextButton}) {
        GamePlayScene* before = play();
        tap(button);
        frames(1);
        EXPECT_EQ(play(), before);
        EXPECT_EQ(settings().getInt("Level_Select"), 0);
    }
}

}  // namespace
}  // namespace playtest
