// Renderer: batched textured and solid triangles through SDL_Renderer (engine-private).
#pragma once

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch_queue.h"
#include "engine/frame_fit.h"
#include "engine/types.h"
#include "outline.h"

namespace engine {

// A picture uploaded to the renderer on first use (and again after the renderer is recreated).
// A picture that can be made again (read from its file, a text drawn again) lets its pixels go
// once they are uploaded: the renderer's copy is the one in use, and a second would double the
// memory. Pixels are held with premultiplied alpha, so filtering never darkens an edge.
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
    // which spares the rasteriser reading back every pixel it covers. Its pixels are held
    // with alpha all the same (255), so what it is drawn into gets that alpha.
    bool opaque = false;
    // The texels of the whole-size picture that are not fully transparent: quads are trimmed
    // to them, so no pixel is shaded for a transparent margin. Known without the pixels. One
    // rectangle for each part that transparent rows set apart: a sprite showing one picture of
    // a sheet stacked that way is trimmed to its own.
    std::vector<SDL_Rect> content;
    SDL_Surface* surface = nullptr;  // the pixels while they are held (see pixels())
    // Reads the pixels again (of a picture from a file); empty for pixels that cannot be.
    std::function<SDL_Surface*()> reload;
    // The pixels: those held, or else read again (the smaller copies made again if they were).
    SDL_Surface* pixels();
    // Lets the pixels go when they can be read again.
    void releasePixels();
    SDL_Texture* uploaded = nullptr;
    unsigned generation = 0;  // the renderer `uploaded` belongs to
    // A picture only ever drawn at half its pixels or smaller (made for dense screens, shown on
    // one that is not) goes to the renderer at half its pixels: a quarter of the memory, and
    // the same look. Drawn larger once, it is read again whole and stays so.
    bool uploadedAtHalf = false;
    bool wantsWhole = false;
    // Lets the renderer's copy go (a new one is made when it is drawn next).
    void releaseUpload();
    // The picture, then the same at half its pixels, a quarter ... side by side in one texture,
    // made when it is first drawn that small: linear filtering alone would skip pixels and make
    // edges stair-stepped, and in one texture sprites of it at any size still share a batch.
    // Empty until made: the picture alone, (0, 0, width, height).
    std::vector<SDL_Rect> levels;
    SDL_Rect level(size_t index) const {
        return levels.empty() ? SDL_Rect{0, 0, width, height}
                              : levels[std::min(index, levels.size() - 1)];
    }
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
    // Pieces of one picture under one transform and tint, as one shape (a frame round a part
    // left undrawn): each piece's `local` rectangle shows its `source`, as drawTexture's do.
    struct TexturePiece {
        Rect local;
        Rect source;
    };
    static constexpr size_t kMostPieces = 4;
    void drawTexturePieces(Texture& texture, const Affine& transform, const TexturePiece* pieces,
                           size_t count, bool flipX, bool flipY, Rgba tint);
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
    // Pixels covered by the triangles sent since beginFrame (the clear not counted), in
    // windows: 1.0 is every pixel of the output once. Exact, so it does not drift with load.
    // Counted only while counting is on: the count costs a share of each frame (a third of the
    // game's work in the browser), and only tests and benchmarks read it.
    double windowsShaded() const;
    void setCountingPixels(bool on) { countingPixels_ = on; }

    // What is drawn between beginHeldPicture and endHeldPicture (the screen beneath an
    // overlay) is kept as a picture of the output and drawn from it for as long as the same
    // drawing is asked for again. endHeldPicture returns false when the drawing could not be
    // held, and must then be drawn again as usual.
    void beginHeldPicture();
    bool endHeldPicture();
    // Between the two: a drawing being held holds no other within it.
    bool isHoldingPicture() const { return recording_; }
    // Colours drawn from now on are darkened as under a black layer of this alpha (0: as they
    // are): an overlay's dimmer costs no pixels of its own.
    void setDimming(uint8_t alpha) { keep_ = 255 - alpha; }
    // Frames drawn from the held picture, for tests.
    unsigned heldPictureReuses() const { return heldReuses_; }

