// Renderer: batched textured and solid triangles through SDL_Renderer (engine-private).
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame_fit.h"
#include "engine/types.h"

namespace engine {

// A picture uploaded to the renderer on first use (and again after the renderer is recreated).
// A picture read from a file lets its pixels go once they are uploaded and reads them again when
// it needs them: the renderer's copy is the one in use, and a second would double the memory.
struct Texture {
    Texture() = default;
    explicit Texture(SDL_Surface* surface);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();
    // Takes `surface` (owned from now on) in place of the pixels held so far: a picture that
    // arrived late fills the empty texture its sprites already show.
    void setSurface(SDL_Surface* surface);

    int width = 0;
    int height = 0;
    // The size it is drawn at, in design units: its pixel size unless the picture says otherwise
    // (a picture made sharper for dense screens).
    Size designSize;
    // No alpha channel and no colour key (a JPEG): drawn at full opacity it needs no blending,
    // which spares the rasteriser reading back every pixel it covers.
    bool opaque = false;
    SDL_Surface* surface = nullptr;  // the pixels while they are held (see pixels())
    // Reads the pixels again (of a picture from a file); empty for pixels that cannot be.
    std::function<SDL_Surface*()> reload;
    // The pixels: those held, or else read again (the smaller copies made again if they were).
    SDL_Surface* pixels();
    // Lets the pixels go when they can be read again.
    void releasePixels();
    SDL_Texture* uploaded = nullptr;
    unsigned generation = 0;  // the renderer `uploaded` belongs to
    // The picture, then the same at half its pixels, a quarter ... side by side in one texture,
    // made when it is first drawn that small: linear filtering alone would skip pixels and make
    // edges stair-stepped, and in one texture sprites of it at any size still share a batch.
    // Empty until made: the picture alone, (0, 0, width, height).
    std::vector<SDL_Rect> levels;
    SDL_Rect level(size_t index) const;
    size_t levelCount() const { return levels.empty() ? 1 : levels.size(); }
    // False when it is too small for smaller copies, or opaque (they sit on a transparent
    // ground); known without its pixels.
    bool canHaveLevels() const;
    // False when it cannot have smaller copies (see canHaveLevels, or no pixels).
    bool makeLevels();
};

// Draws in design coordinates (origin lower-left, y up) of the frame, which sits in the output
// as a FrameFit places it. Consecutive triangles of one texture go out in one geometry call.
class Renderer {
public:
    // nullptr when the window gives no renderer.
    static std::unique_ptr<Renderer> create(SDL_Window* window);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* sdl() const { return renderer_; }
    std::string backendName() const;

    // Clears to black and maps the frame as `fit` (made for the output's pixel size) places it.
    void beginFrame(const FrameFit& fit);
    const FrameFit& frameFit() const { return fit_; }
    // Output pixels per design unit.
    float pixelsPerUnit() const { return fit_.scaleY; }
    // The band pass draws only what fills the window beyond the frame (see Node::drawBands).
    void setBandPass(bool on) { bandPass_ = on; }
    bool isBandPass() const { return bandPass_; }
    // The node-space rectangle `local`, mapped by `transform`, showing the texture's rectangle
    // `source` in design units (origin top-left), multiplied by `tint`.
    void drawTexture(Texture& texture, const Affine& transform, Rect local, Rect source, bool flipX,
                     bool flipY, Rgba tint);
    void fillRect(const Affine& transform, Rect local, Rgba color);
    // Convex polygon as a fan; outline of `width` centred on the edges, mitred corners.
    void fillPolygon(const Affine& transform, const Vec2* vertices, int count, Rgba color);
    void strokePolygon(const Affine& transform, const Vec2* vertices, int count, float width,
                       Rgba color);
    // Clips drawing to the axis-aligned bounds of `local` under `transform` (nestable).
    void pushClip(const Affine& transform, Rect local);
    void popClip();
    // Sends the pending batch.
    void flush();
    void present();
    // Headless: each present waits until its frame is drawn.
    void setWaitForEachFrame(bool wait) { waitForEachFrame_ = wait; }
    // The output as pixels (RGBA32); caller frees. nullptr on failure (logged).
    SDL_Surface* readPixels();

    // Geometry calls sent since beginFrame (for tests and benchmarks).
    unsigned geometryCalls() const { return geometryCalls_; }

private:
    explicit Renderer(SDL_Renderer* renderer);
    SDL_Texture* upload(Texture& texture);
    void use(SDL_Texture* texture, SDL_BlendMode blend = SDL_BLENDMODE_BLEND);
    SDL_FPoint toOutput(Vec2 designPoint) const;
    void applyClip();
    // The texels of `texture` to sample for a quad (its corners in design units: those of the
    // node's lower-left, lower-right, upper-right, upper-left) showing `texels` of the
    // whole-size picture: those of a smaller copy when the quad is much smaller.
    Rect levelFor(Texture& texture, const Vec2 (&corners)[4], Rect texels);

    SDL_Renderer* renderer_ = nullptr;

    bool waitForEachFrame_ = false;
    unsigned generation_ = 0;
    FrameFit fit_;
    // Design units to SDL's render units: SDL's own scale does the work when the frame fills
    // the output (as on a phone's shape, pixel for pixel as ever); with bands it is done here.
    Vec2 unitScale_{1, 1};
    Vec2 unitOffset_;
    bool bandPass_ = false;
    SDL_Texture* batchTexture_ = nullptr;
    SDL_BlendMode batchBlend_ = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<SDL_Rect> clips_;  // in render units, y down
    unsigned geometryCalls_ = 0;
};

}  // namespace engine
