// Drawing through the headless GL backend: a golden picture, sprites, labels, polygons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL_image.h>

#include "engine/draw_node.h"
#include "engine/files.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene_runner.h"
#include "engine/sprite.h"
#include "engine/table_view.h"
#include "renderer.h"
#include "support/kept_pictures.h"
#include "support/render_fixture.h"
#include "texture_cache.h"

using namespace engine;

namespace {

// DOTWEAVE_SOURCE_DIR has to be a string literal macro: it is joined to the path at compile time,
// so these tests find their data from any working directory.
const std::string kPicture = DOTWEAVE_SOURCE_DIR "/tests/engine/data/quadrants.png";
const std::string kGolden = DOTWEAVE_SOURCE_DIR "/tests/engine/golden/engine_scene.png";
const char* kFont = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";

// A JPEG (no alpha channel) the size of the design frame, of smoothly changing colours.
std::string writePhoto(const std::string& path) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 768, 1366, 24, SDL_PIXELFORMAT_RGB24);
    if (surface == nullptr) {
        return "";
    }
    for (int y = 0; y < surface->h; ++y) {
        auto* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            row[3 * x] = static_cast<Uint8>(40 + x * 180 / 768);
            row[3 * x + 1] = static_cast<Uint8>(30 + y * 200 / 1366);
            row[3 * x + 2] = static_cast<Uint8>(200 - y * 120 / 1366);
        }
    }
    const bool written = IMG_SaveJPG(surface, path.c_str(), 95) == 0;
    SDL_FreeSurface(surface);
    return written ? path : "";
}

// The game's panel shape: four cubic corner arcs of n pieces, closed, centred on the origin.
std::vector<Vec2> roundedRect(float w, float h, float r, int n) {
    // The two inner control points of each arc lie r * k from the square corner, 13.4 units for r
    // = 30. At t = 0.5 a curve of radius 1 is then 0.375 * k + 0.125 = 0.2929 from both sides, the
    // same as a true quarter circle to four digits.
    const float k = 0.44777155f;
    const Vec2 corners[4][4] = {
        {{0, r}, {0, r * k}, {r * k, 0}, {r, 0}},
        {{w - r, 0}, {w - r * k, 0}, {w, r * k}, {w, r}},
        {{w, h - r}, {w, h - r * k}, {w - r * k, h}, {w - r, h}},
        {{r, h}, {r * k, h}, {0, h - r * k}, {0, h - r}},
    };
    std::vector<Vec2> vertices;
    for (const auto& p : corners) {
        // t runs from 0 to (n - 1) / n, so each arc gives exactly n points and leaves out its own
        // end point. The straight side is the step from an arc's last point to the first point of
        // the next arc.
        float t = 0;
        for (int i = 0; i < n; ++i, t += 1.0f / n) {
            float u = 1 - t;
            vertices.push_back(p[0] * (u * u * u) + p[1] * (3 * u * u * t) +
                               p[2] * (3 * u * t * t) + p[3] * (t * t * t));
        }
    }
    // Repeating the first point closes the outline and makes the count 4 * n + 1.
    vertices.push_back(corners[0][0]);
    // Moving every point by half the size puts the origin in the middle, so a node turns the shape
    // about its centre. For 400 x 220 with r = 30 the first point goes from (0, 30) to (-200,
    // -80).
    for (Vec2& v : vertices) {
        v = v - Vec2(w / 2, h / 2);
    }
    return vertices;
}

using RenderTest = test_support::RenderFixture;

