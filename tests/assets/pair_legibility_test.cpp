// Every pair can be told from every other, and every pipe from its ground: measured on the
// shipped pictures and the palette, in every theme.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/theme.h"
#include "level/palette.h"
#include "picture_colour.h"
#include "sdl_pictures.h"

namespace {

constexpr int kThemes[] = {0, 1, 2};
// A pipe's square, laid under it once the finger lifts, is its colour at this alpha.
constexpr int kSquareAlpha = 80;
// Below this share of their joint silhouette differing, two pictures are one drawing.
constexpr double kSameShape = 0.12;

std::string assetPath(const std::string& name) {
    return std::string(DOTWEAVE_GENERATED_ASSET_DIR) + "/" + name;
}

engine::Rgb paletteColour(int entry) {
    const int rgb = kPalette[entry];
    return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
            static_cast<uint8_t>(rgb)};
}

double linear(uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint8_t encoded(double value) {
    value = std::clamp(value, 0.0, 1.0);
    const double c = value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(c * 255));
}

double luminance(engine::Rgb c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

engine::Rgb over(engine::Rgb top, int alpha, engine::Rgb ground) {
    auto mix = [alpha](uint8_t t, uint8_t g) {
        return static_cast<uint8_t>((t * alpha + g * (255 - alpha) + 127) / 255);
    };
    return {mix(top.r, ground.r), mix(top.g, ground.g), mix(top.b, ground.b)};
}

// The board's corner pixels in the 768 x 1366 background: the window-wide board at the play
// screen's scale of 0.99, centred. Taller windows show a smaller middle part of the picture.
struct BoardArea {
    int left, top, right, bottom;
};
constexpr BoardArea kBoardArea{4, 303, 764, 1063};

// Every colour that lies under the pipes of a theme where nothing else does: the backdrop, or
// the background through it (each colour once); empty when the picture is missing.
std::vector<engine::Rgb> groundColours(int theme) {
    const engine::Rgba backdrop = boardBackdrop(theme);
    if (backdrop.a == 255) {
        return {backdrop.rgb()};
    }
    const Pixmap background = loadPicture(assetPath(themeBackground(theme)));
    if (background.width < kBoardArea.right || background.height < kBoardArea.bottom) {
        return {};
    }
    std::vector<bool> seen(1 << 24);
    std::vector<engine::Rgb> colours;
    for (int y = kBoardArea.top; y < kBoardArea.bottom; ++y) {
        for (int x = kBoardArea.left; x < kBoardArea.right; ++x) {
            const uint8_t* p = background.at(x, y);
            const engine::Rgb ground = over(backdrop.rgb(), backdrop.a, {p[0], p[1], p[2]});
            const size_t key = (ground.r << 16) | (ground.g << 8) | ground.b;
            if (!seen[key]) {
                seen[key] = true;
                colours.push_back(ground);
            }
        }
    }
    return colours;
}

// The least contrast of `colour` against any of the grounds.
double worstContrast(engine::Rgb colour, const std::vector<engine::Rgb>& grounds) {
    double worst = 1e9;
    for (engine::Rgb ground : grounds) {
        worst = std::min(worst, contrast(luminance(colour), luminance(ground)));
    }
    return worst;
}

// How well pair `entry`'s pipe stands out in a theme: by its fill or by its edge, whichever is
// better, on the bare ground (while drawn) and on its own square (once laid), the worse of both.
double pipeContrast(int theme, int entry, const std::vector<engine::Rgb>& grounds) {
    const engine::Rgb fill = paletteColour(entry);
    const engine::Rgb edge = pipeEdgeColour(theme, fill);
    std::vector<engine::Rgb> squared;
    for (engine::Rgb ground : grounds) {
        squared.push_back(over(fill, kSquareAlpha, ground));
    }
    const double bare = std::max(worstContrast(fill, grounds), worstContrast(edge, grounds));
    const double laid = std::max(worstContrast(fill, squared), worstContrast(edge, squared));
    return std::min(bare, laid);
}

// A silhouette: the covered pixels of a picture.
using Silhouette = std::vector<bool>;

Silhouette silhouetteOf(const Pixmap& picture) {
    Silhouette covered(static_cast<size_t>(picture.width) * picture.height);
    for (size_t p = 0; p < covered.size(); ++p) {
        covered[p] = picture.rgba[p * 4 + 3] >= 128;
    }
    return covered;
}

// Share of the two silhouettes together that only one of them covers: 0 for one drawing in two
// colours.
double shapeDifference(const Silhouette& a, const Silhouette& b) {
    size_t either = 0, one = 0;
    for (size_t p = 0; p < a.size() && p < b.size(); ++p) {
        either += a[p] || b[p] ? 1 : 0;
        one += a[p] != b[p] ? 1 : 0;
    }
    return either == 0 ? 0 : static_cast<double>(one) / either;
}

std::vector<Silhouette> themeSilhouettes(int theme) {
    std::vector<Silhouette> shapes;
    for (int k = 1; k <= kPaletteSize; ++k) {
        const Pixmap picture = loadPicture(
            assetPath(std::string(themeFolder(theme)) + "/" + std::to_string(k) + ".png"));
        shapes.push_back(silhouetteOf(picture));
    }
    return shapes;
}

// Colour-vision deficiencies at full severity (Machado, Oliveira and Fernandes 2009), on
// linear RGB.
using Matrix = std::array<std::array<double, 3>, 3>;
struct Deficiency {
    const char* name;
    Matrix matrix;
};
const Deficiency kDeficiencies[] = {
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868},
       {0.114503, 0.786281, 0.099216},
       {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968},
       {0.280085, 0.672501, 0.047413},
       {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779},
       {-0.078411, 0.930809, 0.147602},
       {0.004733, 0.691367, 0.303900}}}},
};

