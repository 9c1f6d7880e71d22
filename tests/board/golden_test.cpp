// A drawn 7 × 7 bridge board compared with its golden picture.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>

#include "board_harness.h"
#include "engine/files.h"

using namespace board_test;

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<png_byte> rgba;
};

bool readPng(const std::string& path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// Pixels whose channels differ by more than a small rounding allowance.
int differingPixels(const Picture& a, const Picture& b) {
    int count = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        for (size_t c = 0; c < 4; ++c) {
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 24) {
                ++count;
                break;
            }
        }
    }
    return count;
}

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

TEST(BoardGolden, DrawnBridgeBoardLooksAsRecorded) {
    engine::HeadlessOptions options;
    options.render = true;
    engine::startHeadless(options);
    levelOptions();
    if (!engine::SceneRunner::instance().isRenderingEnabled()) {
        engine::stopHeadless();
        GTEST_SKIP() << "no offscreen GL view";
    }
    if (!engine::Files::instance().isFileExist("game/LineRounded.png")) {
        engine::stopHeadless();
        GTEST_SKIP() << "the board pictures have not been generated";
    }
    BoardScene scene;
    scene.open(bridgeLevel());
    scene.drag({3, 10, 17, 24, 31, 38, 45});
    scene.drag({21, 22, 23, 24, 25, 26, 27});
    scene.drag({0, 1, 2, 9, 16, 15, 14, 7});
    scene.drag({42, 43, 44, 37});
    scene.drag({13, 20, 19});

    const std::string actualPath = std::string(DOTWEAVE_BINARY_DIR) + "/board_7x7_bridge.png";
    const std::string goldenPath =
        std::string(DOTWEAVE_SOURCE_DIR) + "/tests/board/golden/board_7x7_bridge.png";
    ASSERT_TRUE(engine::SceneRunner::instance().screenshot(actualPath));
    engine::stopHeadless();
    if (std::getenv("DOTWEAVE_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::copy_file(actualPath, goldenPath,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    Picture actual;
    Picture golden;
    ASSERT_TRUE(readPng(actualPath, actual));
    ASSERT_TRUE(readPng(goldenPath, golden))
        << "no golden picture; run once with DOTWEAVE_UPDATE_GOLDEN=1 and check " << goldenPath;
    ASSERT_EQ(actual.width, golden.width);
    ASSERT_EQ(actual.height, golden.height);
    // Rasterisers differ at antialiased edges; a wrong piece changes thousands of pixels.
    EXPECT_LE(differingPixels(actual, golden), actual.width * actual.height / 1000)
        << "compare " << actualPath << " with " << goldenPath;
}

}  // namespace
