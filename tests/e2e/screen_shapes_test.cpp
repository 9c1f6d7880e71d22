// Every screen on four window shapes, played by touches as a player would: a 9:16 phone (the
// design's own shape), a 19.5:9 phone, a 4:3 tablet and a phone held sideways. Each screen is
// compared with its golden picture, and measured: round things stay round, nothing of the frame
// is cut off, and the window's edges are never a black band.
//
// DOTWEAVE_UPDATE_GOLDEN=1 rewrites the golden pictures (tests/e2e/golden/<shape>/), stored at
// half the window's size.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/game_bot.h"
#include "engine/frame_fit.h"
#include "play/game_play_scene.h"
#include "screens/rate_popup_layer.h"
#include "support/kept_pictures.h"
#include "support/node_kinds.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct Shape {
    const char* name;
    engine::Size window;
    engine::Size frame;  // what the screens (but level selection) are laid out in
};

const Shape kShapes[] = {
    {"9x16", {768, 1366}, {768, 1366}},
    {"19.5x9", {720, 1560}, {768, 1664}},
    {"4x3", {768, 1024}, {768, 1366}},
    {"landscape", {1560, 720}, {768, 1366}},
};
// Those wider than the frame: bands beside it.
const Shape kWideShapes[] = {kShapes[2], kShapes[3]};

void PrintTo(const Shape& shape, std::ostream* out) {
    *out << shape.name;
}

