/*
 * Turns pictures and polygons given in design units into batches of triangles for
 * SDL_RenderGeometry. A draw call transforms its corners, picks the texture and blend mode through
 * use(), and appends vertices and indices; flush() sends them when the texture, blend mode or clip
 * changes, and before pixels are read or the frame is presented. Textures are uploaded on first
 * draw and stamped with the generation of their renderer, so a pointer left from an older one is
 * recognised and dropped. A frame runs beginFrame, then draws with clips pushed and popped in
 * pairs, then present.
 */
#include "renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace engine {

namespace {

// Mesa unloads its drivers at exit, before the leak check runs; what they still hold then looks
// leaked from an "unknown module". Under the sanitizers every library stays loaded instead.
void keepGraphicsDriversLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // The main program is listed with an empty name; there is no library file to pin for
            // it.
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                // RTLD_NOLOAD finds only what is already loaded, so nothing new comes in;
                // RTLD_NODELETE then marks that library as one that stays until the process ends.
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            // A non-zero result would end the walk at this library.
            return 0;
        },
        nullptr);
#endif
}

// The generation of the renderer alive now (0: none). Textures uploaded to an older one are
// stale: SDL freed them with their renderer.
unsigned liveGeneration = 0;
// Counts up and is not wound back when a renderer goes, so a later renderer cannot be mistaken for
// the one a texture was stamped with. The first gets 1, which leaves 0 free to mean none.
unsigned lastGeneration = 0;

SDL_Color toSdl(Rgba c) {
    return {c.r, c.g, c.b, c.a};
}

// Smaller copies stop at this many pixels a side; they lie this far apart.
constexpr int kSmallestLevel = 4;
constexpr int kLevelGap = 2;

// Each pixel the average of a 2 x 2 block (the last row or column of an odd size alone), colour
// weighted by alpha so that transparent pixels lend no colour to the edges.
SDL_Surface* halveSurface(SDL_Surface* source) {
    // Fixes the layout at four bytes a pixel, alpha last, which the index arithmetic below relies
    // on. The result is a new surface to free here; `source` stays the caller's.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba == nullptr) {
        return nullptr;
    }
    // Rounds up so an odd last column gets a pixel of its own: 5 wide gives 3, the third made from
    // column 4 alone.
    const int w = (rgba->w + 1) / 2;
    const int h = (rgba->h + 1) / 2;
    SDL_Surface* half = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (half == nullptr) {
        SDL_FreeSurface(rgba);
        return nullptr;
    }
    const auto* in = static_cast<const uint8_t*>(rgba->pixels);
    auto* out = static_cast<uint8_t*>(half->pixels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned sum[4] = {0, 0, 0, 0};
            unsigned count = 0;
            // The bounds cut the block short at an odd edge, so `count` ends at 4, 2 or 1.
            for (int dy = 0; dy < 2 && 2 * y + dy < rgba->h; ++dy) {
                for (int dx = 0; dx < 2 && 2 * x + dx < rgba->w; ++dx) {
                    // Rows are found through the pitch, since a row may be padded beyond w * 4
                    // bytes.
                    const uint8_t* p = in + (2 * y + dy) * rgba->pitch + (2 * x + dx) * 4;
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += p[c] * p[3];
                    }
                    sum[3] += p[3];
                    ++count;
                }
            }
            uint8_t* q = out + y * half->pitch + x * 4;
            for (int c = 0; c < 3; ++c) {
                // Dividing by the summed alpha undoes the weighting, and adding half the divisor
                // rounds to nearest. One opaque pixel of red 255 beside three transparent ones:
                // (65025 + 127) / 255 = 255, so the red stays full, while alpha becomes (255 + 2)
                // / 4 = 64. A wholly transparent block would divide by zero and gets 0 instead.
                q[c] = static_cast<uint8_t>(sum[3] > 0 ? (sum[c] + sum[3] / 2) / sum[3] : 0);
            }
            q[3] = static_cast<uint8_t>((sum[3] + count / 2) / count);
        }
    }
    SDL_FreeSurface(rgba);
    return half;
}

}  // namespace

Texture::Texture(SDL_Surface* s) {
    setSurface(s);
}

Texture::~Texture() {
    setSurface(nullptr);
}

