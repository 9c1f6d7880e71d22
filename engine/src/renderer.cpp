#include "renderer.h"

#if !defined(__EMSCRIPTEN__)
#include <SDL_opengl.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
unsigned lastGeneration = 0;
// The renderer alive now, whose queue may still name a texture about to go.
Renderer* liveRenderer = nullptr;

unsigned textureChanges = 0;

// Colours go out premultiplied by their alpha, as the pictures are.
SDL_Color toSdl(Rgba c) {
    const auto times = [&](uint8_t v) { return static_cast<uint8_t>((v * c.a + 127) / 255); };
    return {times(c.r), times(c.g), times(c.b), c.a};
}

SDL_BlendMode premultipliedBlend() {
    static const SDL_BlendMode mode = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    return mode;
}

bool hasAlpha(SDL_Surface* surface) {
    return surface->format->Amask != 0 || SDL_HasColorKey(surface);
}

// A picture's pixels as the renderer takes them: RGBA with its colour premultiplied by its
// alpha. A picture without alpha gets alpha 255: uploaded without, its unused fourth byte
// would be taken for alpha where GLES draws it into a picture of the output (a scaled copy, a
// held drawing), and that picture would come out transparent. Takes `surface`.
SDL_Surface* premultiplied(SDL_Surface* surface) {
    if (surface == nullptr) {
        return nullptr;
    }
    const bool opaque = !hasAlpha(surface);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (rgba == nullptr || opaque) {
        return rgba;
    }
    // By hand: SDL's own takes only one channel order.
    for (int y = 0; y < rgba->h; ++y) {
        uint8_t* p = static_cast<uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x, p += 4) {
            const unsigned a = p[3];
            for (int c = 0; c < 3; ++c) {
                p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
            }
        }
    }
    return rgba;
}

// Transparent rows at least this many apart a picture into parts trimmed each on its own.
constexpr int kPartGap = 4;

// The smallest rectangles holding every texel with some alpha: one for each part of the
// picture that transparent rows set apart, top to bottom.
std::vector<SDL_Rect> contentParts(SDL_Surface* surface) {
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        return {{0, 0, surface->w, surface->h}};
    }
    std::vector<SDL_Rect> parts;
    int left = surface->w, right = -1, top = -1, bottom = -1;
    const auto close = [&] {
        if (top >= 0) {
            parts.push_back({left, top, right - left + 1, bottom - top + 1});
        }
        left = surface->w;
        right = -1;
        top = -1;
    };
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * surface->pitch;
        int first = -1;
        int last = -1;
        for (int x = 0; x < surface->w; ++x) {
            if (row[4 * x + 3] != 0) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        if (first < 0) {
            continue;
        }
        if (top >= 0 && y - bottom > kPartGap) {
            close();
        }
        top = top < 0 ? y : top;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    close();
    return parts;
}

