// Start-up on a data folder someone else prepared: crafted databases, links, FIFOs, folders.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/folder_lock.h"
#include "startup_fixture.h"
#include "store/database_file.h"
#include "support/stage_schema.h"

namespace {

using namespace startup;

// Records a player could have: written into every crafted file that can hold them.
const ProgressRecord kRecords[] = {{0, 0, 3, 9, 41}, {0, 2, 0, 11, 70}, {1, 4, 12, 30, 200}};

void exec(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_close(db);
}

std::string insertRecords(const std::string& table) {
    std::string sql;
    for (const ProgressRecord& r : kRecords) {
        sql += "INSERT INTO " + table + "(mode, grid, level, move, time, star) VALUES (" +
               std::to_string(r.mode) + "," + std::to_string(r.grid) + "," +
               std::to_string(r.level) + "," + std::to_string(r.move) + "," +
               std::to_string(r.time) + ",1);";
    }
    return sql;
}

// The shipped schema holding kRecords, in rollback-journal mode so that it is one file.
void shippedWithRecords(const fs::path& path) {
    testsupport::createStageSchema(path.string());
    exec(path, "PRAGMA journal_mode = DELETE;" + insertRecords("info"));
}

class HostileStageTest : public StartupTest {
protected:
    bool holdsAllRecords() {
        for (const ProgressRecord& r : kRecords) {
            if (!DataHelper::LevelComplate(r.mode, r.grid, r.level)) {
                return false;
            }
        }
        return true;
    }
    // A clear goes into the database itself, not into the journal of pending clears.
    bool takesAClear() {
        recordProgress();
        return hasProgress() && PendingRecords::instance().empty();
    }
};

// Each crafted stage is set aside, nothing of it runs (a view would never end, a trigger would
// wipe the records at the next clear), every record it holds is kept, and the fresh file takes
// clears. 1 GB files are sparse here; their time and memory are measured in the benchmarks.
TEST_F(HostileStageTest, CraftedStagesAreSetAsideWithTheirRecords) {
    const std::string endless =
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
        "SELECT x AS mode, x AS grid, x AS level, 0 AS status, x AS move, x AS time, 1 AS star "
        "FROM n";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> craft;
        bool records;  // whether the file holds kRecords somewhere
    } cases[] = {
        {"view over an endless query",
         [&](const fs::path& p) {
             exec(p, "CREATE TABLE old(mode, grid, level, status, move, time, star);" +
                         insertRecords("old") + "CREATE VIEW info AS " + endless);
         },
         true},
        {"trigger that wipes the records",
         [](const fs::path& p) {
             shippedWithRecords(p);
             exec(p, "CREATE TRIGGER wipe BEFORE INSERT ON info BEGIN DELETE FROM info; END");
         },
         true},
        {"trigger that never ends",
         [&](const fs::path& p) {
             shippedWithRecords(p);
             exec(p, "CREATE TRIGGER freeze AFTER INSERT ON info BEGIN SELECT count(*) FROM (" +
                         endless + "); END");
         },
         true},
        {"renamed column",
         [](const fs::path& p) {
             shippedWithRecords(p);
             exec(p, "ALTER TABLE info RENAME COLUMN move TO mave");
         },
         true},
        {"extra table",
         [](const fs::path& p) {
             shippedWithRecords(p);
             exec(p, "CREATE TABLE extra(x)");
         },
         true},
        {"foreign schema", [](const fs::path& p) { exec(p, "CREATE TABLE notes(text)"); }, false},
        {"zeros past any progress database",
         [](const fs::path& p) {
             writeBytes(p, "");
             fs::resize_file(p, DatabaseFile::kLargestFile + 1);
         },
         false},
        {"1 GB sparse tail",
         [](const fs::path& p) {
             shippedWithRecords(p);
             fs::resize_file(p, 1ull << 30);
         },
         true},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, false},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endProcess();
        for (const auto& entry : fs::directory_iterator(dataDir())) {
            if (entry.path().filename() != "settings.db") {
                fs::remove_all(entry.path());
            }
        }
        c.craft(stage());
        start();
        EXPECT_TRUE(loggedPart("set aside as " + stage().string() + ".damaged.1")) << logText();
        EXPECT_TRUE(fs::is_regular_file(stage()));
        EXPECT_EQ(holdsAllRecords(), c.records);
        EXPECT_TRUE(takesAClear());
        EXPECT_EQ(holdsAllRecords(), c.records);
    }
}

