// Start-up: the working database "stage" and the process-wide objects.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/files.h"
#include "engine/folder_lock.h"
#include "engine/log.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "level/game_option.h"
#include "screens/app_delegate.h"
#include "screens/working_database.h"
#include "startup_fixture.h"
#include "store/data_helper.h"
#include "store/setting_keys.h"

namespace {

using namespace startup;

TEST_F(StartupTest, FirstStartCopiesTheShippedDatabase) {
    start();
    EXPECT_EQ(engine::Files::instance().getSearchPaths(),
              (std::vector<std::string>{"data", "res", "fonts", "sound"}));
    ASSERT_FALSE(logLines_.empty());
    EXPECT_EQ(logLines_[0], stage().string());
    EXPECT_TRUE(logged("source example path " DOTWEAVE_BINARY_DIR "/assets/Data.db"));
    EXPECT_TRUE(copied());
    EXPECT_EQ(stamp(), "28062016");
    EXPECT_EQ(readBytes(stage()), shippedBytes());
    EXPECT_FALSE(fs::exists(dataDir() / "stage.bak"));
    EXPECT_FALSE(fs::exists(dataDir() / "stage.tmp"));
    ASSERT_NE(SQLiteHelper::getInstance(), nullptr);
    EXPECT_NE(GameOption::getInstance(), nullptr);
    EXPECT_FALSE(hasProgress());
    recordProgress();
    EXPECT_TRUE(hasProgress());
}

TEST_F(StartupTest, LaterStartsKeepProgressUnlessStampOrFileIsGone) {
    start();
    recordProgress();

    start();
    EXPECT_FALSE(copied());
    EXPECT_TRUE(hasProgress());

    endProcess();
    fs::remove(stage());
    start();
    EXPECT_TRUE(copied());
    EXPECT_EQ(readBytes(stage()), shippedBytes());
    EXPECT_FALSE(fs::exists(dataDir() / "stage.bak"));
}

// A stamp other than this version's says nothing about the records: a stage that holds some
// is kept (logged) and the stamp written again; only one without a record is copied again.
TEST_F(StartupTest, OtherStampKeepsTheRecordsAndIsWrittenAgain) {
    for (const char* otherStamp : {"27062016", "29062016", " 28062016"}) {
        start();
        recordProgress();
        endProcess();
        engine::Settings::instance().setString(setting::kDBKey, otherStamp);

        start();
        EXPECT_FALSE(copied()) << otherStamp;
        EXPECT_TRUE(loggedPart("kept with its records")) << otherStamp;
        EXPECT_EQ(stamp(), "28062016");
        EXPECT_TRUE(hasProgress()) << otherStamp;
    }
    EXPECT_FALSE(fs::exists(dataDir() / "stage.bak"));

    endProcess();
    fs::remove(stage());
    start();
    endProcess();
    engine::Settings::instance().setString(setting::kDBKey, "27062016");
    start();
    EXPECT_TRUE(copied());
    EXPECT_EQ(stamp(), "28062016");
}

// A stage that is not a progress database is set aside, never over one set aside earlier; an
// empty one holds nothing and is only replaced.
TEST_F(StartupTest, DamagedStageIsSetAsideAndCopiedAgain) {
    struct Case {
        std::string bytes;
        const char* keptAs;
    } cases[] = {
        {"not a database at all", "stage.damaged.1"},
        {std::string(4096, '\x7f'), "stage.damaged.2"},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        start();
        endProcess();
        writeBytes(stage(), c.bytes);
        start();
        EXPECT_TRUE(copied());
        EXPECT_EQ(readBytes(stage()), shippedBytes());
        if (c.keptAs) {
            EXPECT_EQ(readBytes(dataDir() / c.keptAs), c.bytes);
        }
        recordProgress();
        EXPECT_TRUE(hasProgress());
    }
    EXPECT_EQ(readBytes(dataDir() / "stage.damaged.1"), cases[0].bytes);
    EXPECT_FALSE(fs::exists(dataDir() / "stage.damaged.3"));
}

// Set-aside copies are numbered on and never overwritten; past a few the oldest go.
TEST_F(StartupTest, SetAsideCopiesAreBounded) {
    const int made = WorkingDatabase::kKeptAside + 2;
    for (int n = 1; n <= made; ++n) {
        endProcess();
        writeBytes(stage(), "damage number " + std::to_string(n));
        start();
    }
    for (int n = 1; n <= made; ++n) {
        fs::path copy = dataDir() / ("stage.damaged." + std::to_string(n));
        if (n <= made - WorkingDatabase::kKeptAside) {
            EXPECT_FALSE(fs::exists(copy)) << copy;
        } else {
            EXPECT_EQ(readBytes(copy), "damage number " + std::to_string(n));
        }
    }
}

// A damaged or lost settings store reads "DBKey" as empty. Beside a whole progress database
// that means the stamp was lost, not that the database changed: the records stay.
TEST_F(StartupTest, LostStampKeepsTheProgress) {
    start();
    recordProgress();
    endProcess();
    std::string settingsPath = (dataDir() / "settings.db").string();
    engine::Settings::instance().close();
    writeBytes(settingsPath, std::string(8192, 'x'));
    engine::Settings::instance().open(settingsPath);

    start();
    EXPECT_TRUE(logged(stage().string() + " kept, its version stamp was lost"));
    EXPECT_FALSE(copied());
    EXPECT_EQ(stamp(), "28062016");
    EXPECT_TRUE(hasProgress());

    // The same when the store is simply gone.
    endProcess();
    engine::Settings::instance().close();
    fs::remove(settingsPath);
    engine::Settings::instance().open(settingsPath);
    start();
    EXPECT_FALSE(copied());
    EXPECT_EQ(stamp(), "28062016");
    EXPECT_TRUE(hasProgress());
    EXPECT_FALSE(fs::exists(dataDir() / "stage.bak"));
}

// A crash in the middle of a write to a file in rollback-journal mode (as older copies are)
// leaves a hot journal: that is a whole database once the journal is rolled back, not a
// damaged one.
TEST_F(StartupTest, InterruptedWriteIsRolledBackNotSetAside) {
    start();
    recordProgress();
    endProcess();
    fs::create_directory(root_ / "crash");
    fs::copy_file(stage(), root_ / "crash" / "stage");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open((root_ / "crash" / "stage").c_str(), &writer), SQLITE_OK);
    // A tiny cache makes the open transaction spill changed pages into the file itself.
    sqlite3_exec(writer,
                 "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 2; BEGIN; "
                 "CREATE TABLE filler (x BLOB); "
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                 "INSERT INTO filler SELECT randomblob(2000) FROM n; "
                 "DELETE FROM info;",
                 nullptr, nullptr, nullptr);
    // The files as a killed process leaves them.
    fs::copy_file(root_ / "crash" / "stage", stage(), fs::copy_options::overwrite_existing);
    fs::copy_file(root_ / "crash" / "stage-journal", dataDir() / "stage-journal");
    sqlite3_close(writer);
    ASSERT_GT(fs::file_size(dataDir() / "stage-journal"), 0u);