// Twice the signed area of the polygon.
float doubleArea(const SDL_FPoint* points, int count) {
    float sum = 0;
    for (int i = 0; i < count; ++i) {
        const SDL_FPoint& a = points[i];
        const SDL_FPoint& b = points[(i + 1) % count];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

// The area of a triangle inside an axis-aligned box (Sutherland-Hodgman, one side at a time).
float clippedTriangleArea(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, float minX, float minY,
                          float maxX, float maxY) {
    SDL_FPoint buffers[2][10] = {{a, b, c}};
    const auto within = [&](SDL_FPoint p) {
        return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY;
    };
    if (within(a) && within(b) && within(c)) {
        return std::fabs(doubleArea(buffers[0], 3)) / 2;  // nothing to clip: most triangles
    }
    int count = 3;
    int from = 0;
    for (int side = 0; side < 4 && count > 0; ++side) {
        const auto inside = [&](SDL_FPoint p) {
            switch (side) {
                case 0:
                    return p.x >= minX;
                case 1:
                    return p.x <= maxX;
                case 2:
                    return p.y >= minY;
                default:
                    return p.y <= maxY;
            }
        };
        const auto cross = [&](SDL_FPoint p, SDL_FPoint q) {
            float t = 0;
            switch (side) {
                case 0:
                    t = (minX - p.x) / (q.x - p.x);
                    break;
                case 1:
                    t = (maxX - p.x) / (q.x - p.x);
                    break;
                case 2:
                    t = (minY - p.y) / (q.y - p.y);
                    break;
                default:
                    t = (maxY - p.y) / (q.y - p.y);
                    break;
            }
            return SDL_FPoint{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
        };
        const SDL_FPoint* in = buffers[from];
        SDL_FPoint* out = buffers[1 - from];
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const SDL_FPoint p = in[i];
            const SDL_FPoint q = in[(i + 1) % count];
            if (inside(p)) {
                out[kept++] = p;
                if (!inside(q)) {
                    out[kept++] = cross(p, q);
                }
            } else if (inside(q)) {
                out[kept++] = cross(p, q);
            }
        }
        count = kept;
        from = 1 - from;
    }
    return count >= 3 ? std::fabs(doubleArea(buffers[from], count)) / 2 : 0;
}

// A held picture pays where its drawing covers its bounds this many times over.
constexpr double kWorthHolding = 1.25;

#if !defined(__EMSCRIPTEN__)
using FenceSync = GLsync(APIENTRY*)(GLenum, GLbitfield);
using ClientWaitSync = GLenum(APIENTRY*)(GLsync, GLbitfield, GLuint64);
using DeleteSync = void(APIENTRY*)(GLsync);
#endif

#if defined(__GLIBC__)
constexpr int kMappedBlockBytes = 64 * 1024;
#endif

// Shares of the output a quad must cover to be drawn unfiltered where it can, or from a copy
// scaled once.
constexpr float kUnfilteredShare = 0.125f;
constexpr float kScaledCopyShare = 0.25f;

// Cuts `local` (node units) and `texels` (the picture's), which show each other, to the
// texels within `marginX` / `marginY` of a part of `content`; false when none is left. A flip
// mirrors where the cut falls in `local`.
bool trimToContent(const std::vector<SDL_Rect>& content, float marginX, float marginY, bool flipX,
                   bool flipY, Rect& local, Rect& texels) {
    float x0 = texels.maxX(), x1 = texels.minX(), y0 = texels.maxY(), y1 = texels.minY();
    for (const SDL_Rect& c : content) {
        const float left = std::max(texels.minX(), c.x - marginX);
        const float right = std::min(texels.maxX(), c.x + c.w + marginX);
        const float top = std::max(texels.minY(), c.y - marginY);
        const float bottom = std::min(texels.maxY(), c.y + c.h + marginY);
        if (left < right && top < bottom) {
            x0 = std::min(x0, left);
            x1 = std::max(x1, right);
            y0 = std::min(y0, top);
            y1 = std::max(y1, bottom);
        }
    }
    if (x1 <= x0 || y1 <= y0) {
        return false;
    }
    // Fractions of the texels, across from their left and down from their top.
    const float left = (x0 - texels.minX()) / texels.size.width;
    const float right = (x1 - texels.minX()) / texels.size.width;
    const float top = (y0 - texels.minY()) / texels.size.height;
    const float bottom = (y1 - texels.minY()) / texels.size.height;
    if (left > 0 || right < 1 || top > 0 || bottom < 1) {
        const float w = local.size.width;
        const float h = local.size.height;
        const float minX = flipX ? local.maxX() - w * right : local.minX() + w * left;
        const float maxX = flipX ? local.maxX() - w * left : local.minX() + w * right;
        const float minY = flipY ? local.minY() + h * top : local.maxY() - h * bottom;
        const float maxY = flipY ? local.minY() + h * bottom : local.maxY() - h * top;
        local = {minX, minY, maxX - minX, maxY - minY};
        texels = {x0, y0, x1 - x0, y1 - y0};
    }
    return true;
}

// Output pixels per texel up to which a picture is drawn as well from its half (the slack
// for rounding: a half this little enlarged looks the same).
constexpr float kHalfWillDo = 0.502f;

// Smaller copies stop at this many pixels a side; they lie this far apart.
constexpr int kSmallestLevel = 4;
constexpr int kLevelGap = 2;

// Each pixel the average of a 2 x 2 block (the last row or column of an odd size alone); the
// colours are premultiplied, so transparent pixels lend no colour to the edges. Of RGBA32
// pixels, as every picture's are held (see premultiplied): nullptr for others.
SDL_Surface* halveSurface(const SDL_Surface* rgba) {
    if (rgba->format->format != SDL_PIXELFORMAT_RGBA32) {
        return nullptr;
    }
    const int w = (rgba->w + 1) / 2;
    const int h = (rgba->h + 1) / 2;
    SDL_Surface* half = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (half == nullptr) {
        return nullptr;
    }
    const auto* in = static_cast<const uint8_t*>(rgba->pixels);
    auto* out = static_cast<uint8_t*>(half->pixels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned sum[4] = {0, 0, 0, 0};
            unsigned count = 0;
            for (int dy = 0; dy < 2 && 2 * y + dy < rgba->h; ++dy) {
                for (int dx = 0; dx < 2 && 2 * x + dx < rgba->w; ++dx) {
                    const uint8_t* p = in + (2 * y + dy) * rgba->pitch + (2 * x + dx) * 4;
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += p[c];
                    }
                    ++count;
                }
            }
            uint8_t* q = out + y * half->pitch + x * 4;
            for (int c = 0; c < 4; ++c) {
                q[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
            }
        }
    }
    return half;
}

}  // namespace

Texture::Texture(SDL_Surface* s) {
    setSurface(s);
}

Texture::~Texture() {
    setSurface(nullptr);
}

void Texture::releaseUpload() {
    if (uploaded != nullptr && generation == liveGeneration) {
        Renderer::releasingTexture(uploaded);
        SDL_DestroyTexture(uploaded);
        Renderer::noteTextureChanged();
    }
    uploaded = nullptr;
    uploadedAtHalf = false;
}

void Texture::setSurface(SDL_Surface* s) {
    releaseUpload();
    wantsWhole = false;
    if (surface != nullptr) {
        SDL_FreeSurface(surface);
    }
    if (s != nullptr) {
        opaque = !hasAlpha(s);
    }
    surface = premultiplied(s);
    levels.clear();
    if (surface != nullptr) {
        width = surface->w;
        height = surface->h;
        designSize = {static_cast<float>(width), static_cast<float>(height)};
        // Every texel of an opaque picture holds something: no need to look.
        content = opaque ? std::vector<SDL_Rect>{{0, 0, width, height}} : contentParts(surface);
    }
}

SDL_Surface* Texture::pixels() {
    if (surface != nullptr || !reload) {
        return surface;
    }
    surface = premultiplied(reload());
    if (surface != nullptr) {
        width = surface->w;
        height = surface->h;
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
    while (copies.back() != nullptr && copies.back()->w >= 2 * kSmallestLevel &&
           copies.back()->h >= 2 * kSmallestLevel) {
        copies.push_back(halveSurface(copies.back()));
    }
    bool whole = copies.back() != nullptr;
    int columnHeight = 0;
    for (size_t i = 1; whole && i < copies.size(); ++i) {
        columnHeight += copies[i]->h + kLevelGap;
    }
    SDL_Surface* sheet = whole ? SDL_CreateRGBSurfaceWithFormat(0, width + kLevelGap + copies[1]->w,
                                                                std::max(height, columnHeight), 32,
                                                                SDL_PIXELFORMAT_RGBA32)
                               : nullptr;
    if (sheet != nullptr) {
        SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 0, 0, 0, 0));
        int y = 0;
        for (size_t i = 0; i < copies.size(); ++i) {
            SDL_Rect place{i == 0 ? 0 : width + kLevelGap, i == 0 ? 0 : y, copies[i]->w,
                           copies[i]->h};
            SDL_SetSurfaceBlendMode(copies[i], SDL_BLENDMODE_NONE);
            SDL_BlitSurface(copies[i], nullptr, sheet, &place);
            levels.push_back(place);
            y += i == 0 ? 0 : copies[i]->h + kLevelGap;
        }
    }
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
    releaseUpload();
    return true;
}