// A second copy of the game that lies beside the folder: the links are refused, the game plays
// on files of its own, and what they point to is never written.
TEST_F(HostileStageTest, LinksAreRefusedAndTheirTargetsUntouched) {
    const fs::path outside = root_ / "outside";
    fs::create_directories(outside);
    shippedWithRecords(outside / "progress");
    const std::string outsideBytes = readBytes(outside / "progress");

    fs::create_symlink(outside / "progress", stage());
    start();
    EXPECT_TRUE(loggedPart("is not a plain file"));
    EXPECT_TRUE(fs::is_regular_file(stage()) && !fs::is_symlink(stage()));
    EXPECT_TRUE(takesAClear());
    EXPECT_FALSE(holdsAllRecords());  // records behind a link are not the game's to take
    endProcess();
    EXPECT_EQ(readBytes(outside / "progress"), outsideBytes);

    // A journal of pending clears linked to a file outside: not read, not written.
    writeBytes(outside / "journal", "someone's file\n");
    fs::remove(dataDir() / PendingRecords::kFileName);
    fs::create_symlink(outside / "journal", dataDir() / PendingRecords::kFileName);
    start();
    EXPECT_TRUE(loggedPart("is a symbolic link; refused"));
    DataHelper::updateLeveLComplate(0, 1, 1, 8, 8);
    PendingRecords::instance().save();
    EXPECT_EQ(readBytes(outside / "journal"), "someone's file\n");
    endProcess();

    // A write-ahead log linked outside would take the clears there.
    fs::remove(dataDir() / PendingRecords::kFileName);
    writeBytes(outside / "wal", "");
    fs::remove(dataDir() / "stage-wal");
    fs::remove(dataDir() / "stage-shm");
    fs::create_symlink(outside / "wal", dataDir() / "stage-wal");
    start();
    EXPECT_TRUE(takesAClear());
    endProcess();
    EXPECT_EQ(readBytes(outside / "wal"), "");
}

// Records of the journal that no play of the shipped levels can give (no such level, fewer
// moves than the level has pairs) never reach the database; a real one does.
TEST_F(HostileStageTest, JournalRecordsNoPlayCanGiveAreRejected) {
    start();
    endProcess();
    PendingRecords& journal = PendingRecords::instance();
    journal.open((dataDir() / PendingRecords::kFileName).string());
    journal.add({0, 0, 99999, 40, 40});  // past the pack's last level
    journal.add({0, 0, 1, 1, 40});       // one move for a level of several pairs
    journal.add({0, 0, 2, 30, 40});
    ASSERT_TRUE(journal.save());
    journal.close();

    start();
    EXPECT_TRUE(DataHelper::LevelComplate(0, 0, 2));
    EXPECT_FALSE(DataHelper::LevelComplate(0, 0, 99999));
    EXPECT_FALSE(DataHelper::LevelComplate(0, 0, 1));
    std::string rejected = readBytes(
        dataDir() / (std::string(PendingRecords::kFileName) + PendingRecords::kRejectedSuffix));
    EXPECT_NE(rejected.find("0 0 99999 40 40"), std::string::npos) << rejected;
    EXPECT_NE(rejected.find("0 0 1 1 40"), std::string::npos) << rejected;
}

// A dangling link in the lock file's place is never followed; the folder itself stays locked.
TEST_F(HostileStageTest, LinkedLockFileStillLocksTheFolder) {
    const fs::path target = root_ / "made-outside";
    fs::create_symlink(target, dataDir() / engine::FolderLock::kFileName);
    std::string folder = dataDir().string() + "/";
    engine::FolderLock first, second;
    EXPECT_EQ(first.take(folder), engine::FolderLock::Result::Taken);
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    EXPECT_EQ(second.take(folder), engine::FolderLock::Result::HeldElsewhere);
    first.release();
    EXPECT_EQ(second.take(folder), engine::FolderLock::Result::Taken);
}

}  // namespace
