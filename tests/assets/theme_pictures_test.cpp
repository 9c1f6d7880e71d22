// The pictures of a theme tell the pairs apart: within one folder no two are alike.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "asset_manifest.h"

namespace {

// Holds rows of four bytes per pixel in RGBA order with no padding, so pixel p has its alpha at
// rgba[p * 4 + 3]. Both share functions below index by that layout.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<png_byte> rgba;
};

// Reads in two stages: the begin call fills in width and height from the header, the finish call
// decodes the pixels. Failure at either stage gives nullopt.
std::optional<Picture> readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return std::nullopt;
    }
    // Has to be set before PNG_IMAGE_SIZE, which works out the byte count from it: four bytes per
    // pixel here, whatever format the file is stored in.
    image.format = PNG_FORMAT_RGBA;
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

// Share of the pixels that look clearly different (colour weighted by coverage).
double differingShare(const Picture& a, const Picture& b) {
    size_t differing = 0;
    // The count comes from a alone, so b must hold at least as many pixels.
    const size_t pixels = a.rgba.size() / 4;
    for (size_t p = 0; p < pixels; ++p) {
        int largest = 0;
        for (int c = 0; c < 4; ++c) {
            const int alphaA = a.rgba[p * 4 + 3], alphaB = b.rgba[p * 4 + 3];
            // Weighting by alpha keeps colour stored under transparent pixels from counting. A red
            // of 200 at alpha 128 becomes 200 * 128 / 255 = 100, and at alpha 0 it becomes 0.
            const int va = c == 3 ? alphaA : a.rgba[p * 4 + c] * alphaA / 255;
            const int vb = c == 3 ? alphaB : b.rgba[p * 4 + c] * alphaB / 255;
            largest = std::max(largest, std::abs(va - vb));
        }
        // One channel is enough to make a pixel differ: a largest gap of 49 counts, 48 does not.
        differing += largest > 48 ? 1 : 0;
    }
    return static_cast<double>(differing) / pixels;
}

double coveredShare(const Picture& picture) {
    size_t covered = 0;
    // Starts on the first alpha byte and steps a whole pixel. An alpha of exactly 128 is not
    // covered.
    for (size_t p = 3; p < picture.rgba.size(); p += 4) {
        covered += picture.rgba[p] > 128 ? 1 : 0;
    }
    return static_cast<double>(covered) / (picture.rgba.size() / 4);
}

class ThemePictures : public testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(ThemePictures, FourteenPicturesAllDifferent) {
    const std::string folder = std::string(DOTWEAVE_GENERATED_ASSET_DIR) + "/" + GetParam();
    std::vector<std::string> errors;
    const auto manifest = AssetManifest::load(DOTWEAVE_SOURCE_DIR "/assets/manifest.txt", errors);
    ASSERT_TRUE(manifest.has_value());
    std::vector<Picture> pictures;
    for (int n = 1; n <= 14; ++n) {
        const std::string name = std::string(GetParam()) + "/" + std::to_string(n) + ".png";
        const std::string path = folder + "/" + std::to_string(n) + ".png";
        // The manifest knows a picture by folder and number, such as "Noel/3.png", and supplies
        // the size the generated file must have.
        const ManifestEntry* entry = manifest->find(name);
        ASSERT_NE(entry, nullptr) << name;
        std::optional<Picture> picture = readPng(path);
        ASSERT_TRUE(picture.has_value()) << path << " does not read";
        EXPECT_EQ(picture->width, entry->pixelWidth) << path;
        EXPECT_EQ(picture->height, entry->pixelHeight) << path;
        // A glyph the font lacks would come out blank or as a thin box.
        EXPECT_GT(coveredShare(*picture), 0.1) << path << " is nearly empty";
        pictures.push_back(std::move(*picture));
    }
    // The measure is symmetric for pictures of one size, so each pair is compared once: 14
    // pictures give 91 comparisons.
    for (size_t i = 0; i < pictures.size(); ++i) {
        for (size_t j = i + 1; j < pictures.size(); ++j) {
            EXPECT_GT(differingShare(pictures[i], pictures[j]), 0.1)
                << GetParam() << "/" << i + 1 << ".png and " << j + 1 << ".png look alike";
        }
    }
}

// Each folder runs as a test of its own, so pictures of different themes are never compared.
INSTANTIATE_TEST_SUITE_P(Themes, ThemePictures, testing::Values("Orchard", "Noel", "Halloween"));
