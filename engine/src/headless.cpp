/*
 * Starts and stops the engine's shared objects for a run with a fixed frame interval, and reads
 * and compares pictures. One static state holds the data directory, whose path also marks a run as
 * started: starting again first stops the earlier run. The directory has to be chosen before the
 * settings open, because their database lies inside it. A stop closes them before it removes a
 * temporary directory.
 */
#include "engine/headless.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/audio.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"

namespace engine {

namespace {

struct HeadlessState {
    std::string dataDir;
    bool temporary = false;
};

HeadlessState& state() {
    static HeadlessState current;
    return current;
}

// Runs from stopHeadless() and again at exit. Clearing the flag makes the second call do nothing,
// and a directory given by the caller, which never sets it, is left in place.
void removeTemporaryDir() {
    HeadlessState& s = state();
    if (s.temporary && !s.dataDir.empty()) {
        std::error_code error;
        std::filesystem::remove_all(s.dataDir, error);
    }
    s.temporary = false;
}

std::string makeTemporaryDir() {
    // Gone at exit too, for a program that never stops its headless run (a fuzzer's runs end
    // in exit()): each left a copy of its data behind.
    static const bool removedAtExit = std::atexit(removeTemporaryDir) == 0;
    (void)removedAtExit;
    std::error_code error;
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / "dotweave-XXXXXX").string();
    // mkdtemp writes the chosen letters over the X's in place, so the pattern is the directory's
    // path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        log("Headless: cannot make a temporary directory");
        return "";
    }
    return pattern;
}

}  // namespace

void startHeadless(const HeadlessOptions& options) {
    if (!state().dataDir.empty()) {
        stopHeadless();
    }
    SceneRunner& runner = SceneRunner::instance();
    runner.reset();
    runner.setHeadless(true);
    runner.setRenderingEnabled(options.render);
    runner.setFrameInterval(1.0f / 60);
    const Size asked{static_cast<float>(options.windowWidth),
                     static_cast<float>(options.windowHeight)};
    if (runner.renderer() != nullptr && runner.getViewSize() != asked) {
        // An offscreen window's drawing surface keeps the size it was opened at.
        runner.destroyView();
    }
    runner.setViewSize(options.windowWidth, options.windowHeight);
    runner.setDesignResolution({768, 1366});

    Files& files = Files::instance();
    files.setAssetRoots({DOTWEAVE_ASSET_DIR, DOTWEAVE_GENERATED_ASSET_DIR});
    if (!options.searchPaths.empty()) {
        files.setSearchPaths(options.searchPaths);
    }
    HeadlessState& s = state();
    s.temporary = options.dataDir.empty();
    s.dataDir = s.temporary ? makeTemporaryDir() : options.dataDir;
    files.setWritablePath(s.dataDir);
    // Read back as Files holds it: the settings name below is appended with no separator, so this
    // path has to end in one.
    s.dataDir = files.getWritablePath();

    if (options.seed) {
        Random::setFixedSeed(*options.seed);
    } else {
        Random::clearFixedSeed();
    }
    Settings::instance().open(s.dataDir + "settings.db");
    Audio::instance().open(options.nullAudio);
    if (options.render && runner.renderer() == nullptr) {
        runner.destroyView();  // a view opened while drawing was off has no window
    }
    // A missing view does not end the run; it goes on with drawing off.
    if (options.render && !runner.hasView() && !runner.createView("DotWeave")) {
        log("Headless: no offscreen view; drawing is off");
        runner.setRenderingEnabled(false);
    }
}

void stopHeadless() {
    SceneRunner::instance().reset();
    Settings::instance().close();
    Audio::instance().close();
    removeTemporaryDir();
    state().dataDir.clear();
}

std::string headlessDataDir() {
    return state().dataDir;
}

}  // namespace engine

namespace engine {

std::vector<uint8_t> Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return {0, 0, 0, 0};
    }
    // Four bytes a pixel, rows from the top: in a picture 10 wide, (3, 2) starts at (2 * 10 + 3) *
    // 4 = 92.
    const auto offset = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba.begin() + offset, rgba.begin() + offset + 4};
}

Picture readPicture(const std::string& path) {
    Picture picture;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        log("Headless: cannot read picture %s", path.c_str());
        return picture;
    }
    // The format names a packed 32-bit value, so on a little-endian machine the bytes lie in
    // memory as red, green, blue, alpha.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        return picture;
    }
    picture.width = rgba->w;
    picture.height = rgba->h;
    picture.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
    // Copied row by row because a surface's pitch may be longer than its pixels; the picture keeps
    // no such padding.
    for (int row = 0; row < rgba->h; ++row) {
        std::memcpy(picture.rgba.data() + static_cast<size_t>(row) * rgba->w * 4,
                    pixels + static_cast<size_t>(row) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return picture;
}

size_t countDifferentPixels(const Picture& a, const Picture& b, int tolerance) {
    if (a.width != b.width || a.height != b.height) {
        // Pictures of different sizes differ in every pixel of the larger: 10x10 against 20x6
        // gives 120.
        return static_cast<size_t>(std::max(a.width * a.height, b.width * b.height));
    }
    size_t different = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        for (size_t c = 0; c < 4; ++c) {
            // A difference equal to the tolerance still matches: with 2, 100 and 102 agree and 100
            // and 103 do not. The break counts a pixel once, however many channels differ.
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance) {
                ++different;
                break;
            }
        }
    }
    return different;
}

}  // namespace engine
