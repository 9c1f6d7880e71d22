/*
 * Finds assets by name, reads them whole through SDL, and looks after the folder for saved data.
 * Lookups share firstCandidate(), which builds paths from the search paths and asset roots and
 * lets a callback choose, so existence checks, reads and expected files follow one order. The
 * writable folder is kept separately: it is worked out on first need unless set before, and asset
 * lookups do not search it.
 */
#include "engine/files.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <filesystem>
#include <system_error>

#include "engine/data_file.h"
#include "engine/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string withSlash(std::string path) {
    // An empty path stays empty: a slash here would turn it into the root folder, or double the
    // slash when joined.
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

bool isRegularFile(const std::string& path) {
#ifdef __ANDROID__
    // Packaged assets are not on the file system; SDL reads them from the package.
    if (SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb")) {
        SDL_RWclose(file);
        return true;
    }
    return false;
#else
    // With an error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code error;
    return fs::is_regular_file(path, error);
#endif
}

// The platform's per-user data folder (SDL's preference path on the desktop).
std::string defaultWritablePath() {
#ifdef __EMSCRIPTEN__
    // The page mounts the browser's IndexedDB here and loads it before the game starts.
    return "/data/";
#endif
    char* pref = SDL_GetPrefPath("DotWeave", "DotWeave");
    if (pref != nullptr) {
        std::string path = pref;
        // SDL allocated the string, so it is copied first and then released with SDL's own free.
        SDL_free(pref);
        return withSlash(path);
    }
    log("Files: no per-user data folder (%s); using the working directory", SDL_GetError());
    return withSlash(fs::current_path().string());
}

// Works for strings and byte vectors alike. A file that cannot be opened gives an empty container,
// the same as an empty file.
template <class Container>
Container readWhole(const std::string& path) {
    Container data;
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (file == nullptr) {
        return data;
    }
    Sint64 size = SDL_RWsize(file);
    // Zero also takes the chunk loop, which ends at once if the file is truly empty.
    if (size > 0) {
        data.resize(static_cast<size_t>(size));
        size_t got = SDL_RWread(file, data.data(), 1, data.size());
        // A short read leaves only the bytes that came, without a tail of zeros.
        data.resize(got);
    } else {
        // Size unknown (a stream): read in chunks.
        char chunk[4096];
        size_t got = 0;
        while ((got = SDL_RWread(file, chunk, 1, sizeof chunk)) > 0) {
            data.insert(data.end(), chunk, chunk + got);
        }
    }
    SDL_RWclose(file);
    return data;
}

}  // namespace

Files& Files::instance() {
    static Files files;
    return files;
}

// The order counts: a file present under both roots is taken from the first.
Files::Files() : assetRoots_{DOTWEAVE_ASSET_DIR, DOTWEAVE_GENERATED_ASSET_DIR} {}

// Returns the first path accepted, or an empty string. With search path "hd" and roots A and B,
// "x.png" is tried as A/hd/x.png, B/hd/x.png, A/x.png, B/x.png. A search path therefore outranks a
// root, and a name starting with a slash is tried only as it stands.
std::string Files::firstCandidate(const std::string& name,
                                  const std::function<bool(const std::string&)>& accept) const {
    if (name.empty()) {
        return "";
    }
    if (name.front() == '/') {
        return accept(name) ? name : "";
    }
    for (const std::string& searchPath : searchPaths_) {
        for (const std::string& root : assetRoots_) {
            std::string candidate = withSlash(root) + withSlash(searchPath) + name;
            if (accept(candidate)) {
                return candidate;
            }
        }
    }
    for (const std::string& root : assetRoots_) {
        std::string candidate = withSlash(root) + name;
        if (accept(candidate)) {
            return candidate;
        }
    }
    return "";
}

std::string Files::fullPathForName(const std::string& name) const {
    return firstCandidate(name, isRegularFile);
}

std::optional<Files::ExpectedFile> Files::expectedFileForName(const std::string& name) const {
    if (!expectedSource_) {
        return std::nullopt;
    }
    std::optional<ExpectedFile> found;
    // The path returned is not needed: the callback keeps the source's answer in `found`, and
    // accepting ends the search at the first candidate the source knows.
    firstCandidate(name, [&](const std::string& candidate) {
        found = expectedSource_(candidate);
        return found.has_value();
    });
    return found;
}

void Files::addArrivalListener(std::function<void()> listener) {
    arrivalListeners_.push_back(std::move(listener));
}

// Runs the listeners in the order added. A listener must not add another from inside its call,
// since growing the vector would invalidate this loop.
void Files::filesArrived() const {
    for (const auto& listener : arrivalListeners_) {
        listener();
    }
}

bool Files::isFileExist(const std::string& name) const {
    return !fullPathForName(name).empty();
}

std::string Files::getStringFromFile(const std::string& name) const {
    std::string path = fullPathForName(name);
    if (path.empty()) {
        // Only the log tells a missing file from an empty one; the caller gets an empty result for
        // both.
        log("Files: %s not found", name.c_str());
        return "";
    }
    return readWhole<std::string>(path);
}

std::vector<unsigned char> Files::getBytesFromFile(const std::string& name) const {
    std::string path = fullPathForName(name);
    if (path.empty()) {
        log("Files: %s not found", name.c_str());
        return {};
    }
    return readWhole<std::vector<unsigned char>>(path);
}

std::string Files::getWritablePath() const {
    auto& self = const_cast<Files&>(*this);
    // The default is found on the first request and stored, which is why this const method casts.
    if (self.writablePath_.empty()) {
        self.writablePath_ = defaultWritablePath();
    }
    std::error_code error;
    // Done at every call, so a folder deleted meanwhile comes back. Failure is only logged, and
    // the path is returned all the same.
    fs::create_directories(writablePath_, error);
    if (error) {
        log("Files: cannot create %s: %s", writablePath_.c_str(), error.message().c_str());
    }
    return writablePath_;
}

void Files::setWritablePath(const std::string& path) {
    // Absolute at once: a relative --data-dir names a folder of the starting directory.
    std::error_code error;
    // Started in /games, "a/../b" becomes "/games/b/". An empty path stays empty, which brings the
    // default back at the next getWritablePath().
    fs::path absolute = path.empty() ? fs::path() : fs::absolute(path, error);
    writablePath_ = withSlash(error ? path : absolute.lexically_normal().string());
}

// Does nothing outside the browser build, or when the page offers no such function.
void Files::syncWritable() const {
#ifdef __EMSCRIPTEN__
    // The page's writer: IndexedDB gets the folder's files in the background.
    EM_ASM({
        if (Module.dotweaveSync) {
            Module.dotweaveSync();
        }
    });
#endif
}

// An empty string means there is nothing to tell the player; a page without the state function
// counts as 0.
std::string Files::storageNotice() const {
#ifdef __EMSCRIPTEN__
    // The page knows how its saves went: 0 well, 1 failing (retried), 2 another tab saves.
    switch (
        EM_ASM_INT({ return Module.dotweaveStorageState ? Module.dotweaveStorageState() : 0; })) {
        case 1:
            return "Progress is not being saved: the browser's storage refuses it. Trying again.";
        case 2:
            return "DotWeave is open in another tab: progress here is not saved.";
        default:
            return "";
    }
#else
    // Not getWritablePath(): asked twice a second, it must not try to make the folder again.
    return DataFile::folderWritable(writablePath_.empty() ? getWritablePath() : writablePath_)
               ? ""
               : "This folder cannot be written: progress will not be kept.";
#endif
}

}  // namespace engine
