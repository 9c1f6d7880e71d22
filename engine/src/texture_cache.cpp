/*
 * Hands out shared textures for picture files and rendered texts, so that equal requests get the
 * same Texture while it stays cached. A picture request goes from name to path to decoded surface;
 * a file still on its way gets an empty texture, which the arrival listener fills in place later.
 * A text request is looked up by its rounded key, and rendered through a font face kept per font
 * name when it is not there. Textures carry a reload function that makes their pixels again from
 * the file or the text.
 */
#include "texture_cache.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/picture_size.h"

namespace engine {

namespace {

// Texts change often (timers, counters, a zooming label drawn sharp at each size): of those no
// label shows any more, the most recent are kept to be shown again, the rest let go with their
// renderer copies.
constexpr size_t kMaxUnusedTexts = 64;

// The static initialiser runs once, so missing decoders are logged a single time. The result is
// true even then: loading goes ahead, and a picture that cannot be decoded fails on its own in
// decodePicture.
bool ensureImage() {
    static bool ready = [] {
        int wanted = IMG_INIT_PNG | IMG_INIT_JPG;
        if ((IMG_Init(wanted) & wanted) != wanted) {
            log("TextureCache: picture decoders incomplete: %s", IMG_GetError());
        }
        return true;
    }();
    return ready;
}

bool ensureTtf() {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        log("TextureCache: cannot start the font engine: %s", TTF_GetError());
        return false;
    }
    return true;
}

}  // namespace

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

TextureCache::TextureCache() {
    Files::instance().addArrivalListener([this] { fillArrived(); });
}

TextureCache::~TextureCache() {
    clear();
}

// True only the first time a message key is seen. Callers put the kind in front ("picture:",
// "font:"), so a font problem does not silence a picture problem of the same name.
bool TextureCache::logOnce(const std::string& what) {
    return reported_.insert(what).second;
}

namespace {

// The last argument makes IMG_Load_RW close the stream itself, on failure too. The stream only
// points into `bytes`, which must therefore outlive the call.
SDL_Surface* decodePicture(const std::vector<unsigned char>& bytes) {
    if (bytes.empty()) {
        return nullptr;
    }
    return IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
}

}  // namespace

// Works on a texture that sprites may already hold, so it changes the object rather than replacing
// it. On failure the texture is left untouched.
bool TextureCache::load(Texture& texture, const std::string& name, const std::string& path) {
    ensureImage();
    std::vector<unsigned char> bytes = Files::instance().getBytesFromFile(path);
    SDL_Surface* surface = decodePicture(bytes);
    if (surface == nullptr) {
        if (logOnce("picture:" + name)) {
            log("Sprite: cannot read picture %s: %s", name.c_str(), IMG_GetError());
        }
        return false;
    }
    texture.setSurface(surface);
    // Follows setSurface so that a size declared in the file has the last word.
    if (auto declared = declaredDesignSize(bytes.data(), bytes.size())) {
        texture.designSize = *declared;
    }
    // Captures copies, since the function outlives this call, and reads the file anew instead of
    // keeping its bytes in memory.
    texture.reload = [path, name] {
        SDL_Surface* again = decodePicture(Files::instance().getBytesFromFile(path));
        if (again == nullptr) {
            log("Sprite: cannot read picture %s again: %s", name.c_str(), IMG_GetError());
        }
        return again;
    };
    return true;
}

std::shared_ptr<Texture> TextureCache::picture(const std::string& name) {
    auto found = pictures_.find(name);
    if (found != pictures_.end()) {
        return found->second;
    }
    Files& files = Files::instance();
    std::string path = files.fullPathForName(name);
    std::shared_ptr<Texture> texture;
    if (!path.empty()) {
        texture = std::make_shared<Texture>();
        if (!load(*texture, name, path)) {
            // The nullptr is cached below, so an unreadable file is not decoded again until
            // clear().
            texture = nullptr;
        }
    } else if (std::optional<Files::ExpectedFile> expected = files.expectedFileForName(name)) {
        // Holds its place at the size it will be drawn at until its pixels come.
        texture = std::make_shared<Texture>();
        texture->designSize = {static_cast<float>(expected->width),
                               static_cast<float>(expected->height)};
        waiting_.insert(name);
    } else if (logOnce("picture:" + name)) {
        log("Sprite: picture %s not found", name.c_str());
    }
    // Missing pictures are cached too, so the file system is asked once.
    pictures_[name] = texture;
    return texture;
}

void TextureCache::fillArrived() {
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        std::string path = Files::instance().fullPathForName(*it);
        if (path.empty()) {
            ++it;
            continue;
        }
        auto texture = pictures_.find(*it);
        if (texture != pictures_.end() && texture->second != nullptr) {
            load(*texture->second, *it, path);
        }
        // The name leaves the set even when loading failed, so a broken file is tried once and its
        // holders keep the empty texture.
        it = waiting_.erase(it);
    }
}

