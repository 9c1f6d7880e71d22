/*
 * Moves pictures between SDL surfaces and Pixmap: files are read and written through SDL_image,
 * glyphs drawn through SDL_ttf. Whatever is loaded or rendered passes through fromSurface, which
 * copies it into tightly packed RGBA, so no SDL object outlives the call. Saving goes the other
 * way without a copy. Failures are printed to stderr and come back as an empty pixmap or false.
 */
#include "sdl_pictures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>

namespace {

// Leaves the surface it is given to the caller and frees only its own converted copy.
Pixmap fromSurface(SDL_Surface* surface) {
    Pixmap picture;
    // RGBA32 means the bytes R, G, B, A in memory order on any machine, which is the layout Pixmap
    // uses.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba == nullptr) {
        std::fprintf(stderr, "assetbuild: %s\n", SDL_GetError());
        return picture;
    }
    picture = Pixmap(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Copied row by row because SDL may pad rows: pitch can be more than width * 4.
        std::memcpy(picture.at(0, y), static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return picture;
}

// A surface that borrows the pixmap's pixels; the caller frees the surface only.
SDL_Surface* asSurface(const Pixmap& picture) {
    // The cast is needed because SDL takes a non-const pointer. The pixmap must stay alive and
    // keep its size until the surface is freed.
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.rgba.data()),
                                              picture.width, picture.height, 32, picture.width * 4,
                                              SDL_PIXELFORMAT_RGBA32);
}

}  // namespace

Pixmap loadPicture(const std::string& path) {
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (surface == nullptr) {
        std::fprintf(stderr, "assetbuild: cannot read %s: %s\n", path.c_str(), IMG_GetError());
        return {};
    }
    Pixmap picture = fromSurface(surface);
    SDL_FreeSurface(surface);
    return picture;
}

bool savePng(const Pixmap& picture, const std::string& path) {
    SDL_Surface* surface = asSurface(picture);
    // The null test comes first so that the writer never gets a missing surface. SDL_FreeSurface
    // below accepts null.
    const bool saved = surface != nullptr && IMG_SavePNG(surface, path.c_str()) == 0;
    if (!saved) {
        std::fprintf(stderr, "assetbuild: cannot write %s: %s\n", path.c_str(), IMG_GetError());
    }
    SDL_FreeSurface(surface);
    return saved;
}

// JPEG has no alpha channel, so transparency is not kept in the file.
bool saveJpeg(const Pixmap& picture, const std::string& path, int quality) {
    SDL_Surface* surface = asSurface(picture);
    const bool saved = surface != nullptr && IMG_SaveJPG(surface, path.c_str(), quality) == 0;
    if (!saved) {
        std::fprintf(stderr, "assetbuild: cannot write %s: %s\n", path.c_str(), IMG_GetError());
    }
    SDL_FreeSurface(surface);
    return saved;
}

// A failure does not throw: font_ stays null, isOpen() says false and render() gives empty
// pixmaps.
GlyphFont::GlyphFont(const std::string& path, int pixelSize) {
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "assetbuild: %s\n", TTF_GetError());
        return;
    }
    // Set before the font is opened, so the destructor undoes TTF_Init even when opening fails.
    initialised_ = true;
    font_ = TTF_OpenFont(path.c_str(), pixelSize);
    if (font_ == nullptr) {
        std::fprintf(stderr, "assetbuild: cannot open %s: %s\n", path.c_str(), TTF_GetError());
    }
}

GlyphFont::~GlyphFont() {
    // The font has to be closed while SDL_ttf is still running, hence before TTF_Quit.
    if (font_ != nullptr) {
        TTF_CloseFont(font_);
    }
    if (initialised_) {
        TTF_Quit();
    }
}

Pixmap GlyphFont::render(uint32_t codepoint) const {
    // A missing glyph is an ordinary answer and prints nothing, unlike a failed rendering below.
    if (font_ == nullptr || TTF_GlyphIsProvided32(font_, codepoint) == 0) {
        return {};
    }
    // Colour glyphs keep their own colours; white only affects monochrome ones.
    SDL_Surface* surface =
        TTF_RenderGlyph32_Blended(font_, codepoint, SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) {
        std::fprintf(stderr, "assetbuild: glyph U+%04X: %s\n", codepoint, TTF_GetError());
        return {};
    }
    Pixmap picture = fromSurface(surface);
    SDL_FreeSurface(surface);
    return picture;
}
