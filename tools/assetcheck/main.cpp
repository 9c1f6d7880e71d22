// assetcheck: loads every asset of the manifest through the engine, headless, and fails on any
// that is missing, unreadable, or not the size the manifest gives.
//   assetcheck [MANIFEST]     (default: the source tree's assets/manifest.txt)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "asset_checker.h"
#include "asset_manifest.h"
#include "engine/headless.h"

int main(int argc, char** argv) {
    const std::string manifestPath =
        argc > 1 ? argv[1] : std::string(DOTWEAVE_SOURCE_DIR) + "/assets/manifest.txt";
    std::vector<std::string> errors;
    const std::optional<AssetManifest> manifest = AssetManifest::load(manifestPath, errors);
    for (const std::string& error : errors) {
        std::fprintf(stderr, "assetcheck: %s: %s\n", manifestPath.c_str(), error.c_str());
    }
    if (!manifest) {
        return 1;
    }

    // A real (dummy) audio device, so the sounds are decoded, not only read.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::HeadlessOptions options;
    options.nullAudio = false;
    options.searchPaths = {"data", "res", "fonts", "sound"};
    engine::startHeadless(options);

    int failed = 0;
    {
        AssetChecker checker;
        for (const ManifestEntry& entry : manifest->entries()) {
            const std::vector<std::string> problems = checker.check(entry);
            if (!problems.empty()) {
                ++failed;
            }
            for (const std::string& problem : problems) {
                std::fprintf(stderr, "assetcheck: %s: %s\n", entry.name.c_str(), problem.c_str());
            }
        }
    }
    engine::stopHeadless();

    std::printf("assetcheck: %zu assets checked, %d with problems\n", manifest->entries().size(),
                failed);
    return failed == 0 && errors.empty() ? 0 : 1;
}