std::unique_ptr<Renderer> Renderer::create(SDL_Window* window) {
#if defined(__GLIBC__)
    // A software rasteriser allocates and frees large blocks (textures, each frame's bins);
    // left to its own rule, glibc raises its threshold for mapping them and keeps them on the
    // heap once freed. Mapped, they go back to the system when freed.
    static const bool mappedLargeBlocks = mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes) == 1;
    (void)mappedLargeBlocks;
#endif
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
    if (SDL_SetRenderDrawBlendMode(renderer, premultipliedBlend()) != 0) {
        log("Renderer: no premultiplied blending (%s); edges will look wrong", SDL_GetError());
    }
    keepGraphicsDriversLoaded();
    return std::unique_ptr<Renderer>(new Renderer(renderer));
}

Renderer::Renderer(SDL_Renderer* renderer) : renderer_(renderer) {
    generation_ = ++lastGeneration;
    liveGeneration = generation_;
    liveRenderer = this;
}

Renderer::~Renderer() {
    releaseHeldPictures(0);
    for (ScaledCopy& copy : scaledCopies_) {
        copy.used = false;
    }
    releaseUnusedScaledCopies();
#if !defined(__EMSCRIPTEN__)
    if (!frameFences_.empty()) {
        const auto deleteSync = reinterpret_cast<DeleteSync>(SDL_GL_GetProcAddress("glDeleteSync"));
        for (void* fence : frameFences_) {
            deleteSync(static_cast<GLsync>(fence));
        }
    }
#endif
    SDL_DestroyRenderer(renderer_);
    if (liveGeneration == generation_) {
        liveGeneration = 0;
    }
    if (liveRenderer == this) {
        liveRenderer = nullptr;
    }
}

void Renderer::releasingTexture(SDL_Texture* texture) {
    if (liveRenderer != nullptr && liveRenderer->queue_.uses(texture)) {
        liveRenderer->flush();
    }
}

std::string Renderer::backendName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0) {
        return "";
    }
    return info.name;
}

