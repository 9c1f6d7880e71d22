// The design frame on windows of every shape: the frame a screen gets, where it is drawn, what
// fills the bands beside it, where touches land; and pictures made denser than one pixel a unit.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/frame_fit.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/picture_size.h"
#include "engine/scene_runner.h"
#include "engine/sprite.h"

using namespace engine;

namespace {

const std::string kPicture = DOTWEAVE_SOURCE_DIR "/tests/engine/data/quadrants.png";
// The same 64 x 64 pixels, declared 32 x 32 design units large.
const std::string kDensePicture = DOTWEAVE_SOURCE_DIR "/tests/engine/data/quadrants_dense.png";
const Size kDesign{768, 1366};
const char* kFont = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";

struct Shape {
    const char* name;
    Size window;
    Size frame;   // of a screen built for it
    bool bands;   // beside or above and below the frame
    float scale;  // window pixels per design unit
};

const Shape kShapes[] = {
    {"the design's own", {768, 1366}, {768, 1366}, false, 1},
    {"a 9:16 phone, 0.05% off", {1080, 1920}, {768, 1366}, false, 1920.0f / 1366},
    {"a 19.5:9 phone", {390, 845}, {768, 1664}, false, 390.0f / 768},
    {"a 9:21 phone", {360, 840}, {768, 1792}, false, 360.0f / 768},
    {"a 3:4 tablet", {768, 1024}, {768, 1366}, true, 1024.0f / 1366},
    {"a phone held sideways", {844, 390}, {768, 1366}, true, 390.0f / 1366},
};

TEST(FrameFitTest, ScreensGrowTallerOnTallerWindowsAndAreShownWholeOnWiderOnes) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const Size frame = FrameFit::frameFor(kDesign, shape.window);
        EXPECT_NEAR(frame.width, shape.frame.width, 0.01f);
        EXPECT_NEAR(frame.height, shape.frame.height, 0.5f);
        const FrameFit fit = FrameFit::place(frame, shape.window);
        EXPECT_EQ(fit.hasBands(), shape.bands);
        EXPECT_NEAR(fit.scaleY, shape.scale, 1e-4f);
        EXPECT_NEAR(fit.scaleX / fit.scaleY, 1, kSameShape);
        // Centred: the bands on either side are alike, and the frame's corners reach the window.
        const Vec2 topLeft = fit.toWindow({0, frame.height});
        const Vec2 bottomRight = fit.toWindow({frame.width, 0});
        EXPECT_NEAR(topLeft.x, shape.window.width - bottomRight.x, 0.01f);
        EXPECT_NEAR(topLeft.y, shape.window.height - bottomRight.y, 0.01f);
        EXPECT_LT(std::min(topLeft.x, topLeft.y), 0.01f);
        // Window points and design points map both ways.
        const Vec2 middle = fit.toDesign({shape.window.width / 2, shape.window.height / 2});
        EXPECT_NEAR(middle.x, frame.width / 2, 0.01f);
        EXPECT_NEAR(middle.y, frame.height / 2, 0.01f);
        EXPECT_EQ(fit.frameContains(fit.toDesign({0.5f, 0.5f})), !shape.bands);
    }
    // A frame laid out for one window, shown on a taller one: bands above and below.
    const FrameFit kept = FrameFit::place(kDesign, {390, 845});
    EXPECT_GT(kept.top, 0);
    EXPECT_EQ(kept.left, 0);
    EXPECT_NEAR(kept.windowInDesign().size.height, 1664, 1);
}

