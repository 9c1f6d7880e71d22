/*
 * Runs the loading screen on a headless engine and steps its frames by hand. Each test gets a new
 * temporary folder, searched ahead of the shipped assets, into which it can write scrambled level
 * packs. runWithScene puts the loading scene up, and the next runFrame must count the packs and
 * replace the scene with the main menu. The counts are read back from the process-wide Common
 * object, where an entry is ten times the mode plus the grid.
 */
#include "screens/loading_scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/common.h"
#include "engine/files.h"
#include "engine/headless.h"
#include "engine/scene_runner.h"
#include "engine/sprite.h"
#include "level/game_option.h"
#include "level/xor_helper.h"
#include "pack_key.h"
#include "screens/app_delegate.h"
#include "screens/main_menu_scene.h"
#include "store/sqlite_helper.h"

namespace fs = std::filesystem;

namespace {

// The index ends each line, so no two lines are equal. A final newline adds an empty piece when
// the text is split: ten lines give 10 pieces without it and 11 with it.
std::string levelLines(int count, bool finalNewline) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "5;0;0;0;;" + std::to_string(i);
        if (i + 1 < count || finalNewline) {
            text += "\n";
        }
    }
    return text;
}

class LoadingSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::startHeadless({});
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer;
        // afterwards the string holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "dotweave-packs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        packRoot_ = pattern;
        // The test's packs first; pictures and the rest still come from the shipped assets.
        std::vector<std::string> roots = engine::Files::instance().getAssetRoots();
        roots.insert(roots.begin(), packRoot_.string());
        engine::Files::instance().setAssetRoots(roots);
    }
    void TearDown() override {
        engine::stopHeadless();
        // The folder goes only after the engine has stopped, as it is one of the engine's asset
        // roots until then.
        fs::remove_all(packRoot_);
    }

    // A pack of the test's own, scrambled as shipped packs are.
    void writePack(int folder, int grid, const std::string& text) {
        // Folder 2 and grid 0 give "2/levelpack_0.txt" under the test's root.
        fs::path path =
            packRoot_ / std::to_string(folder) / ("levelpack_" + std::to_string(grid) + ".txt");
        fs::create_directories(path.parent_path());
        // Binary mode keeps the scrambled bytes from newline translation. The temporary stream
        // closes at the end of the statement, so the pack is complete on disk before a scene reads
        // it.
        std::ofstream(path, std::ios::binary) << XORHelper::XOR(text, dotweave::kPackKey);
    }
    // Grids 0..9 of both folders get a pack.
    void writeAllPacks(const std::string& text) {
        for (int folder = 1; folder <= 2; ++folder) {
            for (int grid = 0; grid < 10; ++grid) {
                writePack(folder, grid, text);
            }
        }
    }
    int count(int entry) { return Common::getInstance()->getLevelCount(entry); }
    // A screen is the first child of its scene. Null stands for both no running scene and an empty
    // one, so callers can cast the result directly.
    engine::Node* runningLayer() {
        engine::Scene* scene = engine::SceneRunner::instance().getRunningScene();
        return scene && scene->getChildrenCount() > 0 ? scene->getChildren()[0] : nullptr;
    }

    fs::path packRoot_;
};

TEST_F(LoadingSceneTest, FirstFrameCountsEveryPackThenShowsTheMainMenu) {
    // The common packs come first, because the special cases below overwrite or remove some of
    // them.
    writeAllPacks(levelLines(10, true));
    writePack(1, 0, levelLines(40, true));  // 41 pieces
    writePack(2, 0, levelLines(40, true));
    writePack(1, 1, levelLines(25, false));  // the last five are never offered in mode 0
    writePack(2, 1, levelLines(25, false));
    writePack(1, 9, "");  // an empty text is one empty piece
    writePack(2, 9, "");
    // Grid 8 covers an absent file, which counts 0 in both modes. The empty file of grid 9 still
    // counts 1 in mode 1.
    fs::remove(packRoot_ / "1" / "levelpack_8.txt");
    fs::remove(packRoot_ / "2" / "levelpack_8.txt");
    // A pack missing from the test's root must not fall back to a shipped one.
    engine::Files::instance().setAssetRoots({packRoot_.string()});

    // Mode 1 counts every piece. The mode 0 figures fit (pieces - 1) / 5 * 5 in whole numbers: 41
    // gives 40, 25 gives 20, 11 gives 10 and 1 gives 0.
    struct Case {
        int entry, expected;
    } cases[] = {
        {0, 40}, {10, 41}, {1, 20}, {11, 25}, {9, 0}, {19, 1}, {8, 0}, {18, 1}, {5, 10}, {15, 11},
    };

    engine::SceneRunner& runner = engine::SceneRunner::instance();
    runner.runWithScene(LoadingScene::createScene());
    // Before any frame has run, the loading screen must still be the one showing.
    ASSERT_NE(dynamic_cast<LoadingScene*>(runningLayer()), nullptr);
    runner.runFrame(runner.getFrameInterval());
    for (const Case& c : cases) {
        EXPECT_EQ(count(c.entry), c.expected) << "entry " << c.entry;
    }
    EXPECT_NE(dynamic_cast<MainMenuScene*>(runningLayer()), nullptr);
}

TEST_F(LoadingSceneTest, WhiteLayerUnderTheStretchedBackground) {
    engine::Scene* scene = LoadingScene::createScene();
    engine::SceneRunner::instance().runWithScene(scene);
    engine::Node* layer = runningLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getChildrenCount(), 2u);
    auto* white = dynamic_cast<engine::ColorLayer*>(layer->getChildren()[0]);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->getColor(), engine::Rgb(255, 255, 255));
    EXPECT_EQ(white->getOpacity(), 255);
    auto* background = dynamic_cast<engine::Sprite*>(layer->getChildren()[1]);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getFile(), "bg_1.jpg");
    // This is the centre of the 768 x 1366 design area.
    EXPECT_EQ(background->getPosition(), engine::Vec2(384, 683));
    // With a width of 0 no scale could give 768, so the stretch is checked only when the picture
    // has a size.
    if (background->getContentSize().width > 0) {
        EXPECT_FLOAT_EQ(background->getScaleX() * background->getContentSize().width, 768);
    }
    EXPECT_EQ(background->getScaleY(), 1);
}

// The launch as the engine calls it: frame, design size and the first scene.
TEST_F(LoadingSceneTest, LaunchShowsTheLoadingScreenFirst) {
    AppDelegate app;
    ASSERT_TRUE(app.didFinishLaunching());
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    EXPECT_TRUE(runner.hasView());
    // The exact comparison works because this literal is the float nearest to 1/60.
    EXPECT_EQ(runner.getFrameInterval(), 0.016666668f);
    EXPECT_EQ(runner.getWindowSize(), engine::Size(768, 1366));
    EXPECT_NE(dynamic_cast<LoadingScene*>(runningLayer()), nullptr);
    runner.runFrame(runner.getFrameInterval());
    EXPECT_NE(dynamic_cast<MainMenuScene*>(runningLayer()), nullptr);
    // These are process-wide objects, so they would outlive the local app. They are deleted here
    // while the engine still runs, as TearDown stops it only after the test body.
    delete SQLiteHelper::getInstance();
    delete GameOption::getInstance();
}

}  // namespace
