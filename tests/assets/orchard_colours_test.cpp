// Each Orchard fruit sits on a dot of its pair's colour and draws a pipe of that colour, so its
// own colour should match: no two fruits would match better the other way round.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "level/palette.h"
#include "picture_colour.h"

namespace {

Lab labOf(int rgb) {
    return labFromRgb(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                      static_cast<uint8_t>(rgb));
}

bool readPixmap(const std::string& path, Pixmap& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    picture = Pixmap(static_cast<int>(image.width), static_cast<int>(image.height));
    const bool ok = png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// A picture of two colours in the given shares (by pixel count), the rest transparent.
Pixmap twoColours(int first, double firstShare, int second, double secondShare) {
    Pixmap picture(20, 20);
    const int pixels = 400;
    for (int i = 0; i < pixels; ++i) {
        uint8_t* p = picture.at(i % 20, i / 20);
        const int rgb = i < firstShare * pixels                   ? first
                        : i < (firstShare + secondShare) * pixels ? second
                                                                  : -1;
        if (rgb >= 0) {
            p[0] = static_cast<uint8_t>(rgb >> 16);
            p[1] = static_cast<uint8_t>(rgb >> 8);
            p[2] = static_cast<uint8_t>(rgb);
            p[3] = 255;
        }
    }
    return picture;
}

}  // namespace

TEST(PictureColour, DifferenceFollowsTheCiede2000ReferencePairs) {
    // Pairs 1, 7 and 17 of Sharma, Wu and Dalal's CIEDE2000 test data.
    struct Pair {
        Lab x, y;
        double difference;
    } pairs[] = {{{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
                 {{50, 0, 0}, {50, -1, 2}, 2.3669},
                 {{50, 2.5, 0}, {73, 25, -18}, 27.1492}};
    for (const Pair& pair : pairs) {
        EXPECT_NEAR(colourDifference(pair.x, pair.y), pair.difference, 1e-4);
        EXPECT_NEAR(colourDifference(pair.y, pair.x), pair.difference, 1e-4);
    }
    EXPECT_EQ(rgbFromLab(labOf(0xF5660A)), 0xF5660Au);
}

TEST(PictureColour, MainColourIsTheLargestSurfaceWhateverItsShading) {
    // Two shades of orange outweigh a larger green leaf than either shade alone.
    Pixmap orange = twoColours(0xF5660A, 0.3, 0xD04A00, 0.3);
    for (int i = 240; i < 360; ++i) {
        uint8_t* p = orange.at(i % 20, i / 20);
        p[0] = 0x60, p[1] = 0xB2, p[2] = 0x2A, p[3] = 255;
    }
    const Lab main = mainColour(orange);
    EXPECT_LT(colourDifference(main, labOf(0xE55808)), 5);
    // Grey and white are told apart by lightness; transparency lends nothing.
    EXPECT_LT(
        colourDifference(mainColour(twoColours(0xF0F0F0, 0.5, 0x202020, 0.2)), labOf(0xF0F0F0)), 1);
    EXPECT_LT(colourDifference(mainColour(Pixmap(4, 4)), labOf(0xFFFFFF)), 1e-6);
}

TEST(PictureColour, AssignmentTakesTheLeastTotalCost) {
    // Greedy would give slot 0 picture 0 and leave slot 1 the costly picture 2.
    const std::vector<std::vector<double>> cost = {{1, 2, 9}, {1, 9, 9}};
    EXPECT_EQ(bestAssignment(cost), (std::vector<int>{1, 0}));
    EXPECT_TRUE(bestAssignment({{1}, {2}}).empty());  // fewer pictures than slots
}

TEST(OrchardColours, EachFruitMatchesItsPairBetterThanAnySwap) {
    std::vector<Lab> fruits;
    for (int k = 1; k <= kPaletteSize; ++k) {
        const std::string path =
            std::string(DOTWEAVE_GENERATED_ASSET_DIR) + "/Orchard/" + std::to_string(k) + ".png";
        Pixmap picture;
        ASSERT_TRUE(readPixmap(path, picture)) << path << " does not read";
        fruits.push_back(mainColour(picture));
    }
    auto cost = [&](int pair, int fruit) {
        const double d = colourDifference(labOf(kPalette[pair]), fruits[fruit]);
        return d * d;
    };
    for (int i = 0; i < kPaletteSize; ++i) {
        for (int j = i + 1; j < kPaletteSize; ++j) {
            EXPECT_LE(cost(i, i) + cost(j, j), cost(i, j) + cost(j, i))
                << "Orchard/" << i + 1 << ".png and " << j + 1
                << ".png would match their pairs better swapped";
        }
    }
}