    start();
    EXPECT_FALSE(copied());
    EXPECT_FALSE(fs::exists(dataDir() / "stage.damaged"));
    EXPECT_TRUE(hasProgress());
    EXPECT_TRUE(SQLiteHelper::getInstance()->performQuery("SELECT * FROM filler").empty());
}

// The game never closes its database: a killed game leaves its last clears in stage-wal.
TEST_F(StartupTest, ClearsInTheWriteAheadLogSurviveAKill) {
    start();
    recordProgress();
    // The files as a killed process leaves them (closing would fold the log into stage).
    fs::create_directory(root_ / "killed");
    fs::copy_file(stage(), root_ / "killed" / "stage");
    fs::copy_file(dataDir() / "stage-wal", root_ / "killed" / "stage-wal");
    endProcess();
    ASSERT_GT(fs::file_size(root_ / "killed" / "stage-wal"), 0u);
    for (const char* stampAtRestart : {"28062016", "27062016"}) {
        endProcess();
        fs::copy_file(root_ / "killed" / "stage", stage(), fs::copy_options::overwrite_existing);
        fs::copy_file(root_ / "killed" / "stage-wal", dataDir() / "stage-wal",
                      fs::copy_options::overwrite_existing);
        engine::Settings::instance().setString(setting::kDBKey, stampAtRestart);
        start();
        EXPECT_FALSE(fs::exists(dataDir() / "stage.damaged.1")) << stampAtRestart;
        EXPECT_FALSE(copied()) << stampAtRestart;
        EXPECT_TRUE(hasProgress()) << stampAtRestart;
    }
}

// What SQLite left beside a stage that is gone belongs to no file: it never reaches the copy.
TEST_F(StartupTest, LeftoversOfAMissingStageAreNotAppliedToTheCopy) {
    start();
    recordProgress();
    std::string log = readBytes(dataDir() / "stage-wal");
    endProcess();
    fs::remove(stage());
    writeBytes(dataDir() / "stage-wal", log);
    start();
    EXPECT_TRUE(copied());
    EXPECT_FALSE(hasProgress());
    EXPECT_EQ(readBytes(dataDir() / "stage.stale-wal"), log);
    recordProgress();
    EXPECT_TRUE(hasProgress());
}

