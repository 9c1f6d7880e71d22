// Renderer: batched textured and solid triangles through SDL_Renderer (engine-private).
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/types.h"

namespace engine {

// A picture kept in memory and uploaded to the renderer on first use (and again after the
// renderer is recreated).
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
    // No alpha channel and no colour key (a JPEG): drawn at full opacity it needs no blending,
    // which spares the rasteriser reading back every pixel it covers.
    bool opaque = false;
    SDL_Surface* surface = nullptr;
    SDL_Texture* uploaded = nullptr;
    unsigned generation = 0;  // the renderer `uploaded` belongs to
};

// Draws in design coordinates (origin lower-left, y up); the design frame is stretched to the
// whole output (exact fit). Consecutive triangles of one texture go out in one geometry call.
class Renderer {
public:
    // nullptr when the window gives no renderer.
    static std::unique_ptr<Renderer> create(SDL_Window* window);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* sdl() const { return renderer_; }
    std::string backendName() const;

    // Clears to black and maps the design frame to the current output size.
    void beginFrame(Size designSize);
    // The node-space rectangle `local`, mapped by `transform`, showing the texture's pixel
    // rectangle `source` (origin top-left), multiplied by `tint`.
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

    SDL_Renderer* renderer_ = nullptr;

    bool waitForEachFrame_ = false;
    unsigned generation_ = 0;
    Size design_{768, 1366};
    SDL_Texture* batchTexture_ = nullptr;
    SDL_BlendMode batchBlend_ = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<SDL_Rect> clips_;  // in design units, y down
    unsigned geometryCalls_ = 0;
};

}  // namespace engine
