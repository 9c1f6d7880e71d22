// The play screen in each theme and its three overlays, compared with golden pictures.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/files.h"
#include "engine/sprite.h"
#include "play/popup_panel.h"
#include "play_fixture.h"
#include "screens/rate_popup_layer.h"
#include "support/kept_pictures.h"

namespace playtest {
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

class PlayGolden : public PlayTest {
public:
    void SetUp() override {
        start(true);
        if (!runner().isRenderingEnabled()) {
            GTEST_SKIP() << "no offscreen GL view";
        }
        if (!engine::Files::instance().isFileExist("bg_1.jpg")) {
            GTEST_SKIP() << "the pictures have not been generated";
        }
    }

    // Level 1 of the 5 x 5 pack with its first pair joined, half a second into play.
    void openSamplePlay(int theme) {
        settings().setInt("kStyle", theme);
        openPlay(0, 0, 0);
        drag(firstPipe());
        frames(30);
    }

    void expectLooksAsRecorded(const std::string& name) {
        const std::string actualPath = engine::headlessDataDir() + name + ".png";
        const std::string goldenPath =
            std::string(DOTWEAVE_SOURCE_DIR) + "/tests/play/golden/" + name + ".png";
        ASSERT_TRUE(runner().screenshot(actualPath));
        if (std::getenv("DOTWEAVE_UPDATE_GOLDEN") != nullptr) {
            std::filesystem::create_directories(std::filesystem::path(goldenPath).parent_path());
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
        const int different = differingPixels(actual, golden);
        if (different > actual.width * actual.height / 1000) {
            ADD_FAILURE() << different << " pixels differ from " << goldenPath
                          << "; this run's picture is "
                          << test_support::keepPicture(actualPath, name + ".png");
        }
    }
};

TEST_F(PlayGolden, PlayScreenInEachTheme) {
    const char* names[] = {"play_orchard", "play_noel", "play_halloween"};
    for (int theme = 0; theme < 3; ++theme) {
        SCOPED_TRACE(names[theme]);
        openSamplePlay(theme);
        expectLooksAsRecorded(names[theme]);
    }
}

TEST_F(PlayGolden, FirstLevelGuide) {
    // Bridge's: the finger half way across the bridge, and the line that says what it is.
    openPlay(1, 0, 0);
    frames(75);
    expectLooksAsRecorded("play_guide");
}

TEST_F(PlayGolden, StrokeInProgress) {
    // The longest pair's pipe half drawn, the finger between two cells short of its partner:
    // the circle under it, the cells it entered tinted.
    openPlay(0, 0, 0);
    const auto paths = solution();
    ASSERT_FALSE(paths.empty());
    const std::vector<int> path =
        *std::max_element(paths.begin(), paths.end(),
                          [](const auto& a, const auto& b) { return a.size() < b.size(); });
    ASSERT_GE(path.size(), 4u);
    touch(engine::EventDispatcher::TouchPhase::Began, cellPoint(path[0]));
    touch(engine::EventDispatcher::TouchPhase::Moved, cellPoint(path[1]));
    touch(engine::EventDispatcher::TouchPhase::Moved,
          (cellPoint(path[1]) + cellPoint(path[2])) * 0.5f);
    frames(10);
    expectLooksAsRecorded("play_stroke");
}

TEST_F(PlayGolden, PauseOverlay) {
    openSamplePlay(0);
    tap(kPauseButton);
    expectLooksAsRecorded("pause_overlay");
}

// Frames for the level-cleared overlay to appear and its panel to grow in place.
constexpr int kOverlayFrames = 1 + static_cast<int>(kPanelEntranceSeconds * 60) + 2;

TEST_F(PlayGolden, LevelClearedOverlay) {
    openSamplePlay(0);
    solve();
    frames(kOverlayFrames);
    expectLooksAsRecorded("level_cleared");
}

TEST_F(PlayGolden, LevelClearedOverlayWithNewBests) {
    // A slow first clear with a wasted move, then a quick clean one: both figures are bests.
    openSamplePlay(0);
    frames(5 * 60);
    auto paths = solution();
    ASSERT_GE(paths.size(), 2u);
    drag({paths[1][0], paths[1][1]});
    solve();
    frames(kOverlayFrames);
    tap(overlayPanelPoint(0.5f, 0.2f));  // replay
    frames(1);
    solve();
    frames(kOverlayFrames);
    expectLooksAsRecorded("level_cleared_new_best");
}

TEST_F(PlayGolden, RatePopup) {
    settings().setInt("skejhiq3ng", 2);
    openSamplePlay(0);
    solve();
    frames(kOverlayFrames);
    ASSERT_NE(overlay<RatePopupLayer>(), nullptr);
    expectLooksAsRecorded("rate_popup");
}

// On the light theme the board's opaque panel hides the background picture beneath it, which
// is left undrawn: the screen looks exactly as with the whole picture, for fewer pixels. The
// dark themes' panel is see-through, and their picture is drawn whole.
TEST_F(PlayGolden, BackgroundLeftUndrawnUnderTheLightBoardOnly) {
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        openSamplePlay(theme);
        engine::Sprite* background = nullptr;
        for (engine::Sprite* sprite : nodesOf<engine::Sprite>(runner().getRunningScene())) {
            if (sprite->getFile().rfind("bg_", 0) == 0) {
                background = sprite;
            }
        }
        ASSERT_NE(background, nullptr);
        // Screenshots draw without the clock moving: the animated background stands still.
        const std::string path = engine::headlessDataDir() + "cut.png";
        ASSERT_TRUE(runner().screenshot(path));
        const double shaded = runner().windowsShadedLastFrame();
        Picture cut;
        ASSERT_TRUE(readPng(path, cut));
        background->setHiddenInside({});
        ASSERT_TRUE(runner().screenshot(path));
        const double whole = runner().windowsShadedLastFrame();
        Picture full;
        ASSERT_TRUE(readPng(path, full));
        EXPECT_EQ(cut.rgba, full.rgba);
        if (theme == 0) {
            // The board is nearly the window's width, some 40% of its pixels.
            EXPECT_GT(whole - shaded, 0.3);
        } else {
            EXPECT_NEAR(whole, shaded, 1e-6);
        }
    }
}

}  // namespace
}  // namespace playtest