TEST(PictureSizeTest, ReadsTheDeclaredDesignSizeAndIgnoresDamagedDeclarations) {
    std::ifstream in(kDensePicture, std::ios::binary);
    const std::vector<unsigned char> dense((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    auto declared = declaredDesignSize(dense.data(), dense.size());
    ASSERT_TRUE(declared);
    EXPECT_EQ(*declared, Size(32, 32));

    // The signature, the header chunk, then a text chunk as the build writes it.
    auto png = [&dense](const std::string& keyword, const std::string& text,
                        uint32_t lengthFix = 0) {
        std::vector<unsigned char> bytes(dense.begin(), dense.begin() + 33);
        const std::string body = keyword + std::string(1, '\0') + text;
        const uint32_t length = static_cast<uint32_t>(body.size()) + lengthFix;
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<unsigned char>(length >> shift));
        }
        bytes.insert(bytes.end(), {'t', 'E', 'X', 't'});
        bytes.insert(bytes.end(), body.begin(), body.end());
        bytes.insert(bytes.end(), {0, 0, 0, 0});
        return bytes;
    };
    struct Case {
        std::vector<unsigned char> bytes;
        std::optional<Size> expected;
    };
    const Case cases[] = {
        {png("design-size", "100x50.5"), Size(100, 50.5f)},
        {png("Comment", "100x100"), std::nullopt},
        {png("design-size", "0x100"), std::nullopt},
        {png("design-size", "100"), std::nullopt},
        {png("design-size", "1e9x1"), std::nullopt},
        {png("design-size", "10x10", 1000), std::nullopt},  // runs past the end
        {{'G', 'I', 'F', '8', '9', 'a'}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(declaredDesignSize(c.bytes.data(), c.bytes.size()), c.expected);
    }
    // A plain picture declares nothing: one pixel a unit.
    std::ifstream plainIn(kPicture, std::ios::binary);
    const std::vector<unsigned char> plain((std::istreambuf_iterator<char>(plainIn)),
                                           std::istreambuf_iterator<char>());
    EXPECT_FALSE(declaredDesignSize(plain.data(), plain.size()));
}

class FrameRenderTest : public ::testing::Test {
protected:
    void start(Size window) {
        HeadlessOptions options;
        options.render = true;
        options.windowWidth = static_cast<int>(window.width);
        options.windowHeight = static_cast<int>(window.height);
        startHeadless(options);
        ASSERT_NE(runner().renderer(), nullptr) << "no offscreen GL view";
    }
    void TearDown() override { stopHeadless(); }
    static SceneRunner& runner() { return SceneRunner::instance(); }
    Picture screenshot() {
        const std::string shot = headlessDataDir() + "shot.png";
        EXPECT_TRUE(runner().screenshot(shot));
        return readPicture(shot);
    }
};

const std::vector<uint8_t> kGrey{90, 90, 90, 255};
const std::vector<uint8_t> kRed{255, 0, 0, 255};
const std::vector<uint8_t> kBlue{0, 0, 255, 255};

TEST_F(FrameRenderTest, TheFrameIsDrawnWholeAndWhatFillsTheWindowFillsTheBands) {
    for (const Shape& shape : kShapes) {
        if (shape.window.width > 900) {
            continue;  // the same shape as the design's, and slow to draw
        }
        SCOPED_TRACE(shape.name);
        start(shape.window);
        Scene* scene = Scene::create();
        const Size frame = scene->getFrameSize();
        EXPECT_NEAR(frame.height, shape.frame.height, 0.5f);
        scene->addChild(ColorLayer::create({90, 90, 90, 255}));  // fills the window
        // Wider than the frame but not filling the window: cut at the frame's edges.
        auto* wide = ColorLayer::create({255, 0, 0, 255}, frame.width + 400, 40);
        wide->setPosition(-200, 0.5f * frame.height);
        scene->addChild(wide);
        // A square in each corner of the frame.
        for (Vec2 corner : {Vec2(0, 0), Vec2(frame.width - 40, 0), Vec2(0, frame.height - 40),
                            Vec2(frame.width - 40, frame.height - 40)}) {
            auto* square = ColorLayer::create({0, 0, 255, 255}, 40, 40);
            square->setPosition(corner);
            scene->addChild(square);
        }
        runner().runWithScene(scene);
        runner().runFrame(1.0f / 60);
        const Picture picture = screenshot();
        ASSERT_EQ(picture.width, static_cast<int>(shape.window.width));
        const FrameFit fit = runner().frameFit();
        for (Vec2 corner : {Vec2(20, 20), Vec2(frame.width - 20, frame.height - 20)}) {
            const Vec2 p = fit.toWindow(corner);
            EXPECT_EQ(picture.at(int(p.x), int(p.y)), (std::vector<uint8_t>{0, 0, 255, 255}));
        }
        // Squares stay square.
        const Vec2 a = fit.toWindow({0, 40});
        const Vec2 b = fit.toWindow({40, 0});
        EXPECT_NEAR((b.x - a.x) / (b.y - a.y), 1, 0.01f);
        // The window's corners: the frame's own when it fills the window, else the grey that
        // fills the window. Never black.
        for (Vec2 p : {Vec2(0, 0), Vec2(picture.width - 1, picture.height - 1)}) {
            EXPECT_EQ(picture.at(int(p.x), int(p.y)), shape.bands ? kGrey : kBlue);
        }
        const Vec2 stripe = fit.toWindow({frame.width / 2, 0.5f * frame.height + 20});
        EXPECT_EQ(picture.at(int(stripe.x), int(stripe.y)), kRed);
        if (shape.bands) {
            EXPECT_EQ(picture.at(int(fit.left / 2), int(stripe.y)), kGrey);
        }
    }
}

TEST_F(FrameRenderTest, ABackgroundContinuesIntoTheBandsMirrored) {
    start({844, 390});
    Scene* scene = Scene::create();
    auto* background = Sprite::create(kPicture);
    background->setScaleX(768.0f / 64);
    background->setScaleY(1366.0f / 64);
    background->setPosition(384, 683);
    background->setFillsWindow(true);
    scene->addChild(background);
    runner().runWithScene(scene);
    const Picture picture = screenshot();
    const FrameFit fit = runner().frameFit();
    // Either side of the frame's left edge, a quarter of the way down: the same colour.
    const Vec2 edge = fit.toWindow({0, 0.75f * 1366});
    const std::vector<uint8_t> inside = picture.at(int(edge.x) + 3, int(edge.y));
    EXPECT_EQ(picture.at(int(edge.x) - 3, int(edge.y)), inside);
    EXPECT_NE(inside[3], 0);
    EXPECT_EQ(picture.at(0, int(edge.y))[3], 255);
}

TEST_F(FrameRenderTest, AScreenKeepsItsFrameWhenTheWindowChangesShape) {
    start(kDesign);
    Scene* menu = Scene::create();
    runner().runWithScene(menu);
    // Dragged taller: the screen on show stays as laid out, whole, bands above and below.
    runner().setViewSize(384, 832);
    EXPECT_EQ(runner().getRunningScene()->getFrameSize(), kDesign);
    EXPECT_GT(runner().frameFit().top, 0);
    // The next screen is laid out for the new shape; a letterboxed one keeps the design frame.
    EXPECT_NEAR(Scene::create()->getFrameSize().height, 1664, 0.5f);
    EXPECT_NEAR(runner().getWindowSize().height, 1664, 0.5f);
    EXPECT_EQ(Scene::createLetterboxed()->getFrameSize(), kDesign);
    EXPECT_EQ(runner().getWindowSize(), kDesign);
}

TEST_F(FrameRenderTest, TouchesLandInTheFrameAndNotInTheBands) {
    start({844, 390});
    Scene* scene = Scene::create();
    std::vector<Vec2> heard;
    auto* layer = Layer::create();
    scene->addChild(layer);
    auto* listener = MultiTouchListener::create();
    listener->onTouchesBegan = [&heard](const std::vector<Touch*>& touches, Event*) {
        heard.push_back(touches.front()->getLocation());
    };
    runner().getEventDispatcher().addListener(listener, layer);
    runner().runWithScene(scene);
    const FrameFit fit = runner().frameFit();
    for (Vec2 window : {Vec2(10, 195), Vec2(422, 195), Vec2(834, 195)}) {
        runner().queueTouch(EventDispatcher::TouchPhase::Began, 0,
                            runner().windowToDesign(window.x, window.y));
        runner().queueTouch(EventDispatcher::TouchPhase::Ended, 0,
                            runner().windowToDesign(window.x, window.y));
        runner().runFrame(1.0f / 60);
    }
    ASSERT_EQ(heard.size(), 1u) << "only the touch inside the frame";
    EXPECT_NEAR(heard[0].x, 384, 2);
    EXPECT_NEAR(heard[0].y, 683, 2);
    EXPECT_GT(fit.left, 200);
}

TEST_F(FrameRenderTest, ADenserPictureIsDrawnAtItsDesignSizeWithRectanglesInDesignUnits) {
    start(kDesign);
    Scene* scene = Scene::create();
    auto* whole = Sprite::create(kDensePicture);
    EXPECT_EQ(whole->getContentSize(), Size(32, 32));
    whole->setPosition(100, 1266);
    scene->addChild(whole);
    // The top-left quarter, in design units: 16 x 16 of the 32 x 32.
    auto* corner = Sprite::create(kDensePicture, {0, 0, 16, 16});
    EXPECT_EQ(corner->getContentSize(), Size(16, 16));
    corner->setScale(4);
    corner->setPosition(300, 1266);
    scene->addChild(corner);
    runner().runWithScene(scene);
    const Picture picture = screenshot();
    const Picture plain = readPicture(kPicture);
    auto close = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        for (int c = 0; c < 4; ++c) {
            if (std::abs(a[c] - b[c]) > 40) {
                return false;
            }
        }
        return true;
    };
    // Drawn 32 pixels wide: a pixel of the window is two of the picture's.
    EXPECT_TRUE(close(picture.at(100 - 8, 100 - 8), plain.at(16, 16)));
    EXPECT_TRUE(close(picture.at(100 + 8, 100 - 8), plain.at(48, 16)));
    // The rectangle is the top-left quarter and no more: 64 window pixels for 32 of the picture's.
    EXPECT_TRUE(close(picture.at(300, 100), plain.at(16, 16)));
    EXPECT_TRUE(close(picture.at(300 + 20, 100 + 20), plain.at(26, 26)));
    EXPECT_TRUE(close(picture.at(300 + 28, 100), plain.at(30, 16)));
    EXPECT_FALSE(close(plain.at(30, 16), plain.at(48, 16)));
}

TEST_F(FrameRenderTest, TextOnADenseScreenIsRenderedAtItsPixelsAndKeepsItsLayout) {
    // Two window pixels a unit: a label's edges as sharp as on a plain screen.
    start({1536, 2732});
    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create({0, 0, 0, 255}));
    auto* label = Label::create("l", kFont, 40);
    const Size designSize = label->getContentSize();
    label->setPosition(384, 683);
    scene->addChild(label);
    runner().runWithScene(scene);
    const Picture picture = screenshot();
    EXPECT_EQ(label->getContentSize(), designSize);
    // Across the letter's stem at the label's middle: ink, and the few pixels of its edges.
    int inked = 0;
    int edge = 0;
    for (int x = 768 - 40; x < 768 + 40; ++x) {
        const int value = picture.at(x, 1366)[0];
        inked += value > 230 ? 1 : 0;
        edge += value > 25 && value <= 230 ? 1 : 0;
    }
    EXPECT_GE(inked, 4) << "no stem where the label is";
    // Text rendered at 40 and stretched twice as wide blurs its two edges over six pixels.
    EXPECT_LE(edge, 4);
}

}  // namespace
