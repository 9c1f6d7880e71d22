// Picture files and glyphs through SDL_image and SDL_ttf (this build tool's only SDL code).
#pragma once

#include <cstdint>
#include <string>

#include "pixmap.h"

// Empty pixmap (and a message on stderr) when the file cannot be read.
Pixmap loadPicture(const std::string& path);
bool savePng(const Pixmap& picture, const std::string& path);
bool saveJpeg(const Pixmap& picture, const std::string& path, int quality);

// One glyph of a (colour) font at its pixel size; empty when the font lacks the glyph.
class GlyphFont {
public:
    GlyphFont(const std::string& path, int pixelSize);
    ~GlyphFont();
    GlyphFont(const GlyphFont&) = delete;
    GlyphFont& operator=(const GlyphFont&) = delete;

    bool isOpen() const { return font_ != nullptr; }
    Pixmap render(uint32_t codepoint) const;

private:
    struct _TTF_Font* font_ = nullptr;
    bool initialised_ = false;
};
