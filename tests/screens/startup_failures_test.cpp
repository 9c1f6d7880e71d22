// Start-up and recording when the progress database is busy, damaged or on a full disk. Every
// row checks afterwards that each level cleared before is still recorded, that "stage" passes
// SQLite's integrity check, and that the log says what happened.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "engine/folder_lock.h"
#include "startup_fixture.h"
#include "store/progress_record.h"
#include "store/record_salvage.h"
#include "support/stage_pages.h"

namespace {

using namespace startup;

// Another program's connection to a file, holding it as `sql` leaves it.
class Holder {
public:
    Holder(const fs::path& path, const char* sql) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
    }
    ~Holder() { release(); }
    void release() {
        if (db_) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }

private:
    sqlite3* db_ = nullptr;
};

// Rows of a database as another program reads them.
std::map<ProgressRecord::Key, std::pair<int, int>> storedRecords(const fs::path& path,
                                                                 bool& whole) {
    std::map<ProgressRecord::Key, std::pair<int, int>> stored;
    sqlite3* db = nullptr;
    whole = false;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        whole = sqlite3_step(check) == SQLITE_ROW &&
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, "SELECT mode, grid, level, move, time FROM info", -1, &rows,
                           nullptr);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            stored[{sqlite3_column_int(rows, 0), sqlite3_column_int(rows, 1),
                    sqlite3_column_int(rows, 2)}] = {sqlite3_column_int(rows, 3),
                                                     sqlite3_column_int(rows, 4)};
        }
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    return stored;
}

class StartupFailureTest : public StartupTest {
protected:
    // The level of the n-th clear of a test, each a different one, in no fewer moves than a
    // level of the shipped packs has pairs: a record of fewer is of no possible play.
    static ProgressRecord clearNumber(int n) {
        return {n % 2, n / 2 % 10, n / 20, 30 + n % 11, 20 + n % 97};
    }
    // Clears `count` more levels, as the play screen records them.
    void clearLevels(int count) {
        for (int i = 0; i < count; ++i, ++clears_) {
            ProgressRecord record = clearNumber(clears_);
            DataHelper::updateLeveLComplate(record.mode, record.grid, record.level, record.move,
                                            record.time);
            cleared_.add(record);
        }
    }
    // Every level cleared so far is in the file `path` with its best moves and time, and the
    // file is whole; but for the levels whose bytes are gone (`bytesGone`: they may be
    // missing, or be kept with other values). Returns the levels stored that no one cleared.
    size_t expectEveryClearKept(const fs::path& path,
                                const std::set<ProgressRecord::Key>& bytesGone = {}) {
        bool whole = false;
        auto stored = storedRecords(path, whole);
        EXPECT_TRUE(whole) << path;
        for (const auto& [key, record] : cleared_) {
            auto found = stored.find(key);
            if (found == stored.end()) {
                EXPECT_TRUE(bytesGone.count(key))
                    << "lost " << record.mode << "/" << record.grid << "/" << record.level;
                continue;
            }
            if (!bytesGone.count(key)) {
                EXPECT_EQ(found->second, std::make_pair(record.move, record.time))
                    << record.mode << "/" << record.grid << "/" << record.level;
            }
        }
        size_t strangers = 0;
        for (const auto& entry : stored) {
            auto [mode, grid, level] = entry.first;
            strangers += cleared_.find(mode, grid, level) ? 0 : 1;
        }
        return strangers;
    }
    // Files set aside so far, removed (a round of a table starts from the same folder).
    size_t removeSetAside() {
        size_t count = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(dataDir())) {
            if (entry.path().filename().string().rfind("stage.damaged", 0) == 0) {
                fs::remove(entry.path());
                ++count;
            }
        }
        return count;
    }
    void removeStage() {
        endProcess();
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            fs::remove(stage().string() + suffix);
        }
    }
    // The stage as it stood: the game ended cleanly, so it is one file.
    void putBack(const std::string& bytes) {
        removeStage();
        writeBytes(stage(), bytes);
    }

    int clears_ = 0;
    ProgressRecordSet cleared_;
};

