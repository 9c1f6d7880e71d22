#include "common/theme.h"

#include <algorithm>

#include "engine/settings.h"
#include "store/setting_keys.h"

namespace {
const char* const kThemeFolders[kThemeCount] = {"Orchard", "Noel", "Halloween"};
constexpr engine::Rgba kLightBackdrop(217, 218, 221, 255);
// The edge picture's old grey, 119 of 255: a pair colour times that is its dark edge.
constexpr int kDarkEdgeShare = 119;
// Share (of 255) of white mixed into a pair colour for its edge on a dark ground.
constexpr int kLightEdgeShare = 166;
// A pipe's square: the pair colour at this alpha.
constexpr int kSquareAlpha = 80;

int validTheme(int theme) {
    return theme >= 0 && theme < kThemeCount ? theme : 0;
}

uint8_t darker(uint8_t channel) {
    return static_cast<uint8_t>((channel * kDarkEdgeShare + 127) / 255);
}

uint8_t lighter(uint8_t channel) {
    return static_cast<uint8_t>(channel + ((255 - channel) * kLightEdgeShare + 127) / 255);
}
}  // namespace

int storedTheme() {
    return validTheme(engine::Settings::instance().getInt(setting::kStyle, setting::kStyleDefault));
}

const char* themeFolder(int theme) {
    return kThemeFolders[validTheme(theme)];
}

std::string themeBackground(int theme) {
    return "bg_" + std::to_string(validTheme(theme) + 1) + ".jpg";
}

engine::Rgba boardBackdrop(int theme) {
    engine::Rgba backdrop = kLightBackdrop;
    backdrop.a = validTheme(theme) == 0 ? 255 : 0;
    return backdrop;
}

engine::Rgb pipeEdgeColour(int theme, engine::Rgb pair) {
    if (validTheme(theme) == 0) {
        return {darker(pair.r), darker(pair.g), darker(pair.b)};
    }
    return {lighter(pair.r), lighter(pair.g), lighter(pair.b)};
}

engine::Rgba pipeSquareColour(int theme, engine::Rgb pair, bool seeThrough) {
    if (validTheme(theme) != 0 || seeThrough) {
        return {pair, kSquareAlpha};
    }
    // As blending would: the square premultiplied, over the panel.
    const auto over = [](uint8_t square, uint8_t panel) {
        const int mixed =
            (square * kSquareAlpha + 127) / 255 + (panel * (255 - kSquareAlpha) + 127) / 255;
        return static_cast<uint8_t>(std::min(mixed, 255));
    };
    return {over(pair.r, kLightBackdrop.r), over(pair.g, kLightBackdrop.g),
            over(pair.b, kLightBackdrop.b), 255};
}