std::string shapeName(const ::testing::TestParamInfo<Shape>& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

// A screenshot halved by averaging 2 x 2 pixels: small enough to commit, fine enough to show a
// piece out of place.
engine::Picture halved(const engine::Picture& full) {
    engine::Picture half;
    half.width = full.width / 2;
    half.height = full.height / 2;
    half.rgba.resize(static_cast<size_t>(half.width) * half.height * 4);
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = full.at(2 * x, 2 * y)[c] + full.at(2 * x + 1, 2 * y)[c] +
                          full.at(2 * x, 2 * y + 1)[c] + full.at(2 * x + 1, 2 * y + 1)[c];
                half.rgba[(static_cast<size_t>(y) * half.width + x) * 4 + c] =
                    static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

bool writePng(const engine::Picture& picture, const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr) != 0;
}

bool near(const std::vector<uint8_t>& pixel, engine::Rgb colour, int tolerance) {
    return std::abs(pixel[0] - colour.r) <= tolerance &&
           std::abs(pixel[1] - colour.g) <= tolerance && std::abs(pixel[2] - colour.b) <= tolerance;
}

// The pixel box of everything inside `area` (window pixels) that `belongs`.
template <class Test>
engine::Rect extent(const engine::Picture& picture, engine::Rect area, Test belongs) {
    int minX = picture.width, minY = picture.height, maxX = -1, maxY = -1;
    for (int y = std::max(0, int(area.minY())); y < std::min(picture.height, int(area.maxY()));
         ++y) {
        for (int x = std::max(0, int(area.minX())); x < std::min(picture.width, int(area.maxX()));
             ++x) {
            if (belongs(picture.at(x, y))) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) {
        return {};
    }
    return {float(minX), float(minY), float(maxX - minX + 1), float(maxY - minY + 1)};
}

class ScreenShapes : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        bot_ = std::make_unique<GameBot>(dir_.str(), "", true, GetParam().window);
        ASSERT_TRUE(bot_->launched());
        if (!engine::SceneRunner::instance().isRenderingEnabled()) {
            GTEST_SKIP() << "no offscreen GL view";
        }
    }
    void TearDown() override {
        for (const std::string& fault : bot_->faults()) {
            ADD_FAILURE() << fault;
        }
        bot_.reset();
    }

    engine::SceneRunner& runner() { return engine::SceneRunner::instance(); }

    // The frame of the running scene as the window shows it.
    engine::FrameFit fit() { return runner().frameFit(); }
    // A design rectangle of the running frame in window pixels.
    engine::Rect onWindow(engine::Vec2 centre, engine::Size size) {
        const engine::FrameFit f = fit();
        const engine::Vec2 topLeft =
            f.toWindow({centre.x - size.width / 2, centre.y + size.height / 2});
        return {topLeft.x, topLeft.y, size.width * f.scaleX, size.height * f.scaleY};
    }

    // Shoots the window, checks what every screen must be and compares with the golden picture.
    engine::Picture look(const std::string& screen) {
        const std::string shot = dir_.str() + screen + ".png";
        EXPECT_TRUE(runner().screenshot(shot)) << screen;
        engine::Picture picture = engine::readPicture(shot);
        EXPECT_EQ(picture.width, static_cast<int>(GetParam().window.width)) << screen;
        EXPECT_EQ(picture.height, static_cast<int>(GetParam().window.height)) << screen;
        expectEdgesShowSomething(picture, screen);
        expectFrameWhole(screen);
        compareWithGolden(picture, screen);
        expectEveryNodeNamesItself(*runner().getRunningScene(), screen);
        return picture;
    }

    void expectEdgesShowSomething(const engine::Picture& picture, const std::string& screen) {
        int black = 0;
        auto check = [&](int x, int y) {
            const std::vector<uint8_t> p = picture.at(x, y);
            black += std::max({p[0], p[1], p[2]}) < 16 ? 1 : 0;
        };
        for (int x = 0; x < picture.width; ++x) {
            check(x, 0);
            check(x, picture.height - 1);
        }
        for (int y = 0; y < picture.height; ++y) {
            check(0, y);
            check(picture.width - 1, y);
        }
        EXPECT_EQ(black, 0) << screen << ": black pixels on the window's edges";
    }

    void expectFrameWhole(const std::string& screen) {
        const engine::FrameFit f = fit();
        const engine::Size frame = runner().getRunningScene()->getFrameSize();
        const engine::Vec2 topLeft = f.toWindow({0, frame.height});
        const engine::Vec2 bottomRight = f.toWindow({frame.width, 0});
        const engine::Size window = GetParam().window;
        EXPECT_GE(topLeft.x, -0.01f) << screen;
        EXPECT_GE(topLeft.y, -0.01f) << screen;
        EXPECT_LE(bottomRight.x, window.width + 0.01f) << screen;
        EXPECT_LE(bottomRight.y, window.height + 0.01f) << screen;
        // Shown whole and at one scale: squares stay square.
        EXPECT_NEAR(f.scaleX / f.scaleY, 1.0f, 0.01f) << screen;
        // It touches two opposite edges of the window: the largest scale that shows it whole.
        EXPECT_TRUE(std::min(topLeft.x, topLeft.y) < 0.5f) << screen;
    }

    void compareWithGolden(const engine::Picture& picture, const std::string& screen) {
        const engine::Picture half = halved(picture);
        const fs::path golden = fs::path(DOTWEAVE_SOURCE_DIR) / "tests/e2e/golden" /
                                GetParam().name / (screen + ".png");
        if (std::getenv("DOTWEAVE_UPDATE_GOLDEN") != nullptr) {
            fs::create_directories(golden.parent_path());
            EXPECT_TRUE(writePng(half, golden.string()));
        }
        const engine::Picture expected = engine::readPicture(golden.string());
        ASSERT_EQ(expected.width, half.width)
            << "no golden picture " << golden << "; run with DOTWEAVE_UPDATE_GOLDEN=1 and look";
        ASSERT_EQ(expected.height, half.height) << golden;
        // Rasterisers differ at antialiased edges; a piece out of place changes many pixels.
        const size_t different = engine::countDifferentPixels(half, expected, 24);
        if (different > half.rgba.size() / 4 / 1000) {
            const std::string kept =
                test_support::keptPictureFolder() + GetParam().name + "-" + screen + ".png";
            writePng(half, kept);
            ADD_FAILURE() << screen << ": " << different << " pixels differ from " << golden
                          << "; this run's picture is " << kept;
        }
    }

    // The play button's green face, measured on the picture: as wide as tall.
    void expectRoundPlayButton(const engine::Picture& picture) {
        const engine::Size frame = runner().getWindowSize();
        const engine::Rect box = onWindow({0.5f * frame.width, 0.5f * frame.height}, {200, 200});
        const engine::Rect face = extent(picture, box, [](const std::vector<uint8_t>& p) {
            return near(p, {96, 178, 42}, 12);
        });
        ASSERT_GT(face.size.height, 0) << "no play button where it belongs";
        EXPECT_NEAR(face.size.width / face.size.height, 1.0f, 0.02f)
            << "play button " << face.size.width << " x " << face.size.height << " pixels";
    }

    // A dot of the fresh board: the ring of its pair's colour around the picture on it.
    void expectRoundDot(const engine::Picture& picture, int cell) {
        const float step = GameOption::getInstance()->getCellSize() * 0.99f;
        const engine::Rect area = onWindow(bot_->cellPoint(cell), {step, step});
        const engine::Vec2 centre{area.minX() + area.size.width / 2,
                                  area.minY() + area.size.height / 2};
        const std::vector<uint8_t> ring =
            picture.at(int(centre.x), int(centre.y - 0.8f * area.size.height / 2));
        const engine::Rgb colour{ring[0], ring[1], ring[2]};
        const engine::Rect dot = extent(
            picture, area, [colour](const std::vector<uint8_t>& p) { return near(p, colour, 40); });
        ASSERT_GT(dot.size.height, 0) << "no dot in cell " << cell;
        EXPECT_GT(dot.size.height, 0.8f * area.size.height) << "the dot is not where it belongs";
        EXPECT_NEAR(dot.size.width / dot.size.height, 1.0f, 0.02f)
            << "dot " << dot.size.width << " x " << dot.size.height << " pixels";
    }

    void tapLabel(const std::string& text) {
        Found label = GameBot::find(bot_->dump(), "Label", "", text);
        ASSERT_TRUE(label.ok) << "no label " << text << " on " << bot_->sceneName();
        bot_->tap(label.at);
    }

    FreshDataDir dir_;
    std::unique_ptr<GameBot> bot_;
};