TEST_F(StartupTest, UnusableDataDbNeverReplacesAGoodStage) {
    const std::string empty, garbage = "SQLite format 3 but torn";
    struct Case {
        const char* what;
        const std::string* shipped;
    } cases[] = {{"missing", nullptr}, {"empty", &empty}, {"garbage", &garbage}};
    for (const Case& c : cases) {
        engine::Files::instance().setAssetRoots(savedRoots_);
        start();
        recordProgress();
        engine::Settings::instance().setString(setting::kDBKey, "27062016");
        shipDatabase(c.shipped);
        start();
        EXPECT_FALSE(copied()) << c.what;
        EXPECT_TRUE(hasProgress()) << c.what;
        EXPECT_FALSE(fs::exists(dataDir() / "stage.tmp")) << c.what;
    }
}

// With no usable Data.db on the first start the game runs without a progress database: the
// clears of those runs are kept in the journal, and the next start with a good one puts the
// database in place and writes them into it.
TEST_F(StartupTest, FirstStartWithoutDataDbRecoversLater) {
    shipDatabase(nullptr);
    for (int i = 0; i < 2; ++i) {
        start();
        recordProgress();
        EXPECT_TRUE(hasProgress());
        EXPECT_TRUE(loggedPart("kept until the progress database can take it"));
    }

    engine::Files::instance().setAssetRoots(savedRoots_);
    start();
    EXPECT_TRUE(copied());
    EXPECT_TRUE(logged("1 cleared levels from stage.pending written into the progress database"))
        << logText();
    EXPECT_TRUE(hasProgress());
    EXPECT_EQ(SQLiteHelper::getInstance()->performQuery("SELECT * FROM info").size(), 1u);
    // The empty databases made meanwhile held nothing worth keeping.
    for (const fs::directory_entry& entry : fs::directory_iterator(dataDir())) {
        EXPECT_EQ(entry.path().filename().string().find("stage.damaged"), std::string::npos)
            << entry.path();
    }
}

// An interrupted copy leaves at most stage.tmp behind. The stamp is written only once a copy
// is in place, so a copy that failed is made at the next start.
TEST_F(StartupTest, CopyGoesThroughATemporaryFileAndIsStampedWhenItSucceeded) {
    fs::create_directory(dataDir() / "stage.tmp");  // cannot be opened for writing
    start();
    EXPECT_TRUE(logged("dest example not open"));
    EXPECT_EQ(stamp(), "");

    endProcess();
    fs::remove(dataDir() / "stage.tmp");
    writeBytes(dataDir() / "stage.tmp", "torn half of an earlier copy");
    start();
    EXPECT_TRUE(copied());
    EXPECT_EQ(stamp(), "28062016");
    EXPECT_EQ(readBytes(stage()), shippedBytes());
    EXPECT_FALSE(fs::exists(dataDir() / "stage.tmp"));
}

// The game itself, started twice on one data folder as a player starts it: the second start
// copies nothing, and the progress and the sound switch of the first are still there.
TEST_F(StartupTest, RealRestartKeepsProgressAndTheSoundSwitch) {
    const std::string game = DOTWEAVE_BINARY_DIR "/src/dotweave";
    ASSERT_TRUE(fs::exists(game)) << game;
    fs::path folder = root_ / "player";
    fs::create_directories(folder);
    writeBytes(root_ / "sound-off.replay", "wait 2\ndown 708 60\nup 708 60\nwait 2\n");
    auto run = [&](const std::string& replay, const std::string& name) {
        std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + game +
                              " --headless --frames 2 --data-dir " + folder.string() +
                              " --dump-state " + (root_ / (name + ".json")).string() + replay +
                              " 2>" + (root_ / (name + ".log")).string();
        EXPECT_EQ(std::system(command.c_str()), 0) << readBytes(root_ / (name + ".log"));
        return nlohmann::json::parse(readBytes(root_ / (name + ".json")), nullptr, false);
    };

    // What the game logs is in the data folder's log file; both starts write to it.
    nlohmann::json first = run(" --replay " + (root_ / "sound-off.replay").string(), "first");
    const std::string firstLog = readBytes(folder / "dotweave.log");
    EXPECT_NE(firstLog.find("dest example open"), std::string::npos);
    {
        SQLiteHelper progress((folder / "stage").string());
        recordProgress();
    }
    nlohmann::json second = run("", "second");
    EXPECT_EQ(readBytes(folder / "dotweave.log").find("dest example", firstLog.size()),
              std::string::npos);
    ASSERT_TRUE(second.is_object());
    EXPECT_EQ(second["scene"], "MainMenuScene");
    EXPECT_EQ(second["settings"]["Sound_On"], false);
    EXPECT_EQ(second["settings"]["DBKey"], "28062016");
    std::vector<std::string> shownSoundPictures;
    for (const nlohmann::json& node : second["nodes"]) {
        std::string file = node.value("file", "");
        if (file.rfind("icon_sound_", 0) == 0 && node["visible"] == true) {
            shownSoundPictures.push_back(file);
        }
    }
    EXPECT_EQ(shownSoundPictures, std::vector<std::string>{"icon_sound_off.png"});
    SQLiteHelper progress((folder / "stage").string());
    EXPECT_TRUE(hasProgress());
}

