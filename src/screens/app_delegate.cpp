#include "screens/app_delegate.h"

#include <filesystem>

#include "common/common.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "level/game_option.h"
#include "screens/loading_scene.h"
#include "store/database_file.h"
#include "store/setting_keys.h"
#include "store/sqlite_helper.h"

namespace {

constexpr char kShippedDatabase[] = "Data.db";
constexpr char kWorkingDatabase[] = "stage";

// A working database that is not one (torn, overwritten, wrong file) is moved out of the way
// rather than deleted, and the shipped one takes its place.
bool setAsideIfDamaged(const std::string& path) {
    if (DatabaseFile::holdsProgressTable(path)) {
        return false;
    }
    std::string asidePath = path + ".damaged";
    engine::log("%s is not a progress database, set aside as %s", path.c_str(), asidePath.c_str());
    std::error_code error;
    std::filesystem::rename(path, asidePath, error);
    if (error) {
        engine::log("cannot set aside %s: %s", path.c_str(), error.message().c_str());
    }
    // A journal beside it belongs to the old file and must never be applied to the new one.
    std::filesystem::rename(path + "-journal", asidePath + "-journal", error);
    return true;
}

bool mustCopyDatabase(const std::string& path) {
    std::error_code error;
    // Checked first whatever the stamp says, so that a file about to be kept as stage.bak is
    // whole (an interrupted write rolled back).
    if (!std::filesystem::exists(path, error) || setAsideIfDamaged(path)) {
        return true;
    }
    return engine::Settings::instance().getString(setting::kDBKey, setting::kDBKeyDefault) !=
           setting::kDBVersion;
}

}  // namespace

void AppDelegate::initContextAttributes() {
    engine::ContextAttributes attributes;
    attributes.red = attributes.green = attributes.blue = attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    setContextAttributes(attributes);
}

bool AppDelegate::didFinishLaunching() {
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    if (!runner.hasView() && !runner.createView("DotWeave")) {
        engine::log("no view, cannot start");
        return false;
    }
    runner.setFrameInterval(1.0f / 60);
    runner.setDesignResolution(engine::Size(768, 1366));
    launchSetUp();
    runner.runWithScene(LoadingScene::createScene());
    return true;
}

void AppDelegate::didEnterBackground() {
    engine::SceneRunner::instance().stopLoop();
}

void AppDelegate::willEnterForeground() {
    engine::SceneRunner::instance().startLoop();
}

void AppDelegate::launchSetUp() {
    engine::Files::instance().setSearchPaths({"data", "res", "fonts", "sound"});
    std::string path = Common::dbFilePath();
    engine::log("%s", path.c_str());
    if (mustCopyDatabase(path)) {
        engine::Settings::instance().setString(setting::kDBKey, setting::kDBVersion);
        if (DatabaseFile::holdsProgressTable(
                engine::Files::instance().getBytesFromFile(kShippedDatabase))) {
            Common::copyFileToDoc(kShippedDatabase, kWorkingDatabase);
        } else {
            engine::log("%s is not a progress database, %s kept", kShippedDatabase, path.c_str());
        }
    }
    // Both live until the process ends; a second launch in one process reuses them.
    if (!SQLiteHelper::getInstance()) {
        new SQLiteHelper(path);
    }
    if (!GameOption::getInstance()) {
        new GameOption();
    }
}
