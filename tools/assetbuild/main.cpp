// assetbuild: the picture steps of the asset build that rsvg-convert cannot do.
//   assetbuild emoji FONT PIXEL_SIZE BOX PIXELS OUT_DIR CODEPOINT...
//       renders each code point (hexadecimal) of a colour font, trims it, scales it to fit a
//       PIXELS x PIXELS picture drawn BOX x BOX design units large and writes OUT_DIR/1.png,
//       2.png, ... in argument order.
//   assetbuild jpeg IN.png OUT.jpg QUALITY
//       re-encodes a picture as JPEG (the backgrounds have no transparency).
//   assetbuild bleed IN.png OUT.png
//       colours the transparent border of a picture drawn to be tinted (bleedColour).
//   assetbuild emoji-match FONT PIXEL_SIZE BOX COLOURS CODEPOINT...
//       renders the code points as `emoji` does, measures the main colour of each, and prints
//       the pictures that match the comma-separated colours (RRGGBB,...) best, each used once.
//   assetbuild tag FILE.png WxH
//       writes into a PNG the size it is drawn at, in design units (a denser picture).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "design_size_tag.h"
#include "picture_colour.h"
#include "pixmap.h"
#include "sdl_pictures.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: assetbuild emoji FONT PIXEL_SIZE BOX PIXELS OUT_DIR CODEPOINT...\n"
                 "       assetbuild jpeg IN.png OUT.jpg QUALITY\n"
                 "       assetbuild bleed IN.png OUT.png\n"
                 "       assetbuild emoji-match FONT PIXEL_SIZE BOX COLOURS CODEPOINT...\n"
                 "       assetbuild tag FILE.png WxH\n");
    return 2;
}

// The glyph, trimmed to its visible pixels, centred in a square and scaled to fill it
// but for a small margin, so every picture of a theme looks the same size.
Pixmap fitGlyph(const Pixmap& glyph, int box) {
    const int margin = box / 32;
    const int inner = box - 2 * margin;
    const PixelBox bounds = opaqueBounds(glyph);
    Pixmap canvas(box, box);
    const double scale =
        static_cast<double>(inner) / (bounds.width > bounds.height ? bounds.width : bounds.height);
    const int w = static_cast<int>(bounds.width * scale + 0.5);
    const int h = static_cast<int>(bounds.height * scale + 0.5);
    drawScaled(glyph, bounds, canvas, {(box - w) / 2, (box - h) / 2, w, h});
    return canvas;
}

uint32_t hexNumber(const std::string& text) {
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

// The picture of a code point as the theme ships it; empty (and a message) when the font has
// none.
Pixmap emojiPicture(const GlyphFont& font, uint32_t codepoint, int box) {
    const Pixmap glyph = font.render(codepoint);
    if (opaqueBounds(glyph).empty()) {
        std::fprintf(stderr, "assetbuild: the font has no picture for U+%04X\n", codepoint);
        return {};
    }
    return fitGlyph(glyph, box);
}

int renderEmoji(const std::vector<std::string>& args) {
    if (args.size() < 6) {
        return usage();
    }
    const GlyphFont font(args[0], std::atoi(args[1].c_str()));
    const std::string designBox = args[2];
    const int box = std::atoi(args[3].c_str());
    const std::string outDir = args[4];
    if (!font.isOpen() || box <= 0) {
        return 1;
    }
    for (size_t i = 5; i < args.size(); ++i) {
        const Pixmap picture = emojiPicture(font, hexNumber(args[i]), box);
        const std::string out = outDir + "/" + std::to_string(i - 4) + ".png";
        if (picture.width == 0 || !savePng(picture, out) ||
            (std::to_string(box) != designBox &&
             !tagDesignSize(out, designBox + "x" + designBox))) {
            return 1;
        }
    }
    return 0;
}

int bleedPicture(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return usage();
    }
    Pixmap picture = loadPicture(args[0]);
    if (picture.width == 0) {
        return 1;
    }
    // A few pixels: the widest a picture is ever shrunk, its filter reaches no farther.
    bleedColour(picture, 4);
    return savePng(picture, args[1]) ? 0 : 1;
}

Lab labFromHex(uint32_t rgb) {
    return labFromRgb(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                      static_cast<uint8_t>(rgb));
}

int matchEmoji(const std::vector<std::string>& args) {
    if (args.size() < 5) {
        return usage();
    }
    const GlyphFont font(args[0], std::atoi(args[1].c_str()));
    const int box = std::atoi(args[2].c_str());
    if (!font.isOpen() || box <= 0) {
        return 1;
    }
    std::vector<uint32_t> colours;
    for (size_t start = 0; start < args[3].size();) {
        const size_t comma = std::min(args[3].find(',', start), args[3].size());
        colours.push_back(hexNumber(args[3].substr(start, comma - start)));
        start = comma + 1;
    }
    std::vector<uint32_t> codepoints;
    std::vector<Lab> mains;
    for (size_t i = 4; i < args.size(); ++i) {
        codepoints.push_back(hexNumber(args[i]));
        const Pixmap picture = emojiPicture(font, codepoints.back(), box);
        if (picture.width == 0) {
            return 1;
        }
        mains.push_back(mainColour(picture));
        std::printf("U+%04X main colour %06X\n", codepoints.back(), rgbFromLab(mains.back()));
    }
    // Squared, so that one glaring mismatch costs more than several slight ones.
    std::vector<std::vector<double>> difference(colours.size());
    std::vector<std::vector<double>> cost(colours.size());
    for (size_t slot = 0; slot < colours.size(); ++slot) {
        for (const Lab& main : mains) {
            difference[slot].push_back(colourDifference(labFromHex(colours[slot]), main));
            cost[slot].push_back(difference[slot].back() * difference[slot].back());
        }
    }
    const std::vector<int> chosen = bestAssignment(cost);
    if (chosen.empty()) {
        std::fprintf(stderr, "assetbuild: 1 to 20 colours and at least as many code points\n");
        return 2;
    }
    for (size_t slot = 0; slot < colours.size(); ++slot) {
        const int p = chosen[slot];
        std::printf("%2zu  %06X  U+%04X  main colour %06X  difference %.1f\n", slot + 1,
                    colours[slot], codepoints[p], rgbFromLab(mains[p]), difference[slot][p]);
    }
    return 0;
}

int convertJpeg(const std::vector<std::string>& args) {
    if (args.size() != 3) {
        return usage();
    }
    const Pixmap picture = loadPicture(args[0]);
    if (picture.width == 0) {
        return 1;
    }
    return saveJpeg(picture, args[1], std::atoi(args[2].c_str())) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "emoji") {
        return renderEmoji(args);
    }
    if (command == "jpeg") {
        return convertJpeg(args);
    }
    if (command == "bleed") {
        return bleedPicture(args);
    }
    if (command == "emoji-match") {
        return matchEmoji(args);
    }
    if (command == "tag" && args.size() == 2) {
        return tagDesignSize(args[0], args[1]) ? 0 : 1;
    }
    return usage();
}
