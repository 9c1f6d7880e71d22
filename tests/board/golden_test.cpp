// A drawn 7 × 7 bridge board compared with its golden picture, and what its pixels must show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "board/round_rect_node.h"
#include "board_harness.h"
#include "common/theme.h"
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

// On the light board a pipe's square is drawn opaque, the panel's colour already mixed in, and
// the panel leaves its cell out: every pixel of the board is covered once, and looks as a
// see-through square over the panel did. Corner cells (past the rounded corner) and the dark
// grounds keep see-through squares over a whole panel.
TEST_F(BoardGolden, PanelLeavesOutTheCellsOfOpaqueSquares) {
    scene.open(bridgeLevel());
    scene.drag({3, 10, 17, 24, 31, 38, 45});
    scene.drag({21, 22, 23, 24, 25, 26, 27});
    scene.drag({0, 1, 2, 9, 16, 15, 14, 7});
    scene.drag({42, 43, 44, 37});
    const GameOption* option = GameOption::getInstance();
    const int n = option->getSize();
    const float s = option->getCellSize();
    const auto area = [](const std::vector<engine::Vec2>& polygon) {
        float sum = 0;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const engine::Vec2 a = polygon[i];
            const engine::Vec2 b = polygon[(i + 1) % polygon.size()];
            sum += a.x * b.y - b.x * a.y;
        }
        return std::fabs(sum) / 2;
    };
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        engine::Settings::instance().setInt(setting::kStyle, theme);
        scene.board->updateStyle();
        scene.frame();
        const std::vector<engine::DrawNode::Polygon>& polygons =
            scene.board->getBackgroundNode()->getPolygons();
        float panel = 0;
        for (const auto& polygon : polygons) {
            panel += area(polygon.vertices);
        }
        const engine::Picture picture = shot("panel.png");
        int opaque = 0;
        for (const Ball* ball : scene.board->getBalls()) {
            for (const Line* line : ball->linesDrawn()) {
                const engine::Rgba square(line->getBackground()->getColor(),
                                          line->getBackground()->getOpacity());
                const int cell = line->getIndex();
                const bool corner =
                    (cell / n == 0 || cell / n == n - 1) && (cell % n == 0 || cell % n == n - 1);
                EXPECT_EQ(square.a == 255, theme == 0 && !corner && !line->isOverlayBrige())
                    << "cell " << cell;
                opaque += square.a == 255 ? 1 : 0;
                const std::vector<int> bridges = option->getBridge();
                if (theme != 0 ||
                    std::find(bridges.begin(), bridges.end(), cell) != bridges.end()) {
                    continue;
                }
                // Near the cell's corner, clear of the pipe, the dot and the grid: the square
                // as it looked see-through over the panel.
                const engine::Rgba expected =
                    pipeSquareColour(0, line->getDrawLine()->getColor(), false);
                const engine::Vec2 near = option->getPoint(cell) + engine::Vec2(0.38f, 0.38f) * s;
                const std::vector<uint8_t> shown = pixel(picture, near);
                for (int c = 0; c < 3; ++c) {
                    EXPECT_NEAR(shown[c], (&expected.r)[c], 2) << "cell " << cell;
                }
            }
        }
        const float whole = static_cast<float>(n) * s * static_cast<float>(n) * s;
        // The rounded corners take a few square units off the whole.
        EXPECT_NEAR(panel, whole - static_cast<float>(opaque) * s * s, 0.001f * whole);
        if (theme == 0) {
            EXPECT_GT(opaque, 10);
        }
    }
    engine::Settings::instance().setInt(setting::kStyle, 0);
}
