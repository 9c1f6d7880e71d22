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
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
#endif
}

// The generation of the renderer alive now (0: none). Textures uploaded to an older one are
// stale: SDL freed them with their renderer.
unsigned liveGeneration = 0;
unsigned lastGeneration = 0;

SDL_Color toSdl(Rgba c) {
    return {c.r, c.g, c.b, c.a};
}

}  // namespace

Texture::Texture(SDL_Surface* s) {
    setSurface(s);
}

Texture::~Texture() {
    setSurface(nullptr);
}

void Texture::setSurface(SDL_Surface* s) {
    if (uploaded != nullptr && generation == liveGeneration) {
        SDL_DestroyTexture(uploaded);
    }
    uploaded = nullptr;
    if (surface != nullptr) {
        SDL_FreeSurface(surface);
    }
    surface = s;
    if (surface != nullptr) {
        width = surface->w;
        height = surface->h;
        opaque = surface->format->Amask == 0 && !SDL_HasColorKey(surface);
    }
}

std::unique_ptr<Renderer> Renderer::create(SDL_Window* window) {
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
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    keepGraphicsDriversLoaded();
    return std::unique_ptr<Renderer>(new Renderer(renderer));
}

Renderer::Renderer(SDL_Renderer* renderer) : renderer_(renderer) {
    generation_ = ++lastGeneration;
    liveGeneration = generation_;
    vertices_.reserve(4096);
    indices_.reserve(6144);
}

Renderer::~Renderer() {
    SDL_DestroyRenderer(renderer_);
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

void Renderer::beginFrame(Size designSize) {
    design_ = designSize;
    geometryCalls_ = 0;
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    if (design_.width > 0 && design_.height > 0) {
        SDL_RenderSetScale(renderer_, width / design_.width, height / design_.height);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
}

SDL_FPoint Renderer::toOutput(Vec2 p) const {
    return {p.x, design_.height - p.y};
}

SDL_Texture* Renderer::upload(Texture& texture) {
    if (texture.uploaded != nullptr && texture.generation == generation_) {
        return texture.uploaded;
    }
    texture.uploaded = nullptr;
    if (texture.surface == nullptr) {
        return nullptr;
    }
    texture.uploaded = SDL_CreateTextureFromSurface(renderer_, texture.surface);
    if (texture.uploaded == nullptr) {
        log("Renderer: cannot upload a %dx%d picture: %s", texture.width, texture.height,
            SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture.uploaded, SDL_BLENDMODE_BLEND);
    texture.generation = generation_;
    return texture.uploaded;
}

void Renderer::use(SDL_Texture* texture, SDL_BlendMode blend) {
    if (texture != batchTexture_ || blend != batchBlend_) {
        flush();
        batchTexture_ = texture;
        batchBlend_ = blend;
    }
}

void Renderer::flush() {
    if (indices_.empty()) {
        vertices_.clear();
        return;
    }
    if (batchTexture_ != nullptr) {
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
    if (tint.a == 0 || texture.width <= 0 || texture.height <= 0) {
        return;
    }
    SDL_Texture* sdlTexture = upload(texture);
    if (sdlTexture == nullptr) {
        return;
    }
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
    int base = static_cast<int>(vertices_.size());
    vertices_.push_back({toOutput(t.apply({local.minX(), local.minY()})), color, {u0, vBottom}});
    vertices_.push_back({toOutput(t.apply({local.maxX(), local.minY()})), color, {u1, vBottom}});
    vertices_.push_back({toOutput(t.apply({local.maxX(), local.maxY()})), color, {u1, vTop}});
    vertices_.push_back({toOutput(t.apply({local.minX(), local.maxY()})), color, {u0, vTop}});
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
        if (ring.empty() || (p - ring.back()).length() > 1e-4f) {
            ring.push_back(p);
        }
    }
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
        Vec2 offset = n1 * half;
        if (miterLength > 1e-3f) {
            miter = miter * (1 / miterLength);
            float cosHalf = miter.x * n1.x + miter.y * n1.y;
            // Very sharp corners would spike; cap the mitre at four half-widths.
            float length = half / std::max(cosHalf, 0.25f);
            offset = miter * length;
        }
        vertices_.push_back({toOutput(ring[i] + offset), c, {0, 0}});
        vertices_.push_back({toOutput(ring[i] - offset), c, {0, 0}});
    }
    for (size_t i = 0; i < n; ++i) {
        int a = base + static_cast<int>(2 * i);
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
    SDL_Rect rect{static_cast<int>(std::floor(minX)),
                  static_cast<int>(std::floor(design_.height - maxY)),
                  static_cast<int>(std::ceil(maxX) - std::floor(minX)),
                  static_cast<int>(std::ceil(maxY) - std::floor(minY))};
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