// Owns `s` from here on and frees the surface held before, so `s` must not be that same surface.
// With nullptr it only lets go, which is how the destructor uses it; width, height and designSize
// then keep their last values.
void Texture::setSurface(SDL_Surface* s) {
    // A texture of an older generation went with its renderer, and destroying it again would touch
    // freed memory. It is only forgotten.
    if (uploaded != nullptr && generation == liveGeneration) {
        SDL_DestroyTexture(uploaded);
    }
    uploaded = nullptr;
    if (surface != nullptr) {
        SDL_FreeSurface(surface);
    }
    surface = s;
    // The rectangles describe the sheet just freed; left in place they would also stop makeLevels
    // from building a new one.
    levels.clear();
    if (surface != nullptr) {
        width = surface->w;
        height = surface->h;
        designSize = {static_cast<float>(width), static_cast<float>(height)};
        opaque = surface->format->Amask == 0 && !SDL_HasColorKey(surface);
    }
}

// Valid for any index: past the end it gives the smallest copy, and before copies are made it
// gives the whole picture.
SDL_Rect Texture::level(size_t index) const {
    if (levels.empty()) {
        return {0, 0, width, height};
    }
    return levels[std::min(index, levels.size() - 1)];
}

// Returns a surface that stays owned by the texture, or nullptr when none is held and none can be
// read. The caller must not free it.
SDL_Surface* Texture::pixels() {
    if (surface != nullptr || !reload) {
        return surface;
    }
    surface = reload();
    if (surface != nullptr) {
        width = surface->w;
        height = surface->h;
        // The reload gives the bare picture, while `levels` and the uploaded texture describe the
        // sheet with its copies. Width and height are already back to the bare size here, which
        // makeLevels needs, and the list is emptied first because makeLevels returns early on a
        // filled one.
        if (levels.size() > 1) {
            levels.clear();
            makeLevels();  // the same picture: the same sheet as before
        }
    }
    return surface;
}

// Pixels without a `reload` are kept, as they could not be had again for a new renderer.
void Texture::releasePixels() {
    if (surface != nullptr && reload) {
        SDL_FreeSurface(surface);
        surface = nullptr;
    }
}

// A filled list answers first because width and height are the sheet's by then. Otherwise a side
// must be at least 8, so that the first copy has at least 4.
bool Texture::canHaveLevels() const {
    return !levels.empty() ||
           (!opaque && width >= 2 * kSmallestLevel && height >= 2 * kSmallestLevel);
}

// On success the sheet replaces the surface, and width and height become the sheet's; designSize
// is left alone so the picture is still drawn at its old size. On failure the picture is unchanged
// and a later small draw tries again.
bool Texture::makeLevels() {
    if (!levels.empty()) {
        return levels.size() > 1;
    }
    // The cheap answers first: pixels that were let go are read again only for copies to make.
    if (!canHaveLevels() || pixels() == nullptr) {
        return false;
    }
    // The whole picture on the left; its smaller copies in a column on its right, a gap of
    // transparent pixels around each so filtering never reaches a neighbour.
    std::vector<SDL_Surface*> copies{SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0)};
    // A 64 x 16 picture gives 32 x 8 and then 16 x 4, where 4 is below 8 and the loop ends. A
    // failed halving puts a null at the back, which ends it too.
    while (copies.back() != nullptr && copies.back()->w >= 2 * kSmallestLevel &&
           copies.back()->h >= 2 * kSmallestLevel) {
        copies.push_back(halveSurface(copies.back()));
    }
    // Only the last entry can be null, because the loop does not go on from a null one.
    bool whole = copies.back() != nullptr;
    int columnHeight = 0;
    for (size_t i = 1; whole && i < copies.size(); ++i) {
        // For the 64 x 16 picture: (8 + 2) + (4 + 2) = 16.
        columnHeight += copies[i]->h + kLevelGap;
    }
    // The first copy is the widest and sets the width of the column; it exists because
    // canHaveLevels asked for 8 a side. The example's sheet is 64 + 2 + 32 = 98 by 16.
    SDL_Surface* sheet = whole ? SDL_CreateRGBSurfaceWithFormat(0, width + kLevelGap + copies[1]->w,
                                                                std::max(height, columnHeight), 32,
                                                                SDL_PIXELFORMAT_RGBA32)
                               : nullptr;
    if (sheet != nullptr) {
        SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 0, 0, 0, 0));
        int y = 0;
        for (size_t i = 0; i < copies.size(); ++i) {
            // In the example the places are (0, 0, 64, 16), (66, 0, 32, 8) and (66, 10, 16, 4).
            // The whole picture does not advance y, so the column starts at the top.
            SDL_Rect place{i == 0 ? 0 : width + kLevelGap, i == 0 ? 0 : y, copies[i]->w,
                           copies[i]->h};
            // Blending would scale the colours by alpha against the transparent ground; the pixels
            // have to arrive unchanged.
            SDL_SetSurfaceBlendMode(copies[i], SDL_BLENDMODE_NONE);
            SDL_BlitSurface(copies[i], nullptr, sheet, &place);
            levels.push_back(place);
            y += i == 0 ? 0 : copies[i]->h + kLevelGap;
        }
    }
    // Frees the null of a failed halving as well, which SDL accepts.
    for (SDL_Surface* copy : copies) {
        SDL_FreeSurface(copy);
    }
    if (sheet == nullptr) {
        return false;
    }
    SDL_FreeSurface(surface);
    surface = sheet;
    width = sheet->w;
    height = sheet->h;
    // The old texture lacks the copies. Clearing it makes the next upload() send the sheet;
    // triangles still batched with it must have been flushed by the caller, as levelFor does.
    if (uploaded != nullptr && generation == liveGeneration) {
        SDL_DestroyTexture(uploaded);
    }
    uploaded = nullptr;
    return true;
}