    // Counts pictures whose renderer copy was made or let go (a held drawing naming them is
    // stale then).
    static void noteTextureChanged();
    // A texture of the live renderer is about to go: what is queued with it is sent first.
    static void releasingTexture(SDL_Texture* texture);

private:
    // One geometry call's worth of a held drawing.
    struct Batch {
        BatchKey key;
        bool clipped = false;
        SDL_Rect clip{0, 0, 0, 0};
        size_t firstVertex = 0;
        size_t vertexCount = 0;
        size_t firstIndex = 0;
        size_t indexCount = 0;
        bool operator==(const Batch& other) const;
    };
    struct Drawing {
        std::vector<Batch> batches;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        unsigned textureChanges = 0;
        int outputWidth = 0;
        int outputHeight = 0;
        FrameFit fit;
        void clear();
        bool sameAs(const Drawing& other) const;
    };
    // Sends triangles (in render units), counting the pixels they cover inside `clip`; a key's
    // `nearest` samples the texture without filtering (texels falling on pixels one for one).
    void send(const BatchKey& key, const SDL_Rect* clip, const SDL_Vertex* vertices,
              size_t vertexCount, const int* indices, size_t indexCount);
    void replay(const Drawing& drawing);
    // Into a picture of `bounds` (output pixels) of the output.
    void replayShifted(const Drawing& drawing, const SDL_Rect& bounds);
    // The output pixels the drawing's triangles cover, overlaps counted each time.
    double coverageOf(const Drawing& drawing) const;
    // Draws `texture`, the picture of `bounds` (output pixels), there, pixel for pixel.
    void drawOverOutput(SDL_Texture* texture, const SDL_Rect& bounds,
                        SDL_BlendMode blend = SDL_BLENDMODE_BLEND);
    // An opaque picture drawn large and scaled, as an axis-aligned quad of `corners` (output
    // pixels, as drawTexture's) sampling `uv`: drawn from a copy scaled once to the output's
    // pixels (the same pixels, filtered once rather than every frame). False when it cannot be.
    bool drawScaledCopy(SDL_Texture* texture, const SDL_FPoint (&corners)[4],
                        const SDL_FPoint (&uv)[4]);
    void releaseUnusedScaledCopies();
    // Sets how `texture` is sampled, sending first what was queued under the other way.
    void setScaleMode(SDL_Texture* texture, SDL_ScaleMode mode);
    void releaseHeldPictures(size_t from);
    // The output pixels the drawing covers.
    SDL_Rect boundsOf(const Drawing& drawing) const;
    void waitForOlderFrames();
    // A colour as it goes out: premultiplied, dimmed.
    SDL_Color outgoing(Rgba colour) const;

    explicit Renderer(SDL_Renderer* renderer);
    // `atHalf`: at half its pixels where it can be (see Texture::uploadedAtHalf).
    SDL_Texture* upload(Texture& texture, bool atHalf);
    // Starts a shape drawn with `texture` (nullptr: plain colour): its vertices and indices go
    // into the batch returned.
    BatchQueue::Batch& use(SDL_Texture* texture, SDL_BlendMode blend = SDL_BLENDMODE_BLEND,
                           bool nearest = false);
    SDL_FPoint toOutput(Vec2 designPoint) const;
    // A polygon's points under `transform`, less those that would not show (valid until the
    // next call).
    const std::vector<Vec2>& outline(const Affine& transform, const Vec2* points, int count);
    void applyClip();
    // The copy of `texture` to sample (0: the whole-size picture) for a quad (its corners in
    // design units: those of the node's lower-left, lower-right, upper-right, upper-left)
    // showing `texels` of the whole-size picture: a smaller one when the quad is much smaller.
    // ratios: pixelsPerTexel of the quad.
    size_t levelFor(Texture& texture, Vec2 ratios);
    // Output pixels per texel of the whole-size picture along the quad's two sides.
    Vec2 pixelsPerTexel(const Vec2 (&corners)[4], Rect texels) const;

    SDL_Renderer* renderer_ = nullptr;

    bool waitForEachFrame_ = false;
    unsigned generation_ = 0;
    FrameFit fit_;
    // Design units to SDL's render units: SDL's own scale does the work when the frame fills
    // the output (as on a phone's shape, pixel for pixel as ever); with bands it is done here.
    Vec2 unitScale_{1, 1};
    Vec2 unitOffset_;
    bool bandPass_ = false;
    BatchQueue queue_;
    OutlineCache outlines_;
    std::vector<SDL_Rect> clips_;  // in render units, y down
    unsigned geometryCalls_ = 0;
    double pixelsShaded_ = 0;
    bool countingPixels_ = false;
    unsigned keep_ = 255;  // of each colour channel, under the dimming
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    Vec2 renderScale_{1, 1};  // output pixels per render unit

    bool recording_ = false;
    Drawing recorded_;  // the drawing being held, this frame
    // One for each held drawing of a frame, in the order they are drawn (an overlay on an
    // overlay holds two).
    struct Held {
        Drawing previous;  // last frame's, to see whether it stays the same
        Drawing shown;     // what the picture shows
        SDL_Texture* picture = nullptr;
        SDL_Rect bounds{0, 0, 0, 0};  // of what it shows, in output pixels
    };
    std::vector<Held> held_;
    // Large opaque pictures scaled once to the output (backgrounds on a window not of their
    // size), kept while each frame draws them the same.
    struct ScaledCopy {
        SDL_Texture* source = nullptr;
        unsigned textureChanges = 0;
        SDL_FPoint corners[4];
        SDL_FPoint uv[4];
        SDL_Texture* picture = nullptr;
        SDL_Rect bounds{0, 0, 0, 0};
        bool covered = false;  // every pixel of the bounds is the picture's: no blending
        bool used = false;     // this frame
    };
    std::vector<ScaledCopy> scaledCopies_;
    size_t heldThisFrame_ = 0;
    unsigned heldReuses_ = 0;

    // Headless frames in flight: a software rasteriser left unchecked queues frames without end.
    std::deque<void*> frameFences_;
    bool fencesMissing_ = false;
#if !defined(__EMSCRIPTEN__)
    void* fenceFunctions_[3] = {nullptr, nullptr, nullptr};  // glFenceSync, wait, delete
#endif
};

}  // namespace engine