// Runs the built game with `arguments`; its output lands in root/name.out and root/name.err.
int runGame(const fs::path& root, const std::string& name, const std::string& arguments) {
    const std::string game = DOTWEAVE_BINARY_DIR "/src/dotweave";
    std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + game + " " +
                          arguments + " >" + (root / (name + ".out")).string() + " 2>" +
                          (root / (name + ".err")).string();
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every file of a folder with its bytes and time of change.
std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot(const fs::path& dir) {
    std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        files[entry.path().filename().string()] = {readBytes(entry.path()),
                                                   fs::last_write_time(entry.path())};
    }
    return files;
}

// A second copy of the game on a folder another one holds stops at once with status 3, says
// why, and leaves every file as it was; once the folder is free the game starts on it as usual.
TEST_F(StartupTest, SecondCopyOnAHeldFolderStopsAndTouchesNothing) {
    fs::path folder = root_ / "player";
    std::string play = "--no-render --frames 2 --data-dir " + folder.string();
    ASSERT_EQ(runGame(root_, "first", play), 0) << readBytes(root_ / "first.err");
    auto before = snapshot(folder);
    ASSERT_TRUE(before.count("stage") && before.count("lock"));

    engine::FolderLock held;
    ASSERT_EQ(held.take(folder.string() + "/"), engine::FolderLock::Result::Taken);
    EXPECT_EQ(runGame(root_, "second", play), 3);
    std::string said = readBytes(root_ / "second.err");
    EXPECT_NE(said.find("DotWeave: another copy of the game is using the data folder " +
                        folder.string() + "/; this one stops"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("stage"), std::string::npos) << said;
    EXPECT_EQ(snapshot(folder), before);

    held.release();
    EXPECT_EQ(runGame(root_, "third", play), 0) << readBytes(root_ / "third.err");
}

TEST_F(StartupTest, CommandLineSaysWhatItTakes) {
    EXPECT_EQ(runGame(root_, "help", "--help"), 0);
    std::string help = readBytes(root_ / "help.out");
    EXPECT_NE(help.find("\n--data-dir DIR  "), std::string::npos) << help;
    EXPECT_NE(help.find("3 when another copy"), std::string::npos) << help;
    struct Case {
        const char* arguments;
        const char* message;
    } bad[] = {
        {"--no-such-option", "DotWeave: unknown option \"--no-such-option\""},
        {"--headless stray", "DotWeave: unknown option \"stray\""},
        {"--frames", "DotWeave: --frames needs a number of frames"},
        {"--data-dir", "DotWeave: --data-dir needs a file name"},
    };
    for (const Case& c : bad) {
        EXPECT_EQ(
            runGame(root_, "bad", "--data-dir " + (root_ / "never").string() + " " + c.arguments),
            2)
            << c.arguments;
        EXPECT_NE(readBytes(root_ / "bad.err").find(c.message), std::string::npos)
            << readBytes(root_ / "bad.err");
    }
    EXPECT_FALSE(fs::exists(root_ / "never"));
}

TEST(AppDelegateMoments, BackgroundStopsTheLoopAndForegroundRestartsIt) {
    AppDelegate app;
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    engine::Audio::instance().open(true);
    engine::Audio::instance().setMusicVolume(0.5f);
    app.didEnterBackground();
    EXPECT_TRUE(runner.isLoopStopped());
    app.willEnterForeground();
    EXPECT_FALSE(runner.isLoopStopped());
    EXPECT_FLOAT_EQ(engine::Audio::instance().getMusicVolume(), 0.5f);
    // Ten minutes away count as one frame for the play timer; later frames count as they are.
    EXPECT_FLOAT_EQ(runner.frameTimeAfter(600.0f), 1.0f / 60);
    EXPECT_FLOAT_EQ(runner.frameTimeAfter(0.02f), 0.02f);

    app.initContextAttributes();
    const engine::ContextAttributes& attributes = engine::Application::getContextAttributes();
    EXPECT_EQ(attributes.red + attributes.green + attributes.blue + attributes.alpha, 32);
    EXPECT_EQ(attributes.depth, 24);
    EXPECT_EQ(attributes.stencil, 8);
}

}  // namespace
