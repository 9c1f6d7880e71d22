// assetbuild: the picture steps of the asset build that rsvg-convert cannot do.
//   assetbuild emoji FONT PIXEL_SIZE BOX PIXELS OUT_DIR CODEPOINT...
//       renders each code point (hexadecimal) of a colour font, trims it, scales it to fit a
//       PIXELS x PIXELS picture drawn BOX x BOX design units large and writes OUT_DIR/1.png,
//       2.png, ... in argument order.
//   assetbuild jpeg IN.png OUT.jpg QUALITY
//       re-encodes a picture as JPEG (the backgrounds have no transparency).
//   assetbuild tag FILE.png WxH
//       writes into a PNG the size it is drawn at, in design units (a denser picture).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "design_size_tag.h"
#include "pixmap.h"
#include "sdl_pictures.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: assetbuild emoji FONT PIXEL_SIZE BOX PIXELS OUT_DIR CODEPOINT...\n"
                 "       assetbuild jpeg IN.png OUT.jpg QUALITY\n"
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
        const uint32_t codepoint =
            static_cast<uint32_t>(std::strtoul(args[i].c_str(), nullptr, 16));
        const Pixmap glyph = font.render(codepoint);
        if (opaqueBounds(glyph).empty()) {
            std::fprintf(stderr, "assetbuild: the font has no picture for U+%04X\n", codepoint);
            return 1;
        }
        const std::string out = outDir + "/" + std::to_string(i - 4) + ".png";
        if (!savePng(fitGlyph(glyph, box), out) ||
            (std::to_string(box) != designBox &&
             !tagDesignSize(out, designBox + "x" + designBox))) {
            return 1;
        }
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
    if (command == "tag" && args.size() == 2) {
        return tagDesignSize(args[0], args[1]) ? 0 : 1;
    }
    return usage();
}