// Squares of 10 x 10 design units in the four corners of the design frame, in four colours.
void addCornerSquares(Scene* scene) {
    const Rgba colours[4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    // Layers are placed by their bottom-left corner, so the far squares start at 768 - 10 = 758
    // and 1366 - 10 = 1356. The order is bottom left, bottom right, top left, top right.
    const Vec2 places[4] = {{0, 0}, {758, 0}, {0, 1356}, {758, 1356}};
    for (int i = 0; i < 4; ++i) {
        auto* corner = ColorLayer::create(colours[i], 10, 10);
        corner->setPosition(places[i]);
        scene->addChild(corner);
    }
}

// The corner squares fill the picture's corners and nothing else shows: y up, so design
// (0, 0) is the bottom-left pixel.
void expectCornerSquares(const Picture& picture) {
    // Samples are taken one pixel in from the edge, at 766 and 1364 for a 768 x 1366 picture.
    // Using the picture's own size lets the same checks serve a smaller window.
    const int right = picture.width - 2;
    const int bottom = picture.height - 2;
    EXPECT_EQ(picture.at(1, bottom), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(picture.at(right, bottom), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(picture.at(1, 1), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(picture.at(right, 1), (std::vector<uint8_t>{255, 255, 0, 255}));
    // The scene has no background of its own, so a spot without nodes keeps the black the frame is
    // cleared to.
    EXPECT_EQ(picture.at(picture.width / 2, picture.height / 2),
              (std::vector<uint8_t>{0, 0, 0, 255}));
    // Just right of the red square: its 10 units take width / 76.8 pixels, so width / 50 + 2 is
    // past it at any size. At 768 wide the square ends at 10 and the sample is at 17. A square
    // stretched too wide would show here.
    EXPECT_EQ(picture.at(picture.width / 50 + 2, bottom), (std::vector<uint8_t>{0, 0, 0, 255}));
}

// Rows of 768 x 100 in alternating colours: red for even rows, blue for odd ones.
class StripedRows : public TableViewDataSource {
public:
    long numberOfCellsInTableView(TableView*) override { return 30; }
    Size tableCellSizeForIndex(TableView*, long) override { return {768, 100}; }
    // Hands back a used cell when the table has one and builds a new cell only when dequeueCell()
    // gives null.
    TableViewCell* tableCellAtIndex(TableView* table, long idx) override {
        TableViewCell* cell = table->dequeueCell();
        if (cell == nullptr) {
            cell = TableViewCell::create();
            cell->addChild(ColorLayer::create({0, 0, 0, 255}, 768, 100));
        }
        // The cast holds because a cell gets its ColorLayer as first child when it is made, and
        // nothing else is ever added to it.
        auto* fill = static_cast<ColorLayer*>(cell->getChildren().front());
        // The colour is set for new and reused cells alike, since a reused one still has the
        // colour of the row it showed before.
        fill->setColor(idx % 2 == 0 ? Rgb(255, 0, 0) : Rgb(0, 0, 255));
        return cell;
    }
};

}  // namespace

TEST_F(RenderTest, SmallSceneMatchesTheGoldenPicture) {
    scene->addChild(ColorLayer::create({30, 40, 60, 255}));
    auto* panel = ColorLayer::create({240, 140, 40, 160}, 300, 200);
    panel->setPosition(60, 900);
    panel->setRotation(30);
    scene->addChild(panel);

    auto* turned = Sprite::create(kPicture);
    turned->setPosition(200, 700);
    turned->setScale(2);
    turned->setRotation(45);
    turned->setColor({255, 200, 200});
    scene->addChild(turned);
    auto* piece = Sprite::create(kPicture, {0, 0, 32, 32});
    piece->setPosition(560, 700);
    piece->setScale(3);
    piece->setFlippedX(true);
    piece->setOpacity(128);
    scene->addChild(piece);
    auto* mirrored = Sprite::create(kPicture);
    mirrored->setPosition(384, 480);
    mirrored->setFlippedY(true);
    scene->addChild(mirrored);

    auto* title = Label::create("DotWeave 42\nsecond line", kFont, 48, {}, HAlign::Center);
    title->setTextColor({255, 255, 200, 255});
    title->setPosition(384, 1180);
    scene->addChild(title);
    auto* boxed =
        Label::create("right, bottom", kFont, 30, {300, 120}, HAlign::Right, VAlign::Bottom);
    boxed->setPosition(384, 250);
    boxed->setColor({120, 255, 120});
    scene->addChild(boxed);

    auto* shape = DrawNode::create();
    std::vector<Vec2> outline = roundedRect(400, 220, 30, 50);
    ASSERT_EQ(outline.size(), 201u);
    shape->drawPolygon(outline.data(), static_cast<int>(outline.size()),
                       RgbaF(Rgba(217, 218, 221, 200)), 2, RgbaF(1, 1, 1, 1));
    shape->setPosition(384, 1000);
    shape->setRotation(-10);
    auto* under = ColorLayer::create({200, 30, 200, 255}, 80, 80);
    under->setPosition(150, 60);
    shape->addChild(under, -1);
    scene->addChild(shape);

    runner().runFrame(1.0f / 60);
    Picture actual = screenshot();
    ASSERT_EQ(actual.width, 768);
    ASSERT_EQ(actual.height, 1366);
    if (std::getenv("DOTWEAVE_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::copy_file(shot, kGolden,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    Picture golden = readPicture(kGolden);
    ASSERT_EQ(golden.width, 768) << "missing golden " << kGolden;
    size_t different = countDifferentPixels(actual, golden, 8);
    if (different > actual.rgba.size() / 4 / 1000) {
        ADD_FAILURE() << different << " pixels differ from " << kGolden
                      << "; this run's picture is "
                      << test_support::keepPicture(shot, "engine_scene.png");
    }
}

TEST_F(RenderTest, ExactFitPutsTheDesignFrameOnTheWholeWindow) {
    addCornerSquares(scene);
    Picture picture = screenshot();
    ASSERT_EQ(picture.width, 768);
    expectCornerSquares(picture);
}

TEST_F(RenderTest, DesktopWindowOpensAtAPhonesPortraitAspect) {
    // The 0 keeps a driver that is already set in the environment. The call has to come before
    // createView(), because SDL picks its video driver when video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // never a real window during tests
    // The headless view from SetUp has to go first, so that createView() opens one under the
    // changed settings.
    runner().destroyView();
    runner().setHeadless(false);
    runner().setViewSize(0, 0);  // no size asked for: the desktop's own choice
    ASSERT_TRUE(runner().createView("DotWeave"));
    addCornerSquares(scene);
    // Size and picture are taken while the window exists. The checks on them wait until the
    // headless settings are back, so that a failing ASSERT among them cannot skip the restoring.
    Size view = runner().getViewSize();
    Picture picture = screenshot();
    runner().destroyView();  // the next test opens its own headless view
    runner().setHeadless(true);
    runner().setViewSize(768, 1366);

    // Sized to the screen (smaller than the design frame here), at the design frame's aspect.
    EXPECT_LT(view.height, 1366);
    EXPECT_GT(view.height, 300);
    // The tolerance leaves room for sides in whole pixels: at a height of 300, one pixel of width
    // changes the ratio by 0.0033.
    EXPECT_NEAR(view.width / view.height, 768.0f / 1366, 0.005f);
    ASSERT_EQ(picture.width, static_cast<int>(view.width));
    expectCornerSquares(picture);
}

TEST_F(RenderTest, TableViewShowsItsRowsOnlyInsideItsView) {
    StripedRows rows;
    auto* table = TableView::create(&rows, {768, 400});
    table->setPosition(0, 500);  // the view spans y = 500 to 900
    scene->addChild(table);
    // Row i starts 100 * i below the top of the content, and the content 250 down sits at the
    // view's top, y = 900. Row i therefore reaches from 1150 - 100 * i down to 1050 - 100 * i,
    // which for row 2 is 950 to 850.
    table->setScrollOffset(250);  // rows 2 to 6 show, the first and last cut by the edges
    runner().runFrame(1.0f / 60);
    Picture picture = screenshot();
    // Pictures count rows from the top and the design frame counts from the bottom, so design y =
    // 905 is read from row 461. x = 384 is the middle of the table.
    auto pixelAt = [&](float designY) { return picture.at(384, static_cast<int>(1366 - designY)); };
    const std::vector<uint8_t> black{0, 0, 0, 255};
    const std::vector<uint8_t> red{255, 0, 0, 255};
    const std::vector<uint8_t> blue{0, 0, 255, 255};
    EXPECT_EQ(pixelAt(905), black);  // row 2 would reach 950
    EXPECT_EQ(pixelAt(895), red);
    // Row 3 covers 850 to 750 and is odd, so it is blue.
    EXPECT_EQ(pixelAt(805), blue);
    EXPECT_EQ(pixelAt(505), red);  // row 6, from 450
    EXPECT_EQ(pixelAt(495), black);
}

TEST_F(RenderTest, QuadsOfOneTextureGoOutInOneCallWhereTheOrderAllows) {
    struct Case {
        const char* name;
        const char* pattern;  // s: a sprite of the test picture, c: a colour layer
        float spacing;        // from one node to the next, along a row
        unsigned calls;
    };
    const Case cases[] = {
        {"one picture, turned and tinted", "ssssssssssssssssssss", 35, 1},
        {"pictures, then colours", "sssssssssscccccccccc", 35, 2},
        // Each over the one before: drawn in turns, as queued.
        {"taking turns, overlapping", "scscscscsc", 20, 10},
        // Apart, the order between them shows nowhere.
        {"taking turns, apart", "scscscscsc", 80, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        float x = 40;
        for (const char* kind = c.pattern; *kind != '\0'; ++kind, x += c.spacing) {
            Node* node = nullptr;
            if (*kind == 's') {
                node = Sprite::create(kPicture);
                node->setRotation(x);
                node->setColor({255, static_cast<uint8_t>(x), 0});
            } else {
                node = ColorLayer::create({0, 200, 0, 255}, 20, 20);
            }
            node->setPosition(x, 600);
            scene->addChild(node);
        }
        runner().runFrame(1.0f / 60);
        EXPECT_EQ(runner().drawCallsLastFrame(), c.calls);
    }
}

TEST_F(RenderTest, PictureWithoutAlphaCoversWhatIsBelowAndStillFades) {
    scene->addChild(ColorLayer::create({255, 255, 255, 255}));
    const std::string file = writePhoto(headlessDataDir() + "photo.jpg");
    ASSERT_FALSE(file.empty()) << "cannot write a JPEG";
    auto* photo = Sprite::create(file);
    ASSERT_EQ(photo->getContentSize(), Size(768, 1366));
    photo->setPosition(384, 683);
    scene->addChild(photo);
    Picture solid = screenshot();
    photo->setOpacity(100);
    Picture faded = screenshot();
    Picture original = readPicture(file);
    ASSERT_EQ(original.width, 768);
    int wrongSolid = 0;
    int wrongFaded = 0;
    for (int y = 5; y < 1366; y += 160) {
        for (int x = 5; x < 768; x += 150) {
            for (int c = 0; c < 3; ++c) {
                int picture = original.at(x, y)[c];
                wrongSolid += std::abs(solid.at(x, y)[c] - picture) > 2;
                wrongFaded += std::abs(faded.at(x, y)[c] - (picture * 100 + 255 * 155) / 255) > 3;
            }
        }
    }
    EXPECT_EQ(wrongSolid, 0) << "the picture does not cover the white below";
    EXPECT_EQ(wrongFaded, 0) << "the picture does not fade with its opacity";
}

// A large opaque picture is drawn unfiltered where its texels fall on pixels, and from a copy
// scaled once where it is scaled: either way the pixels of filtering it every frame. A picture
// of fine detail shows a pixel's shift or a filter skipped.
// A sprite leaves a rectangle of its picture undrawn: flipped or turned, the hole is where the
// rectangle is and the rest is drawn as the whole sprite draws it.
// A node that lets its picture's renderer copy go while it is drawn, as a picture arriving late
// or made again does.
class PictureLetGoWhileDrawn : public Node {
public:
    const char* kind() const override { return "PictureLetGoWhileDrawn"; }
    void draw(Renderer&, const Affine&) override {
        TextureCache::instance().picture(kPicture)->releaseUpload();
    }
};

TEST_F(RenderTest, APictureLetGoWhileItsQuadsWaitIsDrawnFirst) {
    auto* sprite = Sprite::create(kPicture);
    sprite->setScale(4);
    sprite->setPosition(384, 683);
    scene->addChild(sprite);
    const Picture shown = screenshot();
    // The same, its copy let go after the sprite's quad was queued and before it was sent.
    scene->addChild(createNode<PictureLetGoWhileDrawn>());
    EXPECT_EQ(countDifferentPixels(shown, screenshot(), 0), 0u);
}

TEST_F(RenderTest, SpriteLeavesItsHiddenRectangleUndrawn) {
    struct Case {
        const char* name;
        bool flipX, flipY;
        float rotation;
    };
    const Case cases[] = {{"as it is", false, false, 0},
                          {"flipped across", true, false, 0},
                          {"flipped up", false, true, 0},
                          {"turned", true, false, 90}};
    // Of the 64 x 64 picture, a rectangle off its centre, so a flip shows.
    const Rect hidden{8, 12, 30, 20};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        auto* whole = Sprite::create(kPicture);
        auto* holed = Sprite::create(kPicture);
        holed->setHiddenInside(hidden);
        // And one whose hole is covered by an opaque layer over it, as a pipe covers its edge.
        for (Sprite* sprite : {whole, holed}) {
            sprite->setScale(4);
            sprite->setFlippedX(c.flipX);
            sprite->setFlippedY(c.flipY);
            sprite->setRotation(c.rotation);
            sprite->setPosition(384, 683);
            scene->addChild(sprite);
        }
        holed->setVisible(false);
        const Picture full = screenshot();
        whole->setVisible(false);
        holed->setVisible(true);
        const Picture cut = screenshot();
        // The hole's centre in the picture, and where it lands on the window.
        Vec2 centre{hidden.minX() + hidden.size.width / 2 - 32,
                    32 - (hidden.minY() + hidden.size.height / 2)};
        if (c.flipX) {
            centre.x = -centre.x;
        }
        if (c.flipY) {
            centre.y = -centre.y;
        }
        if (c.rotation == 90) {
            centre = {centre.y, -centre.x};
        }
        const int x = static_cast<int>(384 + 4 * centre.x);
        const int y = static_cast<int>(1366 - (683 + 4 * centre.y));
        EXPECT_EQ(cut.at(x, y), (std::vector<uint8_t>{0, 0, 0, 255})) << "the hole is drawn";
        EXPECT_NE(full.at(x, y), cut.at(x, y));
        // Elsewhere the same pixels: the hole is 120 x 80 pixels, its edges blend alike.
        const size_t differ = countDifferentPixels(full, cut, 1);
        EXPECT_GT(differ, 9000u);
        EXPECT_LT(differ, 120u * 80u + 800u);
    }
}

namespace {

// The renderer SDL gave the window; the GLES one (phones, the browser) is asked for by
// SDL_RENDER_DRIVER in a run of its own.
std::string rendererName() {
    SDL_Renderer* renderer = SDL_GetRenderer(SDL_GL_GetCurrentWindow());
    SDL_RendererInfo info{};
    return renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "";
}

}  // namespace

// Under GLES the copy once came out transparent: the scaled cases, compared with every channel,
// show that too.
TEST_F(RenderTest, LargePhotoLooksTheSameUnfilteredOrFromItsScaledCopy) {
    if (const char* asked = std::getenv("SDL_RENDER_DRIVER")) {
        ASSERT_EQ(rendererName(), asked) << "the renderer asked for is not the one drawing";
    }
    SDL_Surface* checks = SDL_CreateRGBSurfaceWithFormat(0, 768, 1366, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(checks, nullptr);
    for (int y = 0; y < checks->h; ++y) {
        auto* row = static_cast<Uint8*>(checks->pixels) + y * checks->pitch;
        for (int x = 0; x < checks->w; ++x) {
            const bool light = (x / 3 + y / 2) % 2 == 0;
            row[3 * x] = static_cast<Uint8>(light ? 230 : 20 + x % 50);
            row[3 * x + 1] = static_cast<Uint8>(light ? 200 : 40);
            row[3 * x + 2] = static_cast<Uint8>(light ? 60 + y % 90 : 10);
        }
    }
    const std::string file = headlessDataDir() + "checks.jpg";
    ASSERT_EQ(IMG_SaveJPG(checks, file.c_str(), 95), 0);
    SDL_FreeSurface(checks);
    const Picture texels = readPicture(file);
    ASSERT_EQ(texels.width, 768);
    // Pixel for pixel, shifted right by half a pixel: each pixel the mean of two texels.
    Picture halfOff = texels;
    for (int y = 0; y < texels.height; ++y) {
        for (int x = 1; x < texels.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                halfOff.rgba[4 * (y * texels.width + x) + c] =
                    static_cast<uint8_t>((texels.at(x - 1, y)[c] + texels.at(x, y)[c] + 1) / 2);
            }
        }
    }
    struct Case {
        const char* name;
        Vec2 position;
        float scale;
        const Picture* expected;  // nullptr: as drawn at opacity 254, filtered every frame
    };
    const Case cases[] = {
        {"pixel for pixel", {384, 683}, 1, &texels},
        {"half a pixel off", {384.5f, 683}, 1, &halfOff},
        {"scaled up", {384, 683}, 1.37f, nullptr},
        {"scaled down, off the window's side", {600, 700}, 0.8f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        scene->addChild(ColorLayer::create({255, 255, 255, 255}));
        auto* photo = Sprite::create(file);
        photo->setPosition(c.position);
        photo->setScale(c.scale);
        scene->addChild(photo);
        runner().runFrame(1.0f / 60);
        runner().runFrame(1.0f / 60);
        EXPECT_EQ(runner().drawCallsLastFrame(), 2u) << "the copy is made again every frame";
        const Picture quick = screenshot();
        if (c.expected != nullptr) {
            EXPECT_EQ(countDifferentPixels(quick, *c.expected, 2), 0u);
        } else {
            photo->setOpacity(254);
            EXPECT_EQ(countDifferentPixels(quick, screenshot(), 2), 0u);
        }
    }
}

// A picture without alpha held beneath an overlay covers the ground below it: under GLES the
// held picture once took its alpha from the picture's unused fourth byte, and the ground
// showed through (added to its colours). Drawn whole, filtered, and from its half.
TEST_F(RenderTest, PictureWithoutAlphaHeldBeneathAnOverlayCoversTheGround) {
    struct Case {
        const char* name;
        Vec2 position;
        float scale;
        bool atHalf;
    };
    const Case cases[] = {
        {"pixel for pixel", {384, 683}, 1, false},
        {"scaled, off the window's side", {500, 600}, 0.8f, false},
        {"at its half", {300, 700}, 0.45f, true},
    };
    Renderer& renderer = *runner().renderer();
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file of its own: a picture once uploaded whole is not made again at half.
        const std::string file =
            writePhoto(headlessDataDir() + "photo" + std::to_string(made++) + ".jpg");
        ASSERT_FALSE(file.empty()) << "cannot write a JPEG";
        scene->removeAllChildren();
        scene->addChild(ColorLayer::create({0, 90, 160, 255}));
        // Two photos, one over the other: a part worth holding as a picture.
        auto* part = Node::create();
        for (int i = 0; i < 2; ++i) {
            auto* photo = Sprite::create(file);
            photo->setPosition(c.position);
            photo->setScale(c.scale);
            part->addChild(photo);
        }
        scene->addChild(part);
        auto* overlay = ColorLayer::create({0, 0, 0, 0});
        overlay->setCoversWhatIsBeneath(true);
        overlay->setVisible(false);
        scene->addChild(overlay);
        const Picture direct = screenshot();
        EXPECT_EQ(TextureCache::instance().picture(file)->uploadedAtHalf, c.atHalf);

        overlay->setVisible(true);
        for (int frame = 0; frame < 3; ++frame) {
            runner().runFrame(1.0f / 60);
        }
        const unsigned reuses = renderer.heldPictureReuses();
        const Picture held = screenshot();
        ASSERT_GT(renderer.heldPictureReuses(), reuses) << "nothing was held";
        EXPECT_EQ(countDifferentPixels(direct, held, 1), 0u);
    }
}

// Four nodes ask for two missing files, and two log lines are expected: one for each missing name,
// not one for each node or frame. Asking for only a part of the picture does not add a line.
TEST_F(RenderTest, MissingPicturesAndFontsGiveEmptyNodesAndOneLogLine) {
    std::vector<std::string> lines;
    setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    auto* first = Sprite::create("gone.png");
    auto* second = Sprite::create("gone.png", {0, 0, 10, 10});
    auto* text = Label::create("hello", "NoSuchFont.ttf", 30);
    auto* again = Label::create("again", "NoSuchFont.ttf", 30);
    scene->addChild(first);
    scene->addChild(second);
    scene->addChild(text);
    scene->addChild(again);
    runner().runFrames(2);
    // The sink refers to the local lines, so it has to be taken out before the test can return,
    // and a failing ASSERT below would return early. The junk picture further down is not counted
    // for the same reason.
    setLogSink(nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getContentSize(), Size(0, 0));
    EXPECT_EQ(second->getContentSize(), Size(0, 0));
    EXPECT_EQ(first->getFile(), "gone.png");
    EXPECT_EQ(text->getContentSize(), Size(0, 0));
    EXPECT_EQ(lines.size(), 2u);
    // A picture that is not a picture at all.
    std::string junk = headlessDataDir() + "junk.png";
    FILE* file = std::fopen(junk.c_str(), "wb");
    std::fputs("not a png", file);
    std::fclose(file);
    EXPECT_EQ(Sprite::create(junk)->getContentSize(), Size(0, 0));
}

TEST_F(RenderTest, SpriteAndLabelSizesFollowTheirPicturesAndTexts) {
    auto* whole = Sprite::create(kPicture);
    EXPECT_EQ(whole->getContentSize(), Size(64, 64));
    // A part of a picture sets the node's size to that part, not to the 64 x 64 of the file, and
    // leaves the anchor in the middle.
    whole->setPicture(kPicture, {16, 16, 20, 10});
    EXPECT_EQ(whole->getContentSize(), Size(20, 10));
    EXPECT_EQ(whole->getAnchorPoint(), Vec2(0.5f, 0.5f));

    auto* label = Label::create("Move:0", kFont, 40);
    Size one = label->getContentSize();
    EXPECT_GT(one.width, 60);
    EXPECT_GE(one.height, 40);
    label->setString("Move:0\nTime:000");
    Size two = label->getContentSize();
    EXPECT_GT(two.height, 1.8f * one.height);
    EXPECT_GT(two.width, one.width);
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    // A given width is kept as it is, while a height of 0 is taken from the text. The low "x"
    // comes out as high as "Move:0", so the height follows the line and not the letters in it.
    auto* boxed = Label::create("x", kFont, 40, {200, 0});
    EXPECT_EQ(boxed->getContentSize().width, 200);
    EXPECT_EQ(boxed->getContentSize().height, one.height);
}

// The parent has opacity 0, yet its child must show at full strength, so opacity is not handed
// down. The first sample lies in the child, which covers the parent's lower left quarter. The
// second, at x = 80 and y = 76, lies in the parent alone.
TEST_F(RenderTest, ColourAndOpacityTintOnlyTheNodeItself) {
    auto* parent = ColorLayer::create({255, 255, 255, 255}, 100, 100);
    parent->setPosition(0, 0);
    parent->setOpacity(0);
    auto* child = ColorLayer::create({0, 200, 0, 255}, 50, 50);
    parent->addChild(child);
    scene->addChild(parent);
    auto* tinted = Sprite::create(kPicture);
    tinted->setColor({0, 0, 0});
    tinted->setPosition(300, 300);
    scene->addChild(tinted);
    Picture picture = screenshot();
    EXPECT_EQ(picture.at(10, 1356), (std::vector<uint8_t>{0, 200, 0, 255}));  // child unchanged
    EXPECT_EQ(picture.at(80, 1290), (std::vector<uint8_t>{0, 0, 0, 255}));    // parent invisible
    EXPECT_EQ(picture.at(300, 1366 - 300), (std::vector<uint8_t>{0, 0, 0, 255}));
}

TEST_F(RenderTest, PictureOnItsWayHoldsItsPlaceAndShowsOnceItArrives) {
    // A plain picture, and a denser one (64 pixels drawn 32 units wide): the page announces each
    // at the size it is drawn at, and it keeps that size once its pixels come.
    struct Case {
        std::string source;
        float side;
    } cases[] = {{kPicture, 64},
                 {DOTWEAVE_SOURCE_DIR "/tests/engine/data/quadrants_dense.png", 32}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // Each round uses its own directory, late0 and then late1, so the second picture comes
        // under a path that no sprite has asked for before.
        const std::string late =
            headlessDataDir() + "late" + std::to_string(round++) + "/quadrants.png";
        const int side = static_cast<int>(c.side);
        // Announces only this one path and has no answer for others. The lambda refers to late,
        // which ends with the round, so the source must be cleared before that.
        Files::instance().setExpectedFileSource([&late, side](const std::string& path) {
            return path == late ? std::optional<Files::ExpectedFile>({path, side, side})
                                : std::nullopt;
        });
        scene->removeAllChildren();
        scene->addChild(ColorLayer::create({255, 255, 255, 255}));
        auto* sprite = Sprite::create(late);
        // No file exists at this path yet, so the size can only come from the announcement.
        EXPECT_EQ(sprite->getContentSize(), Size(c.side, c.side));
        sprite->setPosition(384, 683);
        // Both pictures end up 256 units wide: 64 * 4 and 32 * 8.
        sprite->setScale(256 / c.side);
        scene->addChild(sprite);
        Picture before = screenshot();
        // The point is (320, 627) at full size, 64 left of the centre and 56 above it. The sprite
        // starts at (256, 555) and shows each picture pixel 4 wide, so this is pixel (16, 18) of
        // the file, in its top left quarter and close to the (16, 16) read below.
        const int x = before.width / 2 - before.width / 12;
        const int y = before.height / 2 - before.height / 24;
        // The white layer still shows here, so a waiting sprite draws nothing in its place.
        EXPECT_EQ(before.at(x, y), (std::vector<uint8_t>{255, 255, 255, 255}));

        // Nothing happens for other files, then the picture arrives.
        Files::instance().filesArrived();
        // copy_file() does not create directories, so the parent has to be there first.
        std::filesystem::create_directories(std::filesystem::path(late).parent_path());
        std::filesystem::copy_file(c.source, late);
        Files::instance().filesArrived();
        Files::instance().setExpectedFileSource(nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(c.side, c.side));
        Picture after = screenshot();
        std::vector<uint8_t> shown = after.at(x, y);
        std::vector<uint8_t> drawn = readPicture(c.source).at(16, 16);  // scaled: a little blurred
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_NEAR(shown[ch], drawn[ch], 8) << "channel " << ch;
        }
        // With the announcement gone, a new sprite has to find the same size from the file itself,
        // 32 and not 64 for the dense one.
        EXPECT_EQ(Sprite::create(late)->getContentSize(), Size(c.side, c.side));
    }
}

TEST_F(RenderTest, PicturesDrawnAgainByANewRendererLookTheSame) {
    // Once uploaded a picture's pixels are let go; a new renderer (a lost GL context) has them
    // read again, the smaller copies of one drawn small made again too.
    scene->addChild(ColorLayer::create({255, 255, 255, 255}));
    auto* large = Sprite::create(kPicture);
    large->setPosition(200, 683);
    large->setScale(4);
    scene->addChild(large);
    auto* small = Sprite::create(DOTWEAVE_SOURCE_DIR "/tests/engine/data/quadrants_dense.png");
    small->setPosition(600, 683);
    // The picture is 32 units wide, so it is drawn 12.8 wide from 64 pixels, small enough to need
    // its smaller copies.
    small->setScale(0.4f);
    scene->addChild(small);
    Picture before = screenshot();
    // Only the view goes. The scene and its sprites stay, so the second screenshot draws the same
    // nodes with a new renderer.
    runner().destroyView();
    ASSERT_TRUE(runner().createView("DotWeave"));
    Picture after = screenshot();
    ASSERT_EQ(before.width, after.width);
    // Every seventh pixel each way is compared for exact equality. The step is smaller than the
    // 12.8 pixels of the small sprite, so some samples fall on it.
    for (int y = 0; y < before.height; y += 7) {
        for (int x = 0; x < before.width; x += 7) {
            ASSERT_EQ(before.at(x, y), after.at(x, y)) << "at " << x << ", " << y;
        }
    }
}

TEST_F(RenderTest, PictureWithoutSmallerCopiesIsNotReadAgainToBeDrawnSmall) {
    // A JPEG has no smaller copies (they need a transparent ground): drawn small after its
    // pixels were let go, it is drawn from the renderer's copy, its file left alone.
    const std::string photo = writePhoto(headlessDataDir() + "photo.jpg");
    ASSERT_FALSE(photo.empty()) << "cannot write a JPEG";
    auto* sprite = Sprite::create(photo);
    sprite->setPosition(384, 683);
    scene->addChild(sprite);
    runner().runFrame(1.0f / 60);
    std::filesystem::remove(photo);
    std::vector<std::string> lines;
    setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    sprite->setScale(0.25f);
    Picture picture = screenshot();
    setLogSink(nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{});
    EXPECT_NE(picture.at(384, 683), (std::vector<uint8_t>{0, 0, 0, 255}));
}

namespace {

// The largest difference in any channel between two pictures' squares of `side` pixels, the
// first's at (ax, ay) and the second's at (bx, by), y from the top.
int largestDifference(const Picture& a, int ax, int ay, const Picture& b, int bx, int by,
                      int side) {
    int largest = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const std::vector<uint8_t> p = a.at(ax + x, ay + y);
            const std::vector<uint8_t> q = b.at(bx + x, by + y);
            for (int c = 0; c < 4; ++c) {
                largest = std::max(largest, std::abs(p[c] - q[c]));
            }
        }
    }
    return largest;
}

}  // namespace

TEST_F(RenderTest, DensePictureDrawnAtHalfLooksTheSameAndIsReadAgainWholeWhenDrawnLarger) {
    // Two files of the same 64 x 64 picture made for 32 x 32 units. `halved` is first drawn at
    // its design size (half its pixels on this window), so the renderer gets half its pixels;
    // `whole` is first drawn twice as large, so the renderer has all of them.
    const std::string dense = DOTWEAVE_SOURCE_DIR "/tests/engine/data/quadrants_dense.png";
    const std::string halvedFile = headlessDataDir() + "halved.png";
    const std::string wholeFile = headlessDataDir() + "whole.png";
    std::filesystem::copy_file(dense, halvedFile);
    std::filesystem::copy_file(dense, wholeFile);
    auto* halved = Sprite::create(halvedFile);
    halved->setPosition(200, 683);
    scene->addChild(halved);
    auto* whole = Sprite::create(wholeFile);
    whole->setPosition(500, 683);
    whole->setScale(2);
    scene->addChild(whole);
    runner().runFrame(1.0f / 60);
    whole->setScale(1);
    // Sprites 32 pixels a side, centred on (200, 683) and (500, 683), y up.
    const int top = 1366 - 683 - 16;
    const Picture atDesignSize = screenshot();
    EXPECT_TRUE(TextureCache::instance().picture(halvedFile)->uploadedAtHalf);
    EXPECT_LE(largestDifference(atDesignSize, 184, top, atDesignSize, 484, top, 32), 2);

    // Drawn twice as large, the half would blur: it is read again whole and is as sharp.
    halved->setScale(2);
    whole->setScale(2);
    const Picture larger = screenshot();
    EXPECT_FALSE(TextureCache::instance().picture(halvedFile)->uploadedAtHalf);
    EXPECT_LE(largestDifference(larger, 168, top - 16, larger, 468, top - 16, 64), 1);

    // And so it stays, back at its design size and after the renderer is made again (where the
    // other, never drawn from its half, may be).
    halved->setScale(1);
    whole->setScale(1);
    runner().destroyView();
    ASSERT_TRUE(runner().createView("DotWeave"));
    const Picture again = screenshot();
    EXPECT_LE(largestDifference(again, 184, top, atDesignSize, 184, top, 32), 2);
    EXPECT_FALSE(TextureCache::instance().picture(halvedFile)->uploadedAtHalf);
    EXPECT_LE(largestDifference(again, 484, top, atDesignSize, 484, top, 32), 2);
}

TEST_F(RenderTest, TextsDrawnAgainByANewRendererKeepTheirSizeWhateverSizeTheFontWasLastUsedAt) {
    // One face of a font serves every size; a text read again must be drawn at its own.
    auto* small = Label::create("Level 12", kFont, 30);
    small->setPosition(384, 900);
    scene->addChild(small);
    const Size smallSize = small->getContentSize();
    Picture before = screenshot();
    for (float size : {60.0f, 90.0f}) {
        auto* other = Label::create("Best 3", kFont, size);
        other->setPosition(384, 400);
        scene->addChild(other);
    }
    runner().runFrame(1.0f / 60);
    runner().destroyView();
    ASSERT_TRUE(runner().createView("DotWeave"));
    Picture after = screenshot();
    EXPECT_EQ(small->getContentSize(), smallSize);
    const int left = 384 - static_cast<int>(smallSize.width) / 2 - 2;
    const int top = 1366 - 900 - static_cast<int>(smallSize.height) / 2 - 2;
    EXPECT_EQ(largestDifference(before, left, top, after, left, top,
                                static_cast<int>(smallSize.width) + 4),
              0);
}

TEST_F(RenderTest, TextsNothingShowsAreLetGoPastAFewAndThoseShownStay) {
    TextureCache& cache = TextureCache::instance();
    const auto cached = [&](const std::string& text) {
        return std::weak_ptr<Texture>(cache.text(text, kFont, 30, 0, HAlign::Left));
    };
    auto* shown = Label::create("Time 0:00", kFont, 30);
    scene->addChild(shown);
    const std::weak_ptr<Texture> shownText = cached("Time 0:00");
    const size_t before = cache.textCount();
    // A timer's worth of texts, each shown once and replaced (as a zooming label's are).
    auto* timer = Label::create("", kFont, 30);
    scene->addChild(timer);
    std::weak_ptr<Texture> first;
    for (int second = 1; second < 600; ++second) {
        timer->setString("Time " + std::to_string(second / 60) + ":" + std::to_string(second % 60));
        if (second == 1) {
            first = cached("Time 0:1");
        }
    }
    const std::weak_ptr<Texture> last = cached("Time 9:59");
    timer->setString("");
    EXPECT_LT(cache.textCount(), before + 100) << "texts nothing shows are kept without end";
    EXPECT_TRUE(first.expired()) << "the oldest text nothing shows is kept";
    EXPECT_FALSE(last.expired()) << "the latest text is not at hand to be shown again";
    // The text still shown stays the one a new label showing the same gets.
    EXPECT_EQ(cached("Time 0:00").lock(), shownText.lock());
}
