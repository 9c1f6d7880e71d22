#include "engine/headless.h"

#include <cstdlib>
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

std::string makeTemporaryDir() {
    std::error_code error;
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / "dotweave-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        log("Headless: cannot make a temporary directory");
        return "";
    }
    return pattern;
}

void removeTemporaryDir() {
    HeadlessState& s = state();
    if (s.temporary && !s.dataDir.empty()) {
        std::error_code error;
        std::filesystem::remove_all(s.dataDir, error);
    }
    s.temporary = false;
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