// A backup tool or the sqlite3 shell holds the file exclusively while the game starts: the
// file is busy, not damaged. It is kept, the clear made meanwhile waits in the journal, and
// the next start writes it.
TEST_F(StartupFailureTest, StageHeldUnderAnExclusiveLockIsKept) {
    start();
    clearLevels(40);
    endProcess();
    std::string before = readBytes(stage());
    Holder holder(stage(),
                  "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM info");

    start();
    EXPECT_TRUE(logged(stage().string() + " cannot be checked now (database is locked); kept "
                                          "as it is"))
        << logText();
    EXPECT_FALSE(copied());
    EXPECT_EQ(removeSetAside(), 0u);
    clearLevels(1);
    EXPECT_TRUE(loggedPart("kept until the progress database can take it"));
    EXPECT_TRUE(DataHelper::LevelComplate(0, 0, 2));  // the pending clear counts at once
    endProcess();                                     // the game ends while the file is still held
    EXPECT_EQ(readBytes(stage()), before);

    holder.release();
    start();
    EXPECT_TRUE(logged("1 cleared levels from stage.pending written into the progress database"))
        << logText();
    EXPECT_EQ(expectEveryClearKept(stage()), 0u);
    EXPECT_EQ(removeSetAside(), 0u);
}

// Another connection in the middle of a write: reads go on (write-ahead log), the clear that
// cannot be written now is kept and goes in with the next one once the file is free.
TEST_F(StartupFailureTest, StageHeldByAWriteTransactionIsKept) {
    start();
    clearLevels(40);
    endProcess();
    Holder holder(stage(),
                  "BEGIN IMMEDIATE; INSERT INTO info(mode, grid, level, move, time, star) "
                  "VALUES (1, 9, 99, 1, 1, 1)");
    start();
    EXPECT_FALSE(copied());
    EXPECT_FALSE(loggedPart("set aside"));
    EXPECT_EQ(DataHelper::totalComleteMode(0), 20);
    clearLevels(1);
    EXPECT_TRUE(loggedPart("BEGIN IMMEDIATE failed: database is locked")) << logText();
    EXPECT_TRUE(loggedPart("kept until the progress database can take it"));
    EXPECT_EQ(DataHelper::totalComleteMode(0), 21);

    holder.release();
    clearLevels(1);
    EXPECT_TRUE(PendingRecords::instance().empty());
    EXPECT_EQ(expectEveryClearKept(stage()), 0u);
    EXPECT_EQ(removeSetAside(), 0u);
}

