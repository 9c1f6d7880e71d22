// What a frame costs and how it looks: pixels shaded, transparent margins left out, the screen
// beneath an overlay held as one picture, edges of pictures without a dark fringe.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/headless.h"
#include "engine/layer.h"
#include "engine/scene_runner.h"
#include "engine/sprite.h"
#include "support/render_fixture.h"

using namespace engine;

namespace {

constexpr double kWindow = 768.0 * 1366.0;

class DrawCostTest : public test_support::RenderFixture {
protected:
    static double shadedAfterAFrame() {
        runner().runFrame(1.0f / 60);
        return runner().windowsShadedLastFrame();
    }
    // A `size` square picture, transparent black but for an opaque `inner` square of `colour`
    // in its middle (round when `round`): the margin is what straight alpha fringes with.
    std::string writePicture(const std::string& name, int size, int inner, Rgba colour,
                             bool round = false) {
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 0));
        const float centre = size / 2.0f;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const float dx = x + 0.5f - centre;
                const float dy = y + 0.5f - centre;
                const bool inside = round ? dx * dx + dy * dy <= inner * inner / 4.0f
                                          : std::max(std::abs(dx), std::abs(dy)) <= inner / 2.0f;
                if (inside) {
                    auto* p = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + 4 * x;
                    p[0] = colour.r;
                    p[1] = colour.g;
                    p[2] = colour.b;
                    p[3] = colour.a;
                }
            }
        }
        const std::string path = headlessDataDir() + name;
        EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0);
        SDL_FreeSurface(surface);
        return path;
    }
};

TEST_F(DrawCostTest, PixelsAreCountedOnceForWhatIsCoveredAndMarginsAreLeftOut) {
    EXPECT_DOUBLE_EQ(shadedAfterAFrame(), 0);  // the clear is not counted
    scene->addChild(ColorLayer::create({10, 20, 30, 255}));
    EXPECT_NEAR(shadedAfterAFrame(), 1.0, 1e-4);

    // A 200 x 200 picture holding a 20 x 20 square: its quad is trimmed to the square and one
    // texel around it for filtering, wherever and however it is drawn.
    const std::string picture = writePicture("margin.png", 200, 20, {255, 255, 255, 255});
    auto* sprite = Sprite::create(picture);
    sprite->setPosition(384, 683);
    scene->addChild(sprite);
    EXPECT_NEAR(shadedAfterAFrame(), 1.0 + 22.0 * 22.0 / kWindow, 1e-4);
    sprite->setFlippedX(true);
    sprite->setScale(2);
    EXPECT_NEAR(shadedAfterAFrame(), 1.0 + 44.0 * 44.0 / kWindow, 1e-4);
    // Half off the frame: only what lies inside counts.
    sprite->setPosition(0, 683);
    EXPECT_NEAR(shadedAfterAFrame(), 1.0 + 22.0 * 44.0 / kWindow, 1e-4);

    auto* empty = Sprite::create(writePicture("empty.png", 64, 0, {0, 0, 0, 0}));
    empty->setPosition(384, 683);
    scene->addChild(empty);
    EXPECT_NEAR(shadedAfterAFrame(), 1.0 + 22.0 * 44.0 / kWindow, 1e-4);

    // Trimming moves no pixel: the square is where the whole picture would put it.
    sprite->setPosition(384, 683);
    sprite->setFlippedX(false);
    sprite->setScale(1);
    const Picture drawn = screenshot();
    EXPECT_EQ(drawn.at(384, 683)[0], 255);
    EXPECT_EQ(drawn.at(384 - 9, 683 - 9)[0], 255);
    EXPECT_EQ(drawn.at(384 + 11, 683)[0], 10);
    EXPECT_EQ(drawn.at(384, 683 - 11)[0], 10);
}

