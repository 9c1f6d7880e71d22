/*
 * Brings the application up: the view, frame rate and design size come first, then launchSetUp,
 * and last the loading scene, which is created only once settings, database and shared objects are
 * ready. Within launchSetUp the stored values are limited and the pending records opened before
 * the database is prepared. Going to the background stops the runner's loop, and returning starts
 * it again.
 */
#include "screens/app_delegate.h"

#include <climits>
#include <string>

#include "common/common.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "level/game_option.h"
#include "level/record_check.h"
#include "screens/loading_scene.h"
#include "screens/working_database.h"
#include "store/data_helper.h"
#include "store/pending_records.h"
#include "store/setting_keys.h"
#include "store/sqlite_helper.h"

namespace {

// Stored values no play writes (an edited or damaged store) read as each reader's default.
void limitStoredValues() {
    engine::Settings& settings = engine::Settings::instance();
    constexpr int kAny = INT_MAX;
    settings.limitInt(setting::kModeSelect, 0, 1);
    settings.limitInt(setting::kGridSelect, 0, 9);
    settings.limitInt(setting::kLevelSelect, 0, kAny);
    settings.limitInt(setting::kStyle, 0, 2);
    settings.limitInt(setting::kHintCount, 0, 3);
    settings.limitInt(setting::kFinishCount, 0, kAny);
    // One key for each of the 2 modes x 10 grids, 20 in all. The lower bound is kLastLevelNone
    // rather than 0, so that "no last level" stays a valid stored value.
    for (int mode = 0; mode <= 1; ++mode) {
        for (int grid = 0; grid <= 9; ++grid) {
            settings.limitInt(setting::lastLevelKey(mode, grid), setting::kLastLevelNone, kAny);
        }
    }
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
    // A view that already exists is kept; when none can be created, launch ends here, before any
    // set-up has run.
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
    limitStoredValues();
    PendingRecords& pending = PendingRecords::instance();
    pending.open(files.getWritablePath() + PendingRecords::kFileName, RecordCheck::possible);
    // Counted before prepare runs, so the first message below covers only what the journal already
    // held, not records salvaged from a database that was set aside.
    size_t journalled = pending.records().size();
    WorkingDatabase::Outcome outcome = WorkingDatabase::prepare(path);
    // Both live until the process ends; a second launch in one process reuses them.
    if (!SQLiteHelper::getInstance()) {
        new SQLiteHelper(path);
    }
    if (!pending.empty()) {
        bool written = DataHelper::writePending();
        // The two messages are independent: with 3 journalled and 2 salvaged records both appear,
        // and both report the result of the same write.
        if (journalled > 0) {
            engine::log("%zu cleared levels from %s %s", journalled, PendingRecords::kFileName,
                        written ? "written into the progress database" : "still pending");
        }
        if (!outcome.setAsideAs.empty()) {
            engine::log("%zu records saved from %s%s", outcome.salvaged, outcome.setAsideAs.c_str(),
                        written ? "" : ", kept pending until the progress database takes them");
        }
    } else if (!outcome.setAsideAs.empty()) {
        // Nothing is pending although a database was set aside, so no record came out of it and
        // the count is a plain 0.
        engine::log("0 records saved from %s", outcome.setAsideAs.c_str());
    }
    if (!GameOption::getInstance()) {
        new GameOption();
    }
}