std::unique_ptr<Renderer> Renderer::create(SDL_Window* window) {
    // SDL reads this hint when a texture is created, so it has to be set before the first upload.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer == nullptr) {
        log("Renderer: no accelerated renderer (%s); falling back to software", SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer == nullptr) {
        log("Renderer: cannot create a renderer: %s", SDL_GetError());
        return nullptr;
    }
    // Governs triangles without a texture; flush() sets the mode itself only for textured ones.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // Comes after the renderer is created, when the drivers it uses have been loaded.
    keepGraphicsDriversLoaded();
    return std::unique_ptr<Renderer>(new Renderer(renderer));
}

// Takes ownership of `renderer` and becomes the live generation, which makes textures uploaded to
// an earlier one stale.
Renderer::Renderer(SDL_Renderer* renderer) : renderer_(renderer) {
    generation_ = ++lastGeneration;
    liveGeneration = generation_;
    // Room for 1024 quads, at four vertices and six indices each, before either list has to grow.
    vertices_.reserve(4096);
    indices_.reserve(6144);
}

Renderer::~Renderer() {
    // Frees the renderer's textures with it, so Texture objects that outlive it must not destroy
    // theirs.
    SDL_DestroyRenderer(renderer_);
    // A newer renderer may have been created before this one goes; its generation must then stay
    // the live one.
    if (liveGeneration == generation_) {
        liveGeneration = 0;
    }
}

std::string Renderer::backendName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0) {
        return "";
    }
    return info.name;
}

