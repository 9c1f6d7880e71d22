#include "screens/app_delegate.h"

#include <string>

#include "common/common.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "level/game_option.h"
#include "screens/loading_scene.h"
#include "screens/working_database.h"
#include "store/data_helper.h"
#include "store/pending_records.h"
#include "store/sqlite_helper.h"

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
    engine::Files& files = engine::Files::instance();
    files.setSearchPaths({"data", "res", "fonts", "sound"});
    std::string path = Common::dbFilePath();
    engine::logInfo("%s", path.c_str());
    PendingRecords& pending = PendingRecords::instance();
    pending.open(files.getWritablePath() + PendingRecords::kFileName);
    size_t journalled = pending.records().size();
    WorkingDatabase::Outcome outcome = WorkingDatabase::prepare(path);
    // Both live until the process ends; a second launch in one process reuses them.
    if (!SQLiteHelper::getInstance()) {
        new SQLiteHelper(path);
    }
    if (!pending.empty()) {
        bool written = DataHelper::writePending();
        if (journalled > 0) {
            engine::log("%zu cleared levels from %s %s", journalled, PendingRecords::kFileName,
                        written ? "written into the progress database" : "still pending");
        }
        if (!outcome.setAsideAs.empty()) {
            engine::log("%zu records saved from %s%s", outcome.salvaged, outcome.setAsideAs.c_str(),
                        written ? "" : ", kept pending until the progress database takes them");
        }
    } else if (!outcome.setAsideAs.empty()) {
        engine::log("0 records saved from %s", outcome.setAsideAs.c_str());
    }
    if (!GameOption::getInstance()) {
        new GameOption();
    }
}