TEST_P(ScreenShapes, EveryScreenOnTheRoadToAClearedLevel) {
    const Shape& shape = GetParam();
    GameBot& bot = *bot_;
    bot.frames(3);
    EXPECT_EQ(runner().getWindowSize(), shape.frame);
    EXPECT_EQ(bot.dump()["frameSize"], Json::array({shape.frame.width, shape.frame.height}));
    expectRoundPlayButton(look("main_menu"));

    ASSERT_TRUE(bot.openModes());
    bot.frames(30);
    look("mode_select");
    // A mode still to come: the popup, closed again.
    std::vector<Found> rows = GameBot::findAll(bot.dump(), "ModeSelectCell");
    ASSERT_GE(rows.size(), 3u);
    bot.tap({384, rows[2].at.y + 70});
    bot.frames(10);
    look("coming_soon");
    tapLabel("Close");
    bot.frames(2);

    ASSERT_TRUE(bot.openStages(0));
    bot.frames(30);
    look("stage_select");
    ASSERT_TRUE(bot.openLevels(0));
    bot.frames(30);
    // Level selection keeps the design frame (its title and list would meet on a taller one).
    EXPECT_EQ(runner().getRunningScene()->getFrameSize(), engine::Size(768, 1366));
    look("level_select");

    ASSERT_TRUE(bot.openLevelBox(0));
    const unsigned long entered = bot.frameCount();
    bot.frames(40);
    EXPECT_EQ(runner().getWindowSize(), shape.frame);
    const engine::Picture play = look("play");
    const LevelSolution solution = readSolution(0, 0, 0);
    ASSERT_FALSE(solution.empty());
    expectRoundDot(play, solution.paths[0].front());

    ASSERT_TRUE(bot.tapPicture("icon_pause_1.png"));
    bot.frames(10);
    look("pause");
    ASSERT_TRUE(bot.tapPicture("icon_close_1.png"));
    bot.frames(2);

    GameBot::Cleared cleared = bot.solve(solution, entered, 12);
    ASSERT_TRUE(cleared.ok);
    EXPECT_FALSE(cleared.ratePopup);
    bot.frames(40);  // the panel in place and the board's glow over
    look("level_cleared");

    // Two clears counted before this one: the rate popup comes with it.
    engine::Settings::instance().setInt("skejhiq3ng", 2);
    ASSERT_TRUE(bot.tapPicture("icon_replay_2.png"));
    ASSERT_TRUE(bot.expectScene("GamePlayScene", 5));
    cleared = bot.solve(solution, bot.frameCount());
    EXPECT_TRUE(cleared.ratePopup);
    bot.frames(20);
    look("rate_popup");
}

class BandShapes : public ScreenShapes {};

TEST_P(BandShapes, TouchesInTheBandsReachNothing) {
    const engine::FrameFit f = fit();
    ASSERT_TRUE(f.hasBands());
    // Beside the play button, in the band: still the main menu. Then on it: mode selection.
    const engine::Size frame = runner().getWindowSize();
    const engine::Vec2 centre = f.toWindow({0.5f * frame.width, 0.5f * frame.height});
    const engine::Vec2 inBand = runner().windowToDesign(f.left / 2, centre.y);
    EXPECT_LT(inBand.x, 0);
    bot_->tap(inBand);
    bot_->frames(5);
    EXPECT_EQ(bot_->sceneName(), "MainMenuScene");
    const engine::Vec2 onButton = runner().windowToDesign(centre.x, centre.y);
    EXPECT_NEAR(onButton.x, 384, 0.5f);
    bot_->tap(onButton);
    EXPECT_TRUE(bot_->expectScene("ModeSelectScene", 5));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapes, ::testing::ValuesIn(kShapes), shapeName);
INSTANTIATE_TEST_SUITE_P(Shapes, BandShapes, ::testing::ValuesIn(kWideShapes), shapeName);

}  // namespace
}  // namespace e2e