void Renderer::beginFrame(const FrameFit& fit) {
    fit_ = fit;
    bandPass_ = false;
    geometryCalls_ = 0;
    pixelsShaded_ = 0;
    clips_.clear();
    releaseHeldPictures(heldThisFrame_);  // those the frame before did without
    outlines_.dropUnused();
    heldThisFrame_ = 0;
    releaseUnusedScaledCopies();
    SDL_GetRendererOutputSize(renderer_, &outputWidth_, &outputHeight_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (fit.hasBands()) {
        SDL_RenderSetScale(renderer_, 1, 1);
        unitScale_ = {fit.scaleX, fit.scaleY};
        unitOffset_ = {fit.left, fit.top};
        renderScale_ = {1, 1};
    } else {
        SDL_RenderSetScale(renderer_, fit.scaleX, fit.scaleY);
        unitScale_ = {1, 1};
        unitOffset_ = {0, 0};
        renderScale_ = {fit.scaleX, fit.scaleY};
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

Vec2 Renderer::pixelsPerTexel(const Vec2 (&corners)[4], Rect texels) const {
    const float across = (corners[1] - corners[0]).length();
    const float up = (corners[3] - corners[0]).length();
    return {pixelsPerUnit() * (texels.size.width > 0 ? across / texels.size.width : 1),
            pixelsPerUnit() * (texels.size.height > 0 ? up / texels.size.height : 1)};
}

size_t Renderer::levelFor(Texture& texture, Vec2 ratios) {
    const float ratio = std::min(ratios.x, ratios.y);
    if (ratio >= 0.5f) {
        return 0;
    }
    if (texture.levels.empty()) {
        if (!texture.canHaveLevels()) {
            return 0;
        }
        if (!texture.makeLevels()) {
            return 0;
        }
    }
    size_t index = 0;
    float scale = 1;
    while (ratio / scale < 0.5f && index + 1 < texture.levelCount()) {
        ++index;
        scale = static_cast<float>(texture.level(index).w) / texture.level(0).w;
    }
    return index;
}

SDL_Texture* Renderer::upload(Texture& texture, bool atHalf) {
    if (texture.uploaded != nullptr && texture.generation == generation_) {
        return texture.uploaded;
    }
    texture.uploaded = nullptr;
    SDL_Surface* pixels = texture.pixels();
    if (pixels == nullptr) {
        return nullptr;
    }
    // Only even sizes, so that each texel of the half covers two of the whole exactly and the
    // same texture coordinates sample both alike.
    SDL_Surface* half = atHalf && texture.levels.empty() && !texture.wantsWhole &&
                                pixels->w % 2 == 0 && pixels->h % 2 == 0
                            ? halveSurface(pixels)
                            : nullptr;
    texture.uploaded = SDL_CreateTextureFromSurface(renderer_, half != nullptr ? half : pixels);
    texture.uploadedAtHalf = half != nullptr;
    SDL_FreeSurface(half);
    if (texture.uploaded == nullptr) {
        log("Renderer: cannot upload a %dx%d picture: %s", texture.width, texture.height,
            SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture.uploaded, premultipliedBlend());
    texture.generation = generation_;
    texture.releasePixels();
    return texture.uploaded;
}

BatchQueue::Batch& Renderer::use(SDL_Texture* texture, SDL_BlendMode blend, bool nearest) {
    if (blend == SDL_BLENDMODE_BLEND) {
        blend = premultipliedBlend();
    }
    return queue_.begin({texture, blend, nearest && texture != nullptr});
}

void Renderer::flush() {
    queue_.finish();
    const SDL_Rect* clip = clips_.empty() ? nullptr : &clips_.back();
    for (const BatchQueue::Batch* b = queue_.batchesBegin(); b != queue_.batchesEnd(); ++b) {
        if (b->indices.empty()) {
            continue;
        }
        if (recording_) {
            Batch batch;
            batch.key = b->key;
            batch.clipped = clip != nullptr;
            if (batch.clipped) {
                batch.clip = *clip;
            }
            batch.firstVertex = recorded_.vertices.size();
            batch.vertexCount = b->vertices.size();
            batch.firstIndex = recorded_.indices.size();
            batch.indexCount = b->indices.size();
            recorded_.batches.push_back(batch);
            recorded_.vertices.insert(recorded_.vertices.end(), b->vertices.begin(),
                                      b->vertices.end());
            recorded_.indices.insert(recorded_.indices.end(), b->indices.begin(), b->indices.end());
        } else {
            send(b->key, clip, b->vertices.data(), b->vertices.size(), b->indices.data(),
                 b->indices.size());
        }
    }
    queue_.clear();
}

void Renderer::send(const BatchKey& key, const SDL_Rect* clip, const SDL_Vertex* vertices,
                    size_t vertexCount, const int* indices, size_t indexCount) {
    if (key.texture != nullptr) {
        SDL_SetTextureBlendMode(key.texture, key.blend);
        setScaleMode(key.texture, key.nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, key.blend);
    }
    SDL_RenderGeometry(renderer_, key.texture, vertices, static_cast<int>(vertexCount), indices,
                       static_cast<int>(indexCount));
    ++geometryCalls_;
    if (!countingPixels_) {
        return;
    }
    // The pixels covered, inside the clip and the output.
    float minX = 0, minY = 0;
    float maxX = static_cast<float>(outputWidth_), maxY = static_cast<float>(outputHeight_);
    if (clip != nullptr) {
        minX = std::max(minX, clip->x * renderScale_.x);
        minY = std::max(minY, clip->y * renderScale_.y);
        maxX = std::min(maxX, (clip->x + clip->w) * renderScale_.x);
        maxY = std::min(maxY, (clip->y + clip->h) * renderScale_.y);
    }
    if (maxX <= minX || maxY <= minY) {
        return;
    }
    const auto pixel = [&](int index) {
        const SDL_FPoint p = vertices[index].position;
        return SDL_FPoint{p.x * renderScale_.x, p.y * renderScale_.y};
    };
    double covered = 0;
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
        covered += clippedTriangleArea(pixel(indices[i]), pixel(indices[i + 1]),
                                       pixel(indices[i + 2]), minX, minY, maxX, maxY);
    }
    pixelsShaded_ += covered;
}

SDL_Color Renderer::outgoing(Rgba colour) const {
    SDL_Color c = toSdl(colour);
    if (keep_ < 255) {
        // Black over it: the alpha stays, the colour darkens.
        c.r = static_cast<uint8_t>((c.r * keep_ + 127) / 255);
        c.g = static_cast<uint8_t>((c.g * keep_ + 127) / 255);
        c.b = static_cast<uint8_t>((c.b * keep_ + 127) / 255);
    }
    return c;
}

double Renderer::windowsShaded() const {
    const double window = static_cast<double>(outputWidth_) * outputHeight_;
    return window > 0 ? pixelsShaded_ / window : 0;
}

void Renderer::noteTextureChanged() {
    ++textureChanges;
}

bool Renderer::Batch::operator==(const Batch& other) const {
    return key == other.key && clipped == other.clipped &&
           (!clipped || (clip.x == other.clip.x && clip.y == other.clip.y &&
                         clip.w == other.clip.w && clip.h == other.clip.h)) &&
           vertexCount == other.vertexCount && indexCount == other.indexCount;
}

void Renderer::Drawing::clear() {
    batches.clear();
    vertices.clear();
    indices.clear();
    outputWidth = 0;
    outputHeight = 0;
}

bool Renderer::Drawing::sameAs(const Drawing& other) const {
    // SDL_Vertex is floats and bytes without padding: equal bytes, the same drawing.
    return outputWidth > 0 && outputWidth == other.outputWidth &&
           outputHeight == other.outputHeight && textureChanges == other.textureChanges &&
           fit.scaleX == other.fit.scaleX && fit.scaleY == other.fit.scaleY &&
           fit.left == other.fit.left && fit.top == other.fit.top && batches == other.batches &&
           indices == other.indices && vertices.size() == other.vertices.size() &&
           (vertices.empty() || std::memcmp(vertices.data(), other.vertices.data(),
                                            vertices.size() * sizeof(SDL_Vertex)) == 0);
}

void Renderer::beginHeldPicture() {
    flush();
    recorded_.clear();
    recorded_.textureChanges = textureChanges;
    recording_ = true;
}

bool Renderer::endHeldPicture() {
    flush();
    recording_ = false;
    if (held_.size() <= heldThisFrame_) {
        held_.resize(heldThisFrame_ + 1);
    }
    Held& held = held_[heldThisFrame_++];
    if (textureChanges != recorded_.textureChanges) {
        // A picture it names was made again meanwhile: the drawing may name a texture gone.
        held.previous.clear();
        held.shown.clear();
        return false;
    }
    recorded_.outputWidth = outputWidth_;
    recorded_.outputHeight = outputHeight_;
    recorded_.fit = fit_;
    if (held.picture != nullptr && recorded_.sameAs(held.shown)) {
        drawOverOutput(held.picture, held.bounds);
        ++heldReuses_;
        return true;
    }
    SDL_RendererInfo info{};
    const bool targets = SDL_GetRendererInfo(renderer_, &info) == 0 &&
                         (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    if (targets && recorded_.sameAs(held.previous)) {
        // The same two frames running: worth keeping as a picture where it covers pixels more
        // than once (a picture of one layer costs what the layer does).
        const SDL_Rect bounds = boundsOf(recorded_);
        const double area = static_cast<double>(bounds.w) * bounds.h;
        if (area > 0 && coverageOf(recorded_) > kWorthHolding * area) {
            if (held.picture != nullptr &&
                (held.bounds.w != bounds.w || held.bounds.h != bounds.h)) {
                SDL_DestroyTexture(held.picture);
                held.picture = nullptr;
            }
            if (held.picture == nullptr) {
                held.picture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                                 SDL_TEXTUREACCESS_TARGET, bounds.w, bounds.h);
                if (held.picture != nullptr) {
                    SDL_SetTextureScaleMode(held.picture, SDL_ScaleModeNearest);
                }
            }
            if (held.picture != nullptr && SDL_SetRenderTarget(renderer_, held.picture) == 0) {
                SDL_RenderSetClipRect(renderer_, nullptr);
                SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
                SDL_RenderClear(renderer_);
                replayShifted(recorded_, bounds);
                SDL_SetRenderTarget(renderer_, nullptr);
                applyClip();
                held.bounds = bounds;
                std::swap(held.shown, recorded_);
                held.previous.clear();
                drawOverOutput(held.picture, held.bounds);
                return true;
            }
        }
    }
    replay(recorded_);
    applyClip();
    std::swap(held.previous, recorded_);
    return true;
}

SDL_Rect Renderer::boundsOf(const Drawing& drawing) const {
    float minX = static_cast<float>(outputWidth_), minY = static_cast<float>(outputHeight_);
    float maxX = 0, maxY = 0;
    for (const Batch& batch : drawing.batches) {
        for (size_t i = 0; i < batch.vertexCount; ++i) {
            const SDL_FPoint p = drawing.vertices[batch.firstVertex + i].position;
            minX = std::min(minX, p.x * renderScale_.x);
            maxX = std::max(maxX, p.x * renderScale_.x);
            minY = std::min(minY, p.y * renderScale_.y);
            maxY = std::max(maxY, p.y * renderScale_.y);
        }
    }
    const int left = std::max(0, static_cast<int>(std::floor(minX)));
    const int top = std::max(0, static_cast<int>(std::floor(minY)));
    const int right = std::min(outputWidth_, static_cast<int>(std::ceil(maxX)));
    const int bottom = std::min(outputHeight_, static_cast<int>(std::ceil(maxY)));
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

double Renderer::coverageOf(const Drawing& drawing) const {
    double covered = 0;
    for (const Batch& batch : drawing.batches) {
        float minX = 0, minY = 0;
        float maxX = static_cast<float>(outputWidth_), maxY = static_cast<float>(outputHeight_);
        if (batch.clipped) {
            minX = std::max(minX, batch.clip.x * renderScale_.x);
            minY = std::max(minY, batch.clip.y * renderScale_.y);
            maxX = std::min(maxX, (batch.clip.x + batch.clip.w) * renderScale_.x);
            maxY = std::min(maxY, (batch.clip.y + batch.clip.h) * renderScale_.y);
        }
        if (maxX <= minX || maxY <= minY) {
            continue;
        }
        const SDL_Vertex* v = drawing.vertices.data() + batch.firstVertex;
        const int* index = drawing.indices.data() + batch.firstIndex;
        const auto pixel = [&](int i) {
            return SDL_FPoint{v[i].position.x * renderScale_.x, v[i].position.y * renderScale_.y};
        };
        for (size_t i = 0; i + 2 < batch.indexCount; i += 3) {
            covered += clippedTriangleArea(pixel(index[i]), pixel(index[i + 1]),
                                           pixel(index[i + 2]), minX, minY, maxX, maxY);
        }
    }
    return covered;
}

void Renderer::replayShifted(const Drawing& drawing, const SDL_Rect& bounds) {
    // In the picture's own pixels: no scale, its top-left at the bounds' top-left.
    const Vec2 scale = renderScale_;
    const int width = outputWidth_;
    const int height = outputHeight_;
    SDL_RenderSetScale(renderer_, 1, 1);
    renderScale_ = {1, 1};
    outputWidth_ = bounds.w;
    outputHeight_ = bounds.h;
    std::vector<SDL_Vertex> shifted;
    for (const Batch& batch : drawing.batches) {
        SDL_Rect clip{0, 0, bounds.w, bounds.h};
        if (batch.clipped) {
            const int left = static_cast<int>(std::floor(batch.clip.x * scale.x));
            const int top = static_cast<int>(std::floor(batch.clip.y * scale.y));
            clip = {left - bounds.x, top - bounds.y,
                    static_cast<int>(std::ceil((batch.clip.x + batch.clip.w) * scale.x)) - left,
                    static_cast<int>(std::ceil((batch.clip.y + batch.clip.h) * scale.y)) - top};
            if (clip.w <= 0 || clip.h <= 0) {
                continue;
            }
        }
        SDL_RenderSetClipRect(renderer_, &clip);
        shifted.assign(
            drawing.vertices.begin() + static_cast<long>(batch.firstVertex),
            drawing.vertices.begin() + static_cast<long>(batch.firstVertex + batch.vertexCount));
        for (SDL_Vertex& v : shifted) {
            v.position = {v.position.x * scale.x - bounds.x, v.position.y * scale.y - bounds.y};
        }
        send(batch.key, &clip, shifted.data(), shifted.size(),
             drawing.indices.data() + batch.firstIndex, batch.indexCount);
    }
    renderScale_ = scale;
    outputWidth_ = width;
    outputHeight_ = height;
}

void Renderer::replay(const Drawing& drawing) {
    for (const Batch& batch : drawing.batches) {
        if (batch.clipped) {
            if (batch.clip.w <= 0 || batch.clip.h <= 0) {
                continue;
            }
            SDL_RenderSetClipRect(renderer_, &batch.clip);
        } else {
            SDL_RenderSetClipRect(renderer_, nullptr);
        }
        send(batch.key, batch.clipped ? &batch.clip : nullptr,
             drawing.vertices.data() + batch.firstVertex, batch.vertexCount,
             drawing.indices.data() + batch.firstIndex, batch.indexCount);
    }
}

void Renderer::drawOverOutput(SDL_Texture* texture, const SDL_Rect& bounds, SDL_BlendMode blend) {
    if (bounds.w <= 0 || bounds.h <= 0) {
        return;
    }
    const float x0 = bounds.x / renderScale_.x;
    const float y0 = bounds.y / renderScale_.y;
    const float x1 = (bounds.x + bounds.w) / renderScale_.x;
    const float y1 = (bounds.y + bounds.h) / renderScale_.y;
    const SDL_Color white{255, 255, 255, 255};
    const SDL_Vertex corners[4] = {{{x0, y0}, white, {0, 0}},
                                   {{x1, y0}, white, {1, 0}},
                                   {{x1, y1}, white, {1, 1}},
                                   {{x0, y1}, white, {0, 1}}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    // Over what is there, inside the clip in force: the bands beside a frame stay as drawn.
    send({texture, blend == SDL_BLENDMODE_BLEND ? premultipliedBlend() : blend, true},
         clips_.empty() ? nullptr : &clips_.back(), corners, 4, indices, 6);
}

bool Renderer::drawScaledCopy(SDL_Texture* texture, const SDL_FPoint (&corners)[4],
                              const SDL_FPoint (&uv)[4]) {
    const auto [minX, minY, maxX, maxY] = engine::boundsOf(corners);
    // The pixels whose centres the quad covers, as the rasteriser takes them.
    const int left = std::max(0, static_cast<int>(std::ceil(minX - 0.5f)));
    const int top = std::max(0, static_cast<int>(std::ceil(minY - 0.5f)));
    const int right = std::min(outputWidth_, static_cast<int>(std::ceil(maxX - 0.5f)));
    const int bottom = std::min(outputHeight_, static_cast<int>(std::ceil(maxY - 0.5f)));
    if (right <= left || bottom <= top) {
        return false;
    }
    ScaledCopy* found = nullptr;
    for (ScaledCopy& copy : scaledCopies_) {
        if (copy.source == texture && copy.textureChanges == textureChanges &&
            std::memcmp(copy.corners, corners, sizeof corners) == 0 &&
            std::memcmp(copy.uv, uv, sizeof uv) == 0) {
            found = &copy;
            break;
        }
    }
    if (found == nullptr) {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer_, &info) != 0 ||
            (info.flags & SDL_RENDERER_TARGETTEXTURE) == 0) {
            return false;
        }
        ScaledCopy copy;
        copy.source = texture;
        copy.textureChanges = textureChanges;
        std::memcpy(copy.corners, corners, sizeof corners);
        std::memcpy(copy.uv, uv, sizeof uv);
        copy.bounds = {left, top, right - left, bottom - top};
        copy.picture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                         SDL_TEXTUREACCESS_TARGET, copy.bounds.w, copy.bounds.h);
        if (copy.picture == nullptr) {
            return false;
        }
        SDL_SetTextureScaleMode(copy.picture, SDL_ScaleModeNearest);
        flush();
        if (SDL_SetRenderTarget(renderer_, copy.picture) != 0) {
            SDL_DestroyTexture(copy.picture);
            return false;
        }
        SDL_RenderSetScale(renderer_, 1, 1);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        const SDL_Color white{255, 255, 255, 255};
        SDL_Vertex shifted[4];
        for (int i = 0; i < 4; ++i) {
            shifted[i] = {
                {corners[i].x - static_cast<float>(left), corners[i].y - static_cast<float>(top)},
                white,
                uv[i]};
        }
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        setScaleMode(texture, SDL_ScaleModeLinear);
        SDL_RenderGeometry(renderer_, texture, shifted, 4, indices, 6);
        SDL_SetRenderTarget(renderer_, nullptr);
        applyClip();
        ++geometryCalls_;
        pixelsShaded_ += static_cast<double>(copy.bounds.w) * copy.bounds.h;
        // A side exactly between two pixel centres may go either way: blend the copy over, so
        // that a pixel it left out stays as it was.
        const auto unsure = [](float side) {
            const float fromCentre = side - 0.5f;
            return std::fabs(fromCentre - std::round(fromCentre)) < 1e-3f;
        };
        copy.covered = !unsure(minX) && !unsure(maxX) && !unsure(minY) && !unsure(maxY);
        scaledCopies_.push_back(copy);
        found = &scaledCopies_.back();
    }
    found->used = true;
    flush();
    drawOverOutput(found->picture, found->bounds,
                   found->covered ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return true;
}

void Renderer::releaseUnusedScaledCopies() {
    size_t kept = 0;
    for (ScaledCopy& copy : scaledCopies_) {
        if (copy.used) {
            copy.used = false;
            scaledCopies_[kept++] = copy;
        } else if (copy.picture != nullptr && generation_ == liveGeneration) {
            SDL_DestroyTexture(copy.picture);
        }
    }
    scaledCopies_.resize(kept);
}

void Renderer::setScaleMode(SDL_Texture* texture, SDL_ScaleMode mode) {
    SDL_ScaleMode current = SDL_ScaleModeLinear;
    if (SDL_GetTextureScaleMode(texture, &current) == 0 && current != mode) {
        // The mode is the texture's, not the queued draw's: what is queued goes out first.
        SDL_RenderFlush(renderer_);
        SDL_SetTextureScaleMode(texture, mode);
    }
}

void Renderer::releaseHeldPictures(size_t from) {
    for (size_t i = from; i < held_.size(); ++i) {
        if (held_[i].picture != nullptr && generation_ == liveGeneration) {
            SDL_DestroyTexture(held_[i].picture);
        }
    }
    if (from < held_.size()) {
        held_.resize(from);
    }
    if (from == 0) {
        recorded_.clear();
    }
}

void Renderer::drawTexture(Texture& texture, const Affine& t, Rect local, Rect source, bool flipX,
                           bool flipY, Rgba tint) {
    const TexturePiece whole{local, source};
    drawTexturePieces(texture, t, &whole, 1, flipX, flipY, tint);
}

void Renderer::drawTexturePieces(Texture& texture, const Affine& t, const TexturePiece* pieces,
                                 size_t count, bool flipX, bool flipY, Rgba tint) {
    if (tint.a == 0 || count == 0 || count > kMostPieces || texture.width <= 0 ||
        texture.height <= 0 || texture.designSize.width <= 0 || texture.designSize.height <= 0) {
        return;
    }
    const SDL_Rect fullSize = texture.level(0);
    const float kx = fullSize.w / texture.designSize.width;
    const float ky = fullSize.h / texture.designSize.height;
    const auto texelsOf = [&](Rect source) {
        return Rect{source.minX() * kx, source.minY() * ky, source.size.width * kx,
                    source.size.height * ky};
    };
    const auto cornersOf = [&](Rect local, Vec2(&corners)[4]) {
        corners[0] = t.apply({local.minX(), local.minY()});
        corners[1] = t.apply({local.maxX(), local.minY()});
        corners[2] = t.apply({local.maxX(), local.maxY()});
        corners[3] = t.apply({local.minX(), local.maxY()});
    };
    // The pieces share a scale: the first one chooses the copy they all sample.
    const TexturePiece& first = pieces[0];
    if (first.source.size.width <= 0 || first.source.size.height <= 0) {
        return;
    }
    Vec2 corners[4];
    cornersOf(first.local, corners);
    const Vec2 ratios = pixelsPerTexel(corners, texelsOf(first.source));
    const size_t index = levelFor(texture, ratios);
    const bool halfWillDo =
        index == 0 && texture.levels.empty() && std::max(ratios.x, ratios.y) <= kHalfWillDo;
    if (texture.uploadedAtHalf && !halfWillDo) {
        texture.releaseUpload();
        texture.wantsWhole = true;
    }
    // Read again: levelFor may just have made the smaller copies.
    const SDL_Rect level = texture.level(index);
    const SDL_Rect largest = texture.level(0);
    const float lx = static_cast<float>(level.w) / largest.w;
    const float ly = static_cast<float>(level.h) / largest.h;
    // Each piece's quad: its corners in render units and the texture coordinates they sample.
    SDL_FPoint points[kMostPieces][4];
    SDL_FPoint uv[kMostPieces][4];
    Rect sampled;  // the last piece's source in the copy's texels
    size_t quads = 0;
    for (size_t p = 0; p < count; ++p) {
        Rect local = pieces[p].local;
        if (pieces[p].source.size.width <= 0 || pieces[p].source.size.height <= 0) {
            continue;
        }
        Rect texels = texelsOf(pieces[p].source);
        // Trimmed to the texels that hold something, and as far around them as filtering in
        // the copy sampled reaches (a texel of the half covers two).
        const float reach = halfWillDo && !texture.wantsWhole ? 2 : 1;
        if (!texture.opaque &&
            !trimToContent(texture.content, reach / lx, reach / ly, flipX, flipY, local, texels)) {
            continue;
        }
        cornersOf(local, corners);
        sampled = {level.x + texels.minX() * lx, level.y + texels.minY() * ly,
                   texels.size.width * lx, texels.size.height * ly};
        float u0 = sampled.minX() / texture.width;
        float u1 = sampled.maxX() / texture.width;
        float vTop = sampled.minY() / texture.height;
        float vBottom = sampled.maxY() / texture.height;
        if (flipX) {
            std::swap(u0, u1);
        }
        if (flipY) {
            std::swap(vTop, vBottom);
        }
        for (int i = 0; i < 4; ++i) {
            points[quads][i] = toOutput(corners[i]);
        }
        uv[quads][0] = {u0, vBottom};
        uv[quads][1] = {u1, vBottom};
        uv[quads][2] = {u1, vTop};
        uv[quads][3] = {u0, vTop};
        ++quads;
    }
    if (quads == 0) {
        return;
    }
    SDL_Texture* sdlTexture = upload(texture, halfWillDo);
    if (sdlTexture == nullptr) {
        return;
    }
    const SDL_Color color = outgoing(tint);
    bool nearest = false;
    const auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    const SDL_FPoint(&whole)[4] = points[0];
    if (count == 1 && same(whole[0].y, whole[1].y) && same(whole[1].x, whole[2].x) &&
        same(whole[2].y, whole[3].y) && same(whole[3].x, whole[0].x)) {
        SDL_FPoint pixels[4];
        for (int i = 0; i < 4; ++i) {
            pixels[i] = {whole[i].x * renderScale_.x, whole[i].y * renderScale_.y};
        }
        const float left = std::min(pixels[0].x, pixels[1].x);
        const float top = std::min(pixels[0].y, pixels[3].y);
        const float width = std::fabs(pixels[1].x - pixels[0].x);
        const float height = std::fabs(pixels[3].y - pixels[0].y);
        const auto isWhole = [&](float v) { return same(v, std::round(v)); };
        // Texels falling on pixels one for one, each on a pixel's centre: filtering would
        // give back the texel itself, at four times the cost. Only for a large quad: a small
        // one would split a batch of its texture for little.
        const float outputArea = static_cast<float>(outputWidth_) * outputHeight_;
        nearest = width * height >= kUnfilteredShare * outputArea && isWhole(left) &&
                  isWhole(top) && same(width, sampled.size.width) &&
                  same(height, sampled.size.height) && isWhole(sampled.minX()) &&
                  isWhole(sampled.minY());
        const bool white = color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255;
        if (!nearest && texture.opaque && white && !recording_ &&
            width * height >= kScaledCopyShare * outputArea &&
            drawScaledCopy(sdlTexture, pixels, uv[0])) {
            return;
        }
    }
    BatchQueue::Batch& batch =
        use(sdlTexture, texture.opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND,
            nearest);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (size_t q = 0; q < quads; ++q) {
        const int base = static_cast<int>(batch.vertices.size());
        for (int i = 0; i < 4; ++i) {
            batch.vertices.push_back({points[q][i], color, uv[q][i]});
        }
        for (int i : order) {
            batch.indices.push_back(base + i);
        }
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
    const std::vector<Vec2>& ring = outline(t, points, count);
    const int kept = static_cast<int>(ring.size());
    if (kept < 3) {
        return;
    }
    BatchQueue::Batch& batch = use(nullptr);
    SDL_Color c = outgoing(color);
    int base = static_cast<int>(batch.vertices.size());
    for (Vec2 p : ring) {
        batch.vertices.push_back({toOutput(p), c, {0, 0}});
    }
    for (int i = 1; i + 1 < kept; ++i) {
        batch.indices.push_back(base);
        batch.indices.push_back(base + i);
        batch.indices.push_back(base + i + 1);
    }
}

const std::vector<Vec2>& Renderer::outline(const Affine& t, const Vec2* points, int count) {
    // A twentieth of a pixel: no pixel's centre moves across an edge but where one lay on it.
    const float pixelsPerUnit = std::max(fit_.scaleX, fit_.scaleY);
    return outlines_.outline(t, points, count, pixelsPerUnit > 0 ? 0.05f / pixelsPerUnit : 0);
}

void Renderer::strokePolygon(const Affine& t, const Vec2* points, int count, float width,
                             Rgba color) {
    if (count < 2 || width <= 0 || color.a == 0) {
        return;
    }
    // In output space so the width is the same whichever way the node is turned.
    const std::vector<Vec2>& ring = outline(t, points, count);
    const size_t n = ring.size();
    if (n < 2) {
        return;
    }
    // Line width scales with the node like everything else it draws.
    float scale = std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
    float half = width * scale / 2;
    BatchQueue::Batch& batch = use(nullptr);
    SDL_Color c = outgoing(color);
    int base = static_cast<int>(batch.vertices.size());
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
        Vec2 offset = n1 * half;
        if (miterLength > 1e-3f) {
            miter = miter * (1 / miterLength);
            float cosHalf = miter.x * n1.x + miter.y * n1.y;
            // Very sharp corners would spike; cap the mitre at four half-widths.
            float length = half / std::max(cosHalf, 0.25f);
            offset = miter * length;
        }
        batch.vertices.push_back({toOutput(ring[i] + offset), c, {0, 0}});
        batch.vertices.push_back({toOutput(ring[i] - offset), c, {0, 0}});
    }
    for (size_t i = 0; i < n; ++i) {
        int a = base + static_cast<int>(2 * i);
        int b = base + static_cast<int>(2 * ((i + 1) % n));
        for (int index : {a, a + 1, b, b, a + 1, b + 1}) {
            batch.indices.push_back(index);
        }
    }
}

void Renderer::pushClip(const Affine& t, Rect local) {
    Vec2 corners[4] = {t.apply({local.minX(), local.minY()}), t.apply({local.maxX(), local.minY()}),
                       t.apply({local.maxX(), local.maxY()}),
                       t.apply({local.minX(), local.maxY()})};
    const auto [minX, minY, maxX, maxY] = engine::boundsOf(corners);
    // Whole render units, growing outwards; on a frame that fills the output these are whole
    // design units, which SDL's scale then maps.
    const SDL_FPoint topLeft = toOutput({minX, maxY});
    const SDL_FPoint bottomRight = toOutput({maxX, minY});
    const int left = static_cast<int>(std::floor(topLeft.x));
    const int top = static_cast<int>(std::floor(topLeft.y));
    SDL_Rect rect{left, top, static_cast<int>(std::ceil(bottomRight.x)) - left,
                  static_cast<int>(std::ceil(bottomRight.y)) - top};
    if (!clips_.empty()) {
        SDL_Rect outer = clips_.back();
        SDL_Rect inner;
        if (!SDL_IntersectRect(&outer, &rect, &inner)) {
            inner = {outer.x, outer.y, 0, 0};
        }
        rect = inner;
    }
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
    SDL_RenderPresent(renderer_);
    if (waitForEachFrame_) {
        waitForOlderFrames();
    }
}

void Renderer::waitForOlderFrames() {
    // Without a display nothing waits for a frame to be drawn, and a software rasteriser then
    // queues frames, and their memory, without end. A window's swap chain holds two pictures,
    // one shown while the next is drawn: so here, one frame drawing while the next is built.
#if !defined(__EMSCRIPTEN__)
    constexpr size_t kFramesInFlight = 1;
    // Asked of each renderer's own GL: the library may have been loaded again since.
    if (fenceFunctions_[0] == nullptr) {
        fenceFunctions_[0] = SDL_GL_GetProcAddress("glFenceSync");
        fenceFunctions_[1] = SDL_GL_GetProcAddress("glClientWaitSync");
        fenceFunctions_[2] = SDL_GL_GetProcAddress("glDeleteSync");
    }
    const auto fenceSync = reinterpret_cast<FenceSync>(fenceFunctions_[0]);
    const auto clientWaitSync = reinterpret_cast<ClientWaitSync>(fenceFunctions_[1]);
    const auto deleteSync = reinterpret_cast<DeleteSync>(fenceFunctions_[2]);
    GLsync fence = nullptr;
    if (!fencesMissing_ && fenceSync != nullptr && clientWaitSync != nullptr &&
        deleteSync != nullptr && SDL_GL_GetCurrentContext() != nullptr) {
        fence = fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    if (fence != nullptr) {
        frameFences_.push_back(fence);
        while (frameFences_.size() > kFramesInFlight) {
            auto* oldest = static_cast<GLsync>(frameFences_.front());
            frameFences_.pop_front();
            clientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
            deleteSync(oldest);
        }
        return;
    }
#endif
    // No fences (the browser, not GL, or too old a GL): reading a pixel back waits for the frame.
    fencesMissing_ = true;
    SDL_Rect pixel{0, 0, 1, 1};
    uint32_t value = 0;
    SDL_RenderReadPixels(renderer_, &pixel, SDL_PIXELFORMAT_RGBA32, &value, sizeof value);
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
