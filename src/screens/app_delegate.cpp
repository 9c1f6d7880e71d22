#include "screens/app_delegate.h"

#include <filesystem>
#include <string>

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

// The first of name, name-2, name-3 ... that is free, so nothing set aside earlier is lost.
std::string freeName(const std::string& name) {
    std::string candidate = name;
    std::error_code error;
    for (int n = 2; std::filesystem::exists(candidate, error); ++n) {
        candidate = name + "-" + std::to_string(n);
    }
    return candidate;
}

// Moves a database and the files SQLite keeps beside it to asidePath. A journal or
// write-ahead log left behind would be applied to the file that takes the old one's place.
void setAside(const std::string& path, const std::string& asidePath) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::error_code error;
        if (std::filesystem::exists(path + suffix, error)) {
            std::filesystem::rename(path + suffix, asidePath + suffix, error);
            if (error) {
                engine::log("cannot set aside %s%s: %s", path.c_str(), suffix,
                            error.message().c_str());
            }
        }
    }
}

bool mustCopyDatabase(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        setAside(path, path + ".stale");
        return true;
    }
    // Opening it rolls back an interrupted write and folds in the write-ahead log, so a file
    // kept from here on (as it is, or as stage.bak) is whole. One that does not open as a
    // progress database is kept aside rather than deleted.
    if (!DatabaseFile::holdsProgressTable(path)) {
        if (DatabaseFile::holdsNothing(path)) {
            // As SQLite makes it when it opens a missing file: nothing to keep.
            engine::log("%s is empty, copied again", path.c_str());
            std::filesystem::remove(path, error);
            setAside(path, path + ".stale");
        } else {
            std::string asidePath = freeName(path + ".damaged");
            engine::log("%s is not a progress database, set aside as %s", path.c_str(),
                        asidePath.c_str());
            setAside(path, asidePath);
        }
        return true;
    }
    engine::Settings& settings = engine::Settings::instance();
    std::string stamp = settings.getString(setting::kDBKey, setting::kDBKeyDefault);
    if (stamp.empty()) {
        // No stamp beside a whole progress database: the settings were lost (a damaged store
        // reads as empty), not the database changed. The player's records stay.
        engine::log("%s kept, its version stamp was lost", path.c_str());
        settings.setString(setting::kDBKey, setting::kDBVersion);
        return false;
    }
    return stamp != setting::kDBVersion;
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
    runner.setWindowIcon("icon.png");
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