TTF_Font* TextureCache::font(const std::string& name, int size) {
    auto found = fonts_.find(name);
    if (found == fonts_.end()) {
        OpenFont opened;
        if (ensureTtf()) {
            std::string path = Files::instance().fullPathForName(name);
            if (path.empty()) {
                if (logOnce("font:" + name)) {
                    log("Label: font %s not found", name.c_str());
                }
            } else {
                opened.ttf = TTF_OpenFont(path.c_str(), size);
                opened.size = size;
                if (opened.ttf == nullptr && logOnce("font:" + name)) {
                    log("Label: cannot open font %s: %s", name.c_str(), TTF_GetError());
                }
            }
        }
        // A face that failed to open is stored as well, with a null ttf, so later calls return
        // nullptr without another search.
        found = fonts_.emplace(name, opened).first;
    }
    OpenFont& face = found->second;
    // One face a file at the size of the text being drawn: a text drawn while it zooms asks for
    // many sizes, and a face kept open for each would hold its tables and glyphs for good.
    if (face.ttf != nullptr && face.size != size) {
        if (TTF_SetFontSize(face.ttf, size) != 0) {
            if (logOnce("font size:" + name)) {
                log("Label: cannot size font %s to %d: %s", name.c_str(), size, TTF_GetError());
            }
            // face.size keeps its old value, so the next request for this size tries again.
            return nullptr;
        }
        face.size = size;
    }
    return face.ttf;
}

std::shared_ptr<Texture> TextureCache::text(const std::string& text, const std::string& fontName,
                                            float size, float wrapWidth, HAlign align) {
    if (text.empty()) {
        return nullptr;
    }
    // Rounding lets near sizes share one entry: 17.6 and 18.2 both become 18, while 0.2 rounds to
    // 0 and is raised to 1.
    int pixelSize = std::max(1, static_cast<int>(std::lround(size)));
    int wrap = std::max(0, static_cast<int>(std::lround(wrapWidth)));
    TextKey key{text, fontName, pixelSize, wrap, static_cast<int>(align)};
    auto found = textsByKey_.find(key);
    if (found != textsByKey_.end()) {
        // Splicing moves the node to the front without invalidating the iterator held in
        // textsByKey_.
        texts_.splice(texts_.begin(), texts_, found->second);
        return found->second->texture;
    }
    SDL_Surface* surface = renderText(text, fontName, pixelSize, wrap, align);
    if (surface == nullptr) {
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(surface);
    // Drawn again when its pixels are wanted once more, rather than kept beside the renderer's.
    texture->reload = [text, fontName, pixelSize, wrap, align] {
        return TextureCache::instance().renderText(text, fontName, pixelSize, wrap, align);
    };
    texts_.push_front({key, texture});
    textsByKey_[key] = texts_.begin();
    // The local `texture` is a second owner here, so the new text cannot count as unused.
    dropUnusedTexts();
    return texture;
}

bool TextureCache::textLetGo = false;

void TextureCache::dropUnusedTexts() {
    if (!textLetGo) {
        return;
    }
    textLetGo = false;
    size_t kept = 0;
    for (auto entry = texts_.begin(); entry != texts_.end();) {
        // A use count of 1 means only this list holds the text. The walk starts at the most
        // recent, and texts in use do not add to `kept`: with 70 unused, the 6 oldest go.
        if (entry->texture.use_count() == 1 && ++kept > kMaxUnusedTexts) {
            // Goes first, because the key is read from the entry about to be erased.
            textsByKey_.erase(entry->key);
            entry = texts_.erase(entry);
        } else {
            ++entry;
        }
    }
}

SDL_Surface* TextureCache::renderText(const std::string& text, const std::string& fontName,
                                      int pixelSize, int wrap, HAlign align) {
    TTF_Font* ttf = font(fontName, pixelSize);
    if (ttf == nullptr) {
        return nullptr;
    }
    // Set at every rendering, because texts of the same font share one face and the last one may
    // have left another alignment.
    switch (align) {
        case HAlign::Left:
            TTF_SetFontWrappedAlign(ttf, TTF_WRAPPED_ALIGN_LEFT);
            break;
        case HAlign::Center:
            TTF_SetFontWrappedAlign(ttf, TTF_WRAPPED_ALIGN_CENTER);
            break;
        case HAlign::Right:
            TTF_SetFontWrappedAlign(ttf, TTF_WRAPPED_ALIGN_RIGHT);
            break;
    }
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(ttf, text.c_str(), white, static_cast<Uint32>(wrap));
    if (surface == nullptr && logOnce("text:" + fontName)) {
        log("Label: cannot render text with %s: %s", fontName.c_str(), TTF_GetError());
    }
    return surface;
}

void TextureCache::clear() {
    pictures_.clear();
    waiting_.clear();
    textsByKey_.clear();
    texts_.clear();
    for (auto& [fontName, face] : fonts_) {
        // Null for fonts that could not be opened.
        if (face.ttf != nullptr) {
            TTF_CloseFont(face.ttf);
        }
    }
    fonts_.clear();
    reported_.clear();
}

}  // namespace engine