// Which leaf page of table info holds each row, by dbstat (leaves in b-tree order hold the
// rows in row id order).
std::map<ProgressRecord::Key, size_t> leafPageOfEachRow(const fs::path& path) {
    std::map<ProgressRecord::Key, size_t> pages;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<std::pair<size_t, int>> leaves;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT pageno, ncell FROM dbstat WHERE name = 'info' AND pagetype = "
                       "'leaf' ORDER BY path",
                       -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        leaves.emplace_back(sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1));
    }
    sqlite3_finalize(statement);
    if (leaves.empty()) {  // a table of one page: its root is its leaf
        sqlite3_prepare_v2(db, "SELECT rootpage, 0 FROM sqlite_master WHERE name = 'info'", -1,
                           &statement, nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            leaves.emplace_back(sqlite3_column_int(statement, 0), INT32_MAX);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_prepare_v2(db, "SELECT mode, grid, level FROM info ORDER BY rowid", -1, &statement,
                       nullptr);
    size_t leaf = 0;
    int used = 0;
    while (sqlite3_step(statement) == SQLITE_ROW && leaf < leaves.size()) {
        pages[{sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1),
               sqlite3_column_int(statement, 2)}] = leaves[leaf].first;
        if (++used == leaves[leaf].second) {
            ++leaf;
            used = 0;
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return pages;
}

// A file cut at a page boundary still lists table info; SQLite's check finds the missing
// pages. Every row on a page that is kept is saved; the rest are gone with their bytes, but
// a level the kept index still lists stays cleared.
TEST_F(StartupFailureTest, StageTruncatedAtAPageBoundaryIsRepaired) {
    for (int levels : {30, 600}) {
        SCOPED_TRACE(levels);
        removeStage();
        cleared_.clear();
        clears_ = 0;
        start();
        clearLevels(levels);
        endProcess();
        const std::string bytes = readBytes(stage());
        auto pageOf = leafPageOfEachRow(stage());
        ASSERT_EQ(pageOf.size(), static_cast<size_t>(levels));
        size_t pages = bytes.size() / 4096;
        for (size_t kept = 1; kept < pages; ++kept) {
            SCOPED_TRACE(kept);
            putBack(bytes.substr(0, kept * 4096));
            start();
            EXPECT_TRUE(loggedPart("is damaged (")) << logText();
            EXPECT_EQ(removeSetAside(), 1u);
            // What can be asked of the repair: the rows whose page is still there. The others
            // are gone with their bytes, unless the index left over still lists them.
            std::set<ProgressRecord::Key> onCutPages;
            for (const auto& entry : pageOf) {
                if (entry.second > kept) {
                    onCutPages.insert(entry.first);
                }
            }
            EXPECT_EQ(expectEveryClearKept(stage(), onCutPages), 0u);
            bool whole = false;
            auto stored = storedRecords(stage(), whole);
            size_t fromTheIndex = 0;
            for (const auto& [key, values] : stored) {
                fromTheIndex += onCutPages.count(key) ? 1 : 0;
                if (onCutPages.count(key)) {
                    EXPECT_EQ(values.first, RecordSalvage::kUnknownBest);
                }
            }
            size_t saved = stored.size() - fromTheIndex;
            std::printf(
                "[ table    ] %d levels, cut at %zu of %zu pages: %zu saved with their "
                "values, %zu more from the index alone, %zu lost with their page\n",
                levels, kept, pages, saved, fromTheIndex, onCutPages.size() - fromTheIndex);
            EXPECT_TRUE(loggedPart(std::to_string(stored.size()) + " records saved from "))
                << logText();
        }
    }
}

// Single flipped bits at seeded random places of a stage with 80 clears. A file SQLite finds
// damaged is set aside and repaired; a flip SQLite cannot see (in a value, in free space) is
// kept. Either way every cleared level is still recorded; only a row whose own bytes were hit
// may show other values.
TEST_F(StartupFailureTest, BitFlippedStageLosesNoClearedLevel) {
    start();
    clearLevels(80);
    endProcess();
    const std::string whole = readBytes(stage());
    std::map<int64_t, ProgressRecord::Key> keyOfRow;
    {
        sqlite3* db = nullptr;
        sqlite3_open(stage().c_str(), &db);
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, "SELECT rowid, mode, grid, level FROM info", -1, &rows, nullptr);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            keyOfRow[sqlite3_column_int64(rows, 0)] = {sqlite3_column_int(rows, 1),
                                                       sqlite3_column_int(rows, 2),
                                                       sqlite3_column_int(rows, 3)};
        }
        sqlite3_finalize(rows);
        sqlite3_close(db);
    }
    std::vector<testsupport::StoredCell> cells = testsupport::leafCells(whole);
    std::mt19937 random(20261223);
    constexpr int kFlips = 300;
    int keptWhole = 0, repaired = 0, rowsHit = 0, otherValues = 0, strangers = 0;
    for (int flip = 0; flip < kFlips; ++flip) {
        size_t at = random() % whole.size();
        int bit = static_cast<int>(random() % 8);
        SCOPED_TRACE("byte " + std::to_string(at) + " bit " + std::to_string(bit));
        std::string damaged = whole;
        damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
        putBack(damaged);
        start();
        std::set<ProgressRecord::Key> hit;
        for (const testsupport::StoredCell& cell : cells) {
            if (cell.table && at >= cell.begin && at < cell.end) {
                hit.insert(keyOfRow[cell.rowid]);
            }
        }
        rowsHit += hit.empty() ? 0 : 1;
        bool setAside = removeSetAside() > 0;
        (setAside ? repaired : keptWhole) += 1;
        if (setAside) {
            EXPECT_TRUE(loggedPart(" records saved from ")) << logText();
        }
        strangers += static_cast<int>(expectEveryClearKept(stage(), hit));
        bool readWhole = false;
        auto stored = storedRecords(stage(), readWhole);
        for (const ProgressRecord::Key& key : hit) {
            auto [mode, grid, level] = key;
            const ProgressRecord* played = cleared_.find(mode, grid, level);
            otherValues += stored[key] != std::make_pair(played->move, played->time) ? 1 : 0;
        }
        // The repaired or kept file takes the next clear.
        DataHelper::updateLeveLComplate(1, 9, 500, 9, 9);
        EXPECT_TRUE(PendingRecords::instance().empty()) << logText();
        if (HasFailure()) {
            break;
        }
    }
    std::printf(
        "[ table    ] %d bit flips: %d kept (SQLite sees no damage), %d set aside and "
        "repaired; no cleared level lost; %d hit a row's own bytes (%d of those rows now hold "
        "other values); %d levels stored that were not cleared\n",
        kFlips, keptWhole, repaired, rowsHit, otherValues, strangers);
}