TEST_F(DrawCostTest, EachPictureOfASheetIsTrimmedToItselfAndTheSheetIsOneDrawCall) {
    // A 40 x 100 sheet of two pictures 40 x 50, each a 20 x 20 square in its middle: white in
    // the top one, red in the bottom one.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 40, 100, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 0));
    SDL_Rect white{10, 15, 20, 20};
    SDL_Rect red{10, 65, 20, 20};
    SDL_FillRect(surface, &white, SDL_MapRGBA(surface->format, 255, 255, 255, 255));
    SDL_FillRect(surface, &red, SDL_MapRGBA(surface->format, 255, 0, 0, 255));
    const std::string sheet = headlessDataDir() + "sheet.png";
    ASSERT_EQ(IMG_SavePNG(surface, sheet.c_str()), 0);
    SDL_FreeSurface(surface);

    scene->addChild(ColorLayer::create({0, 0, 80, 255}));
    auto* top = Sprite::create(sheet, {0, 0, 40, 50});
    auto* bottom = Sprite::create(sheet, {0, 50, 40, 50});
    top->setPosition(200, 683);
    bottom->setPosition(500, 683);
    scene->addChild(top);
    scene->addChild(bottom);
    // Each quad trimmed to its own square (and a texel around it), not to the pair's bounds.
    EXPECT_NEAR(shadedAfterAFrame(), 1.0 + 2 * 22.0 * 22.0 / kWindow, 1e-5);
    EXPECT_EQ(runner().drawCallsLastFrame(), 2u);
    const Picture drawn = screenshot();
    EXPECT_EQ(drawn.at(200, 683), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(drawn.at(500, 683), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(drawn.at(200, 683 - 12), (std::vector<uint8_t>{0, 0, 80, 255}));
    EXPECT_EQ(drawn.at(500, 683 + 12), (std::vector<uint8_t>{0, 0, 80, 255}));
}

TEST_F(DrawCostTest, TheScreenBeneathAnOverlayIsHeldAsOnePictureUntilItChanges) {
    // Beneath: a plain window, which a picture of it would not save, and a part of two windows
    // and a square; a dimmer over them.
    scene->addChild(ColorLayer::create({200, 0, 0, 255}));
    auto* part = Node::create();
    part->addChild(ColorLayer::create({0, 0, 200, 255}));
    part->addChild(ColorLayer::create({0, 200, 0, 128}));
    auto* moving = ColorLayer::create({0, 0, 200, 255}, 100, 100);
    part->addChild(moving);
    scene->addChild(part);
    auto* plainDimmer = ColorLayer::create({0, 0, 0, 150});
    scene->addChild(plainDimmer);
    const double square = 100.0 * 100.0 / kWindow;
    EXPECT_NEAR(shadedAfterAFrame(), 4.0 + square, 1e-4);
    const Picture direct = screenshot();

    plainDimmer->setCoversWhatIsBeneath(true);
    shadedAfterAFrame();
    shadedAfterAFrame();
    // Held: the plain window, one for the part's picture, one for the dimmer.
    EXPECT_NEAR(shadedAfterAFrame(), 3.0, 1e-4);
    const Picture held = screenshot();
    EXPECT_EQ(countDifferentPixels(direct, held, 1), 0u);

    // A change beneath shows at once, and is held again once it stays.
    moving->setPosition(300, 300);
    EXPECT_NEAR(shadedAfterAFrame(), 4.0 + square, 1e-4);
    const Picture moved = screenshot();
    EXPECT_EQ(moved.at(350, 1366 - 350), held.at(50, 1366 - 50));
    EXPECT_NE(moved.at(50, 1366 - 50), held.at(50, 1366 - 50));
    shadedAfterAFrame();
    EXPECT_NEAR(shadedAfterAFrame(), 3.0, 1e-4);
    EXPECT_EQ(countDifferentPixels(moved, screenshot(), 1), 0u);

    // The dimmer folded into the colours beneath costs nothing and looks the same.
    plainDimmer->setFoldedIntoWhatIsBeneath(true);
    shadedAfterAFrame();
    shadedAfterAFrame();
    EXPECT_NEAR(shadedAfterAFrame(), 2.0, 1e-4);
    EXPECT_LE(countDifferentPixels(moved, screenshot(), 2), 0u);

    // Gone with the overlay.
    plainDimmer->removeFromParentAndCleanup(true);
    EXPECT_NEAR(shadedAfterAFrame(), 3.0 + square, 1e-4);
}

TEST_F(DrawCostTest, ALightPictureOnALightGroundHasNoDarkEdge) {
    constexpr uint8_t kGround = 220;
    scene->addChild(ColorLayer::create({kGround, kGround, kGround, 255}));
    const std::string picture = writePicture("disc.png", 24, 16, {255, 255, 255, 255}, true);
    // Enlarged, shrunk far enough to use a smaller copy, faded, at fractions of a pixel.
    struct Placing {
        float scale;
        uint8_t opacity;
    };
    const Placing placings[] = {{7.3f, 255}, {1.0f, 255}, {0.3f, 255}, {3.1f, 128}};
    float x = 100.37f;
    for (const Placing& placing : placings) {
        auto* sprite = Sprite::create(picture);
        sprite->setPosition(x, 683.61f);
        sprite->setScale(placing.scale);
        sprite->setOpacity(placing.opacity);
        sprite->setRotation(13);
        scene->addChild(sprite);
        x += 180;
    }
    runner().runFrame(1.0f / 60);
    const Picture drawn = screenshot();
    int darkest = 255;
    for (int y = 0; y < drawn.height; ++y) {
        for (int px = 0; px < drawn.width; ++px) {
            const std::vector<uint8_t> p = drawn.at(px, y);
            darkest = std::min({darkest, int(p[0]), int(p[1]), int(p[2])});
        }
    }
    EXPECT_GE(darkest, kGround - 1);
}

}  // namespace