// Starts from no clip and a zero call count, so a clip left open by the last frame has no effect
// on this one.
void Renderer::beginFrame(const FrameFit& fit) {
    fit_ = fit;
    bandPass_ = false;
    geometryCalls_ = 0;
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    // The scale is applied in one place only: with bands toOutput works in output pixels and SDL's
    // scale is 1, without them toOutput only flips y and SDL scales. Setting both would scale
    // twice.
    if (fit.hasBands()) {
        SDL_RenderSetScale(renderer_, 1, 1);
        unitScale_ = {fit.scaleX, fit.scaleY};
        unitOffset_ = {fit.left, fit.top};
    } else {
        SDL_RenderSetScale(renderer_, fit.scaleX, fit.scaleY);
        unitScale_ = {1, 1};
        unitOffset_ = {0, 0};
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
}

// Turns y over, since design units count up from the bottom and SDL counts down from the top. With
// a frame 1000 high, a scale of 0.5 and a top of 20, y = 1000 lands at 20 and y = 0 at 520.
SDL_FPoint Renderer::toOutput(Vec2 p) const {
    return {unitOffset_.x + p.x * unitScale_.x,
            unitOffset_.y + (fit_.frame.height - p.y) * unitScale_.y};
}

Rect Renderer::levelFor(Texture& texture, const Vec2 (&corners)[4], Rect texels) {
    const float across = (corners[1] - corners[0]).length();
    const float up = (corners[3] - corners[0]).length();
    // Output pixels per texel along each side of the quad.
    const float ratio =
        pixelsPerUnit() * std::min(texels.size.width > 0 ? across / texels.size.width : 1,
                                   texels.size.height > 0 ? up / texels.size.height : 1);
    // Down to half size linear filtering still reaches the texels in between, so the whole picture
    // serves. The side that shrinks more decides.
    if (ratio >= 0.5f) {
        return texels;
    }
    // First small draw of this picture. The texels passed in stay right afterwards, because level
    // 0 keeps its place at the sheet's origin.
    if (texture.levels.empty()) {
        if (!texture.canHaveLevels()) {
            return texels;
        }
        if (texture.uploaded != nullptr && texture.uploaded == batchTexture_) {
            flush();  // the batch still samples the texture about to be replaced
        }
        if (!texture.makeLevels()) {
            return texels;
        }
    }
    size_t index = 0;
    float scale = 1;
    // Moves to smaller copies until one is drawn at half its size or more. A 256 wide picture
    // drawn 50 pixels wide has a ratio of 0.195; the half gives 0.39, the quarter 0.78, and the
    // quarter is used. The last copy serves for anything smaller still.
    while (ratio / scale < 0.5f && index + 1 < texture.levelCount()) {
        ++index;
        scale = static_cast<float>(texture.level(index).w) / texture.level(0).w;
    }
    const SDL_Rect level = texture.level(index);
    // Taken from the real sizes, as odd ones round up: a picture 101 wide has a copy of 51, not
    // 50.5.
    const float kx = static_cast<float>(level.w) / texture.level(0).w;
    const float ky = static_cast<float>(level.h) / texture.level(0).h;
    return {level.x + texels.minX() * kx, level.y + texels.minY() * ky, texels.size.width * kx,
            texels.size.height * ky};
}

// Returns the texture for this renderer, creating it if needed, or nullptr when there are no
// pixels or SDL refuses. A failure leaves `uploaded` null, so the next draw tries again.
SDL_Texture* Renderer::upload(Texture& texture) {
    if (texture.uploaded != nullptr && texture.generation == generation_) {
        return texture.uploaded;
    }
    // What is left here belongs to another renderer and is not this one's to destroy.
    texture.uploaded = nullptr;
    SDL_Surface* pixels = texture.pixels();
    if (pixels == nullptr) {
        return nullptr;
    }
    texture.uploaded = SDL_CreateTextureFromSurface(renderer_, pixels);
    if (texture.uploaded == nullptr) {
        log("Renderer: cannot upload a %dx%d picture: %s", texture.width, texture.height,
            SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture.uploaded, SDL_BLENDMODE_BLEND);
    texture.generation = generation_;
    // Only after the upload has worked, since until then these pixels are the sole source.
    texture.releasePixels();
    return texture.uploaded;
}

// Pending triangles belong to the old texture and mode, so they go out before either changes.
void Renderer::use(SDL_Texture* texture, SDL_BlendMode blend) {
    if (texture != batchTexture_ || blend != batchBlend_) {
        flush();
        batchTexture_ = texture;
        batchBlend_ = blend;
    }
}

// The current texture and mode outlive the flush, so further draws with them start a new batch
// without going through another change.
void Renderer::flush() {
    if (indices_.empty()) {
        vertices_.clear();
        return;
    }
    if (batchTexture_ != nullptr) {
        // Set at sending time because one texture can be batched in both modes, depending on the
        // tint.
        SDL_SetTextureBlendMode(batchTexture_, batchBlend_);
    }
    SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(),
                       static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
    ++geometryCalls_;
    vertices_.clear();
    indices_.clear();
}

void Renderer::drawTexture(Texture& texture, const Affine& t, Rect local, Rect source, bool flipX,
                           bool flipY, Rgba tint) {
    if (tint.a == 0 || texture.width <= 0 || texture.height <= 0 || texture.designSize.width <= 0 ||
        texture.designSize.height <= 0) {
        return;
    }
    // The node's lower-left, lower-right, upper-right and upper-left corners.
    const Vec2 corners[4] = {
        t.apply({local.minX(), local.minY()}), t.apply({local.maxX(), local.minY()}),
        t.apply({local.maxX(), local.maxY()}), t.apply({local.minX(), local.maxY()})};
    // From design units to texels: a picture 200 pixels wide with a design width of 100 gives 2.
    // Level 0 is used because texture.width is the whole sheet's once copies exist.
    const float kx = texture.level(0).w / texture.designSize.width;
    const float ky = texture.level(0).h / texture.designSize.height;
    // Must come before upload(), as it may replace the surface and drop the uploaded texture;
    // width and height are read below for the same reason.
    source = levelFor(
        texture, corners,
        {source.minX() * kx, source.minY() * ky, source.size.width * kx, source.size.height * ky});
    SDL_Texture* sdlTexture = upload(texture);
    if (sdlTexture == nullptr) {
        return;
    }
    // Copying without blending is right only when both picture and tint are fully opaque.
    use(sdlTexture, texture.opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    float u0 = source.minX() / texture.width;
    float u1 = source.maxX() / texture.width;
    float vTop = source.minY() / texture.height;
    float vBottom = source.maxY() / texture.height;
    if (flipX) {
        std::swap(u0, u1);
    }
    if (flipY) {
        std::swap(vTop, vBottom);
    }
    SDL_Color color = toSdl(tint);
    // Read after use(), whose flush may have emptied the list; indices count from the start of the
    // batch.
    int base = static_cast<int>(vertices_.size());
    // Texture rows run downwards, so the node's lower corners take vBottom.
    vertices_.push_back({toOutput(corners[0]), color, {u0, vBottom}});
    vertices_.push_back({toOutput(corners[1]), color, {u1, vBottom}});
    vertices_.push_back({toOutput(corners[2]), color, {u1, vTop}});
    vertices_.push_back({toOutput(corners[3]), color, {u0, vTop}});
    for (int i : {0, 1, 2, 0, 2, 3}) {
        indices_.push_back(base + i);
    }
}

void Renderer::fillRect(const Affine& t, Rect local, Rgba color) {
    const Vec2 corners[4] = {{local.minX(), local.minY()},
                             {local.maxX(), local.minY()},
                             {local.maxX(), local.maxY()},
                             {local.minX(), local.maxY()}};
    fillPolygon(t, corners, 4, color);
}

void Renderer::fillPolygon(const Affine& t, const Vec2* points, int count, Rgba color) {
    if (count < 3 || color.a == 0) {
        return;
    }
    use(nullptr);
    SDL_Color c = toSdl(color);
    int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < count; ++i) {
        vertices_.push_back({toOutput(t.apply(points[i])), c, {0, 0}});
    }
    // Makes count - 2 triangles around the first point: five points give (0, 1, 2), (0, 2, 3) and
    // (0, 3, 4).
    for (int i = 1; i + 1 < count; ++i) {
        indices_.push_back(base);
        indices_.push_back(base + i);
        indices_.push_back(base + i + 1);
    }
}

void Renderer::strokePolygon(const Affine& t, const Vec2* points, int count, float width,
                             Rgba color) {
    if (count < 2 || width <= 0 || color.a == 0) {
        return;
    }
    // In output space so the width is the same whichever way the node is turned.
    std::vector<Vec2> ring;
    ring.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Vec2 p = t.apply(points[i]);
        // Coincident points would give an edge of length zero, and the division by its length
        // below would fail.
        if (ring.empty() || (p - ring.back()).length() > 1e-4f) {
            ring.push_back(p);
        }
    }
    // The outline closes by itself, so a last point that repeats the first is dropped for the same
    // reason.
    while (ring.size() > 1 && (ring.front() - ring.back()).length() <= 1e-4f) {
        ring.pop_back();
    }
    const size_t n = ring.size();
    if (n < 2) {
        return;
    }
    // Line width scales with the node like everything else it draws.
    float scale = std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
    float half = width * scale / 2;
    use(nullptr);
    SDL_Color c = toSdl(color);
    int base = static_cast<int>(vertices_.size());
    for (size_t i = 0; i < n; ++i) {
        Vec2 prev = ring[(i + n - 1) % n];
        Vec2 next = ring[(i + 1) % n];
        Vec2 d0 = ring[i] - prev;
        Vec2 d1 = next - ring[i];
        d0 = d0 * (1 / d0.length());
        d1 = d1 * (1 / d1.length());
        Vec2 n0{-d0.y, d0.x};
        Vec2 n1{-d1.y, d1.x};
        Vec2 miter = n0 + n1;
        float miterLength = miter.length();
        // Stands when the outline turns straight back on itself, where the two normals cancel and
        // the mitre has no direction.
        Vec2 offset = n1 * half;
        if (miterLength > 1e-3f) {
            miter = miter * (1 / miterLength);
            // The offset grows as the corner sharpens so both edges keep their width. At a right
            // angle the cosine is 0.707 and the offset 1.41 half-widths.
            float cosHalf = miter.x * n1.x + miter.y * n1.y;
            // Very sharp corners would spike; cap the mitre at four half-widths.
            float length = half / std::max(cosHalf, 0.25f);
            offset = miter * length;
        }
        // Two vertices a point, one on either side of the line; the index loop below counts on
        // this pairing.
        vertices_.push_back({toOutput(ring[i] + offset), c, {0, 0}});
        vertices_.push_back({toOutput(ring[i] - offset), c, {0, 0}});
    }
    for (size_t i = 0; i < n; ++i) {
        int a = base + static_cast<int>(2 * i);
        // The remainder joins the last point back to the first.
        int b = base + static_cast<int>(2 * ((i + 1) % n));
        for (int index : {a, a + 1, b, b, a + 1, b + 1}) {
            indices_.push_back(index);
        }
    }
}

void Renderer::pushClip(const Affine& t, Rect local) {
    Vec2 corners[4] = {t.apply({local.minX(), local.minY()}), t.apply({local.maxX(), local.minY()}),
                       t.apply({local.maxX(), local.maxY()}),
                       t.apply({local.minX(), local.maxY()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Whole render units, growing outwards; on a frame that fills the output these are whole
    // design units, which SDL's scale then maps.
    const SDL_FPoint topLeft = toOutput({minX, maxY});
    const SDL_FPoint bottomRight = toOutput({maxX, minY});
    const int left = static_cast<int>(std::floor(topLeft.x));
    const int top = static_cast<int>(std::floor(topLeft.y));
    // From 10.3 to 20.6 becomes 10 to 21, a width of 11, so no pixel partly covered is cut off.
    SDL_Rect rect{left, top, static_cast<int>(std::ceil(bottomRight.x)) - left,
                  static_cast<int>(std::ceil(bottomRight.y)) - top};
    if (!clips_.empty()) {
        SDL_Rect outer = clips_.back();
        SDL_Rect inner;
        if (!SDL_IntersectRect(&outer, &rect, &inner)) {
            // Clips that do not meet leave nothing visible. The zero size marks that for
            // applyClip, and clips nested inside stay empty as well.
            inner = {outer.x, outer.y, 0, 0};
        }
        rect = inner;
    }
    // Triangles already batched were drawn under the outer clip and must be sent before it
    // changes.
    flush();
    clips_.push_back(rect);
    applyClip();
}

void Renderer::popClip() {
    if (clips_.empty()) {
        return;
    }
    // What was drawn inside the clip has to go out while it still holds.
    flush();
    clips_.pop_back();
    applyClip();
}

void Renderer::applyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
    } else if (clips_.back().w <= 0 || clips_.back().h <= 0) {
        // SDL treats an empty rectangle as "no clip"; clip to a point off the frame instead.
        SDL_Rect nowhere{-2, -2, 1, 1};
        SDL_RenderSetClipRect(renderer_, &nowhere);
    } else {
        SDL_RenderSetClipRect(renderer_, &clips_.back());
    }
}

void Renderer::present() {
    flush();
    if (waitForEachFrame_) {
        // Reading a pixel back waits until the frame is drawn. Without a display nothing else
        // does, and a software rasteriser then queues frames, and their memory, without end.
        SDL_Rect pixel{0, 0, 1, 1};
        uint32_t value = 0;
        SDL_RenderReadPixels(renderer_, &pixel, SDL_PIXELFORMAT_RGBA32, &value, sizeof value);
    }
    SDL_RenderPresent(renderer_);
}

// Sends the pending batch first, so the picture holds what was drawn so far. It must be called
// before present, after which the contents are no longer dependable.
SDL_Surface* Renderer::readPixels() {
    flush();
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        log("Renderer: cannot allocate a %dx%d picture: %s", width, height, SDL_GetError());
        return nullptr;
    }
    // Read the whole output regardless of the scale and clip in force.
    SDL_RenderSetClipRect(renderer_, nullptr);
    float scaleX = 1;
    float scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    SDL_RenderSetScale(renderer_, 1, 1);
    int status = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels,
                                      surface->pitch);
    // Scale and clip are put back before the result is looked at, so a failed read leaves drawing
    // as it was.
    SDL_RenderSetScale(renderer_, scaleX, scaleY);
    applyClip();
    if (status != 0) {
        log("Renderer: cannot read the frame: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

}  // namespace engine