// Runs `scenario` in a child process with a tmpfs of `bytes` mounted on `at`, in a mount
// namespace of its own: nothing outside sees the mount, and it goes with the child. The
// scenario's result is the child's exit status. -1 when mounting is not allowed here (no root
// and no user namespaces), with the reason in `why`.
int withSmallDisk(const fs::path& at, size_t bytes, const std::function<int()>& scenario,
                  std::string& why) {
    constexpr int kCannotMount = 77;
    fs::create_directories(at);
    int reasons[2];
    if (pipe(reasons) != 0) {
        why = "no pipe";
        return -1;
    }
    uid_t uid = getuid();
    gid_t gid = getgid();
    pid_t child = fork();
    if (child == 0) {
        close(reasons[0]);
        auto fail = [&](const char* step) {
            dprintf(reasons[1], "%s: %s", step, std::strerror(errno));
            _exit(kCannotMount);
        };
        auto writeFile = [&](const char* path, const std::string& text) {
            int file = open(path, O_WRONLY);
            if (file < 0 || write(file, text.data(), text.size()) < 0) {
                fail(path);
            }
            close(file);
        };
        if (uid == 0) {
            if (unshare(CLONE_NEWNS) != 0) {
                fail("unshare");
            }
        } else {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
                fail("unshare");
            }
            writeFile("/proc/self/setgroups", "deny");
            writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
            writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            fail("private mounts");
        }
        std::string size = "size=" + std::to_string(bytes);
        if (mount("tmpfs", at.c_str(), "tmpfs", 0, size.c_str()) != 0) {
            fail("mount tmpfs");
        }
        _exit(scenario());
    }
    close(reasons[1]);
    char reason[256] = {};
    ssize_t got = read(reasons[0], reason, sizeof reason - 1);
    close(reasons[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotMount) {
        why = got > 0 ? reason : "cannot mount";
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Takes every free byte of the file system under `folder`.
void fillDisk(const fs::path& folder) {
    std::FILE* filler = std::fopen((folder / "filler").c_str(), "ab");
    std::string block(4096, 'f');
    for (size_t size = block.size(); filler && size > 0; size /= 2) {
        while (std::fwrite(block.data(), 1, size, filler) == size && std::fflush(filler) == 0) {
        }
        std::clearerr(filler);
    }
    if (filler) {
        std::fclose(filler);
    }
}

class FullDiskTest : public StartupFailureTest {
protected:
    fs::path disk() const { return root_ / "disk"; }
    fs::path data() const { return disk() / "data"; }
    // The game's folder on the small disk, as this process's writable directory.
    void useTheDisk() {
        fs::create_directories(data());
        engine::Files::instance().setWritablePath(data().string());
        engine::Settings::instance().open((data() / "settings.db").string());
    }
    void freeTheDisk() { fs::remove(disk() / "filler"); }
    // What the child leaves for the checks: its data folder and its log.
    int handOver() {
        endProcess();
        engine::Settings::instance().close();
        fs::copy(data(), root_ / "kept", fs::copy_options::recursive);
        writeBytes(root_ / "kept.log", wholeLog_);
        return 0;
    }
    // Runs the scenario on a disk of `bytes`; false (after a printed line) when this machine
    // lets no test mount one.
    bool onSmallDisk(size_t bytes, const std::function<void()>& scenario) {
        std::string why;
        int status = withSmallDisk(
            disk(), bytes,
            [&] {
                scenario();
                return handOver();
            },
            why);
        if (status < 0) {
            std::printf("[ skipped  ] no small disk can be mounted here (%s)\n", why.c_str());
            return false;
        }
        EXPECT_EQ(status, 0);
        keptLog_ = readBytes(root_ / "kept.log");
        return status == 0;
    }
    bool keptLogSays(const std::string& part) const {
        return keptLog_.find(part) != std::string::npos;
    }
    // The clears the child made, for the checks here.
    void clearedInTheChild(int count) {
        for (int n = 0; n < count; ++n) {
            cleared_.add(clearNumber(n));
        }
    }

    std::string keptLog_;
};

// The very first start on a full disk: no copy can be made, the game runs without progress,
// and its clears wait in memory until there is room for the journal; the next start puts the
// database in place and writes them.
TEST_F(FullDiskTest, FirstStartOnAFullDiskLosesNoClear) {
    bool ran = onSmallDisk(512 * 1024, [&] {
        fs::create_directories(data());
        fillDisk(disk());
        useTheDisk();
        start();
        clearLevels(1);  // nowhere to write it, not even the journal
        freeTheDisk();
        clearLevels(1);  // no table yet, but room for the journal now
        endProcess();
        engine::Settings::instance().close();
        useTheDisk();
        start();
    });
    if (!ran) {
        GTEST_SKIP() << "mounting a small disk is not allowed here";
    }
    clearedInTheChild(2);
    EXPECT_EQ(expectEveryClearKept(root_ / "kept" / "stage"), 0u);
    EXPECT_TRUE(keptLogSays("failed, old file kept")) << keptLog_;
    EXPECT_TRUE(keptLogSays("No space left on device")) << keptLog_;
    EXPECT_TRUE(
        keptLogSays("2 cleared levels from stage.pending written into the progress "
                    "database"))
        << keptLog_;
    EXPECT_FALSE(fs::exists(root_ / "kept" / "stage.damaged"));
}

// The disk fills up while the game runs: the clear that cannot be stored is logged, kept in
// the journal's room, and written at the next start (the game ended first) or with the next
// clear once there is room again (it did not).
TEST_F(FullDiskTest, FullDiskDuringARecordLosesNoClear) {
    bool ran = onSmallDisk(1024 * 1024, [&] {
        useTheDisk();
        start();
        clearLevels(20);
        fillDisk(disk());
        clearLevels(1);
        endProcess();  // before any write could succeed
        freeTheDisk();
        start();
        fillDisk(disk());
        clearLevels(1);
        freeTheDisk();
        clearLevels(1);
    });
    if (!ran) {
        GTEST_SKIP() << "mounting a small disk is not allowed here";
    }
    clearedInTheChild(23);
    EXPECT_EQ(expectEveryClearKept(root_ / "kept" / "stage"), 0u);
    EXPECT_TRUE(keptLogSays("database or disk is full")) << keptLog_;
    EXPECT_TRUE(
        keptLogSays("level 0/0/1 cleared in 39 moves and 40 s: kept until the "
                    "progress database can take it"))
        << keptLog_;
    EXPECT_TRUE(
        keptLogSays("1 cleared levels from stage.pending written into the progress "
                    "database"))
        << keptLog_;
    EXPECT_FALSE(keptLogSays("kept in memory only")) << keptLog_;
}

}  // namespace