engine::Rgb seenWith(const Matrix& m, engine::Rgb c) {
    const double in[3] = {linear(c.r), linear(c.g), linear(c.b)};
    uint8_t out[3];
    for (int row = 0; row < 3; ++row) {
        out[row] = encoded(m[row][0] * in[0] + m[row][1] * in[1] + m[row][2] * in[2]);
    }
    return {out[0], out[1], out[2]};
}

double colourDistance(engine::Rgb a, engine::Rgb b) {
    return colourDifference(labFromRgb(a.r, a.g, a.b), labFromRgb(b.r, b.g, b.b));
}

}  // namespace

TEST(PairLegibility, FourteenShapesInEveryTheme) {
    for (int theme : kThemes) {
        const std::vector<Silhouette> shapes = themeSilhouettes(theme);
        double closest = 1;
        for (int i = 0; i < kPaletteSize; ++i) {
            ASSERT_FALSE(shapes[i].empty()) << themeFolder(theme) << "/" << i + 1 << ".png";
            for (int j = i + 1; j < kPaletteSize; ++j) {
                const double d = shapeDifference(shapes[i], shapes[j]);
                closest = std::min(closest, d);
                EXPECT_GE(d, kSameShape) << themeFolder(theme) << "/" << i + 1 << ".png and "
                                         << j + 1 << ".png are one drawing";
            }
        }
        std::printf("%s: closest two silhouettes differ by %.2f\n", themeFolder(theme), closest);
    }
}

TEST(PairLegibility, OneDrawingTwiceIsCaught) {
    const Silhouette apple = themeSilhouettes(0)[0];
    EXPECT_EQ(shapeDifference(apple, apple), 0);
    EXPECT_GT(shapeDifference(apple, Silhouette(apple.size())), kSameShape);
}

TEST(PairLegibility, EveryPipeStandsOutFromItsGround) {
    for (int theme : kThemes) {
        const std::vector<engine::Rgb> grounds = groundColours(theme);
        ASSERT_FALSE(grounds.empty()) << themeBackground(theme) << " does not cover the board";
        std::string figures;
        double worst = 1e9;
        for (int entry = 0; entry < kPaletteSize; ++entry) {
            const double c = pipeContrast(theme, entry, grounds);
            worst = std::min(worst, c);
            EXPECT_GE(c, 3.0) << themeFolder(theme) << ": pair " << entry + 1 << " at " << c;
            char figure[16];
            std::snprintf(figure, sizeof figure, " %.2f", c);
            figures += figure;
        }
        std::printf("%s: pipe contrasts%s (least %.2f)\n", themeFolder(theme), figures.c_str(),
                    worst);
    }
}

TEST(PairLegibility, PairsDifferUnderColourVisionDeficiencies) {
    std::vector<std::vector<Silhouette>> shapes;
    for (int theme : kThemes) {
        shapes.push_back(themeSilhouettes(theme));
    }
    for (const Deficiency& deficiency : kDeficiencies) {
        std::vector<engine::Rgb> seen;
        for (int entry = 0; entry < kPaletteSize; ++entry) {
            seen.push_back(seenWith(deficiency.matrix, paletteColour(entry)));
        }
        std::string close;
        for (int i = 0; i < kPaletteSize; ++i) {
            for (int j = i + 1; j < kPaletteSize; ++j) {
                const double d = colourDistance(seen[i], seen[j]);
                if (d >= 10) {
                    continue;
                }
                char figure[32];
                std::snprintf(figure, sizeof figure, " %d/%d %.1f", i + 1, j + 1, d);
                close += figure;
                for (int theme : kThemes) {
                    EXPECT_GE(shapeDifference(shapes[theme][i], shapes[theme][j]), kSameShape)
                        << deficiency.name << ": pairs " << i + 1 << " and " << j + 1 << " (" << d
                        << " apart) share a shape in " << themeFolder(theme);
                }
            }
        }
        std::printf("%s: pairs closer than 10:%s\n", deficiency.name, close.c_str());
    }
}
