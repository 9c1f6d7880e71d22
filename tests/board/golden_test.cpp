// A drawn 7 × 7 bridge board compared with its golden picture, and what its pixels must show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "board_harness.h"
#include "engine/files.h"
#include "engine/settings.h"
#include "store/setting_keys.h"
#include "support/kept_pictures.h"

using namespace board_test;

namespace {

// Pair 1 runs down column 3 and pair 2 along row 3, crossing on the bridge at 24; the other
// pairs turn corners.
LevelRecord bridgeLevel() {
    return makeLevel(7,
                     {{3, 10, 17, 24, 31, 38, 45},
                      {21, 22, 23, 24, 25, 26, 27},
                      {0, 1, 2, 9, 16, 15, 14, 7},
                      {42, 43, 44, 37, 30, 29, 28, 35},
                      {6, 5, 4, 11, 18, 19, 20, 13},
                      {48, 47, 46, 39, 32, 33, 34, 41}},
                     "24");
}

class BoardGolden : public ::testing::Test {
protected:
    void SetUp() override {
        engine::HeadlessOptions options;
        options.render = true;
        options.searchPaths = {"data", "res", "fonts", "sound"};
        engine::startHeadless(options);
        levelOptions();
        if (!engine::SceneRunner::instance().isRenderingEnabled()) {
            GTEST_SKIP() << "no offscreen GL view";
        }
    }
    void TearDown() override { engine::stopHeadless(); }

    // A screenshot, in the headless run's own folder.
    engine::Picture shot(const std::string& name) {
        const std::string path = shotPath(name);
        EXPECT_TRUE(engine::SceneRunner::instance().screenshot(path));
        return engine::readPicture(path);
    }
    static std::string shotPath(const std::string& name) {
        return engine::headlessDataDir() + name;
    }

    // Compared with the golden picture; a picture that differs is kept and named.
    static void expectLooksLike(const engine::Picture& actual, const std::string& name,
                                const engine::Picture& golden, const std::string& goldenPath) {
        // Rasterisers differ at antialiased edges; a wrong piece changes thousands of pixels.
        const size_t allowance = static_cast<size_t>(actual.width * actual.height / 1000);
        const size_t different = engine::countDifferentPixels(actual, golden, 24);
        if (different > allowance) {
            ADD_FAILURE() << different << " pixels differ from " << goldenPath
                          << "; this run's picture is "
                          << test_support::keepPicture(shotPath(name), name);
        }
    }

    // The pixel under a board point (board coordinates) in a shot of the window.
    std::vector<uint8_t> pixel(const engine::Picture& picture, engine::Vec2 boardPoint) const {
        const engine::Vec2 p = scene.board->convertToWorldSpace(boardPoint);
        const float window = engine::SceneRunner::instance().getWindowSize().height;
        return picture.at(static_cast<int>(p.x), static_cast<int>(window - p.y));
    }
    // Midway between the centres of two neighbouring cells.
    static engine::Vec2 between(int a, int b) {
        const GameOption* option = GameOption::getInstance();
        return (option->getPoint(a) + option->getPoint(b)) * 0.5f;
    }

    BoardScene scene;
};

// Close to a pair's colour: the white pipe pictures are tinted with it.
void expectColour(const std::vector<uint8_t>& pixel, engine::Rgba colour, const char* what) {
    ASSERT_EQ(pixel.size(), 4u);
    EXPECT_NEAR(pixel[0], colour.r, 8) << what;
    EXPECT_NEAR(pixel[1], colour.g, 8) << what;
    EXPECT_NEAR(pixel[2], colour.b, 8) << what;
}

TEST_F(BoardGolden, DrawnBridgeBoardLooksAsRecorded) {
    scene.open(bridgeLevel());
    scene.drag({3, 10, 17, 24, 31, 38, 45});
    scene.drag({21, 22, 23, 24, 25, 26, 27});
    scene.drag({0, 1, 2, 9, 16, 15, 14, 7});
    scene.drag({42, 43, 44, 37});
    scene.drag({13, 20, 19});

    const engine::Picture actual = shot("board_7x7_bridge.png");
    const std::string goldenPath =
        std::string(DOTWEAVE_SOURCE_DIR) + "/tests/board/golden/board_7x7_bridge.png";
    if (std::getenv("DOTWEAVE_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::copy_file(shotPath("board_7x7_bridge.png"), goldenPath,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const engine::Picture golden = engine::readPicture(goldenPath);
    ASSERT_GT(golden.width, 0) << "no golden picture; run once with DOTWEAVE_UPDATE_GOLDEN=1 "
                                  "and look at "
                               << goldenPath;
    expectLooksLike(actual, "board_7x7_bridge.png", golden, goldenPath);

    // The pictures join cell centres, and on the bridge the pass along x lies on top.
    const GameOption* option = GameOption::getInstance();
    const engine::Rgba lower = GameOption::getColorBall(0);
    const engine::Rgba upper = GameOption::getColorBall(1);
    expectColour(pixel(actual, between(10, 17)), lower, "lower pass away from the bridge");
    expectColour(pixel(actual, between(22, 23)), upper, "upper pass away from the bridge");
    expectColour(pixel(actual, option->getPoint(24)), upper, "the crossing itself");
    expectColour(pixel(actual, between(24, 25)), upper, "upper pass leaving the bridge");
    expectColour(pixel(actual, option->getPoint(2)), GameOption::getColorBall(2), "a corner");

    // A theme change in the middle of the game, there and back, keeps every pipe square.
    engine::Settings::instance().setInt(setting::kStyle, 2);
    scene.board->updateStyle();
    scene.frame();
    engine::Settings::instance().setInt(setting::kStyle, 0);
    scene.board->updateStyle();
    scene.frame();
    expectLooksLike(shot("board_7x7_bridge_restyled.png"), "board_7x7_bridge_restyled.png", golden,
                    goldenPath);
}

}  // namespace
