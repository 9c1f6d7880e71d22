#include "store/data_helper.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "engine/files.h"
#include "store/pending_records.h"
#include "store_fixture.h"

using engine::Value;

namespace {

// Works on a copy of the shipped Data.db, as the game does.
class DataHelperTest : public StoreTest {
protected:
    // The copy throws if stage already exists, so the path from the base fixture must be a fresh
    // one for each test.
    void SetUp() override {
        StoreTest::SetUp();
        std::filesystem::copy_file(DOTWEAVE_BINARY_DIR "/assets/Data.db", pathIn("stage"));
        helper_ = new SQLiteHelper(pathIn("stage"));
    }
    void TearDown() override {
        delete helper_;
        StoreTest::TearDown();
    }
    // Counts rows in the table itself, past DataHelper, so pending clears do not show up here.
    int rowCount() { return static_cast<int>(helper_->performQuery("SELECT * FROM info").size()); }

    // Owned by the fixture: a test that reopens the file deletes this and assigns a new one, and
    // TearDown deletes the last.
    SQLiteHelper* helper_ = nullptr;
};

TEST_F(DataHelperTest, ShippedTableIsEmpty) {
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(DataHelper::totalComleteMode(0), 0);
    EXPECT_EQ(DataHelper::totalComleteGrid(0, 0), 0);
    EXPECT_FALSE(DataHelper::LevelComplate(0, 0, 0));
    // A level without a record still gives a Row, holding status -1 and no other column.
    EXPECT_EQ(DataHelper::Get(0, 0, 0), Row({{"status", -1}}));
}

TEST_F(DataHelperTest, FirstClearStoresWhatWasGiven) {
    DataHelper::updateLeveLComplate(1, 4, 17, 23, 95);
    EXPECT_TRUE(DataHelper::LevelComplate(1, 4, 17));
    Row row = DataHelper::Get(1, 4, 17);
    EXPECT_EQ(row["mode"], Value(1));
    EXPECT_EQ(row["grid"], Value(4));
    EXPECT_EQ(row["level"], Value(17));
    EXPECT_EQ(row["move"], Value(23));
    EXPECT_EQ(row["time"], Value(95));
    EXPECT_EQ(row["star"], Value(1));
    // An empty status keeps a stored record apart from the -1 of a level never cleared.
    EXPECT_EQ(row["status"], Value(""));
    // These two keys differ from the stored one only in level, then only in mode, so a lookup that
    // ignored either would fail.
    EXPECT_FALSE(DataHelper::LevelComplate(1, 4, 16));
    EXPECT_FALSE(DataHelper::LevelComplate(0, 4, 17));
}

TEST_F(DataHelperTest, EachBestIsKeptOnItsOwn) {
    struct Case {
        int move, time, bestMove, bestTime;
    } plays[] = {
        {20, 90, 20, 90},
        {25, 60, 20, 60},  // fewer seconds, more moves
        {18, 75, 18, 60},  // fewer moves, more seconds
        {18, 60, 18, 60},  // a tie changes nothing
    };
    // The plays build on one another: after 20/90, the play 25/60 leaves 20/60, a pair that no
    // single play reached.
    for (const Case& play : plays) {
        DataHelper::updateLeveLComplate(0, 2, 5, play.move, play.time);
        Row row = DataHelper::Get(0, 2, 5);
        EXPECT_EQ(row["move"], Value(play.bestMove));
        EXPECT_EQ(row["time"], Value(play.bestTime));
        EXPECT_EQ(rowCount(), 1);
    }
}

TEST_F(DataHelperTest, TotalsCountLevelsPerGridAndMode) {
    DataHelper::updateLeveLComplate(0, 0, 0, 5, 5);
    DataHelper::updateLeveLComplate(0, 0, 1, 5, 5);
    DataHelper::updateLeveLComplate(0, 0, 1, 4, 4);  // a replay is not a new level
    DataHelper::updateLeveLComplate(0, 9, 39, 5, 5);
    DataHelper::updateLeveLComplate(1, 0, 0, 5, 5);
    EXPECT_EQ(DataHelper::totalComleteGrid(0, 0), 2);
    EXPECT_EQ(DataHelper::totalComleteGrid(0, 9), 1);
    EXPECT_EQ(DataHelper::totalComleteGrid(0, 5), 0);
    EXPECT_EQ(DataHelper::totalComleteMode(0), 3);
    EXPECT_EQ(DataHelper::totalComleteMode(1), 1);
    // Grid 0 has two cleared levels in mode 0 but one here, so grid totals must also filter by
    // mode.
    EXPECT_EQ(DataHelper::totalComleteGrid(1, 0), 1);
}

// A pack that now holds fewer levels: the records of the levels it lost stay stored, but the
// totals count only the levels it has.
TEST_F(DataHelperTest, TotalsLeaveOutLevelsThePackNoLongerHas) {
    DataHelper::updateLeveLComplate(0, 0, 3, 5, 5);
    DataHelper::updateLeveLComplate(0, 0, 120, 5, 5);
    DataHelper::updateLeveLComplate(0, 1, 149, 5, 5);
    EXPECT_EQ(DataHelper::totalComleteGrid(0, 0, 100), 1);
    EXPECT_EQ(DataHelper::totalComleteGrid(0, 0, 150), 2);
    EXPECT_EQ(DataHelper::totalComleteMode(0, {100, 150}), 2);
    EXPECT_EQ(DataHelper::totalComleteMode(0, {100, 140}), 1);
    EXPECT_TRUE(DataHelper::LevelComplate(0, 0, 120));
    EXPECT_EQ(rowCount(), 3);
}

TEST_F(DataHelperTest, RecordsSurviveReopening) {
    DataHelper::updateLeveLComplate(0, 3, 8, 12, 40);
    delete helper_;
    helper_ = new SQLiteHelper(pathIn("stage"));
    EXPECT_TRUE(DataHelper::LevelComplate(0, 3, 8));
    EXPECT_EQ(DataHelper::Get(0, 3, 8)["move"], Value(12));
}

// Nowhere to write (no table info here): the clear is kept, counted by every read, and written
// with the first write that succeeds once the table is there.
TEST_F(StoreTest, RecordTheDatabaseCannotTakeIsKeptAndWrittenLater) {
    SQLiteHelper helper(pathIn("empty.db"));
    DataHelper::updateLeveLComplate(0, 0, 0, 5, 9);
    DataHelper::updateLeveLComplate(0, 0, 0, 6, 4);  // each best on its own
    EXPECT_TRUE(DataHelper::LevelComplate(0, 0, 0));
    EXPECT_EQ(DataHelper::totalComleteMode(0), 1);
    EXPECT_EQ(DataHelper::totalComleteGrid(0, 0), 1);
    EXPECT_EQ(DataHelper::totalComleteGrid(0, 1), 0);
    EXPECT_EQ(DataHelper::Get(0, 0, 0)["move"], Value(5));
    EXPECT_EQ(DataHelper::Get(0, 0, 0)["time"], Value(4));
    EXPECT_NE(DataHelper::Get(0, 0, 0)["status"], Value(-1));
    // The log names the play just made, 6 and 4, while the kept record is already merged to 5 and
    // 4.
    EXPECT_NE(std::find(logLines().begin(), logLines().end(),
                        "level 0/0/0 cleared in 6 moves and 4 s: kept until the progress "
                        "database can take it"),
              logLines().end());

    std::string schema =
        engine::Files::instance().getStringFromFile(DOTWEAVE_SOURCE_DIR "/assets/src/data.sql");
    // The table is added over a second connection while helper stays open, so recovery must work
    // without reopening the database.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(pathIn("empty.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, schema.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Clearing another level is enough to write out the pending one too.
    DataHelper::updateLeveLComplate(0, 1, 3, 7, 20);
    EXPECT_TRUE(PendingRecords::instance().empty());
    RowList rows = helper.performQuery("SELECT * FROM info ORDER BY grid");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["move"], Value(5));
    EXPECT_EQ(rows[0]["time"], Value(4));
    EXPECT_EQ(rows[1]["level"], Value(3));
    // Two, not three: a record that has reached the table is no longer counted as pending.
    EXPECT_EQ(DataHelper::totalComleteMode(0), 2);
}

// A stored best is never lost to a read that failed: while another program holds the file
// exclusively (taken while the game had it closed), a worse clear is kept pending and merged
// with the stored row afterwards.
TEST_F(DataHelperTest, FailedReadNeverReplacesABetterStoredRecord) {
    DataHelper::updateLeveLComplate(0, 2, 5, 20, 90);
    delete helper_;
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(pathIn("stage").c_str(), &holder), SQLITE_OK);
    // In write-ahead-log mode BEGIN EXCLUSIVE alone would still let others read; the exclusive
    // locking mode makes the game's reads fail as well.
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    helper_ = new SQLiteHelper(pathIn("stage"));
    DataHelper::updateLeveLComplate(0, 2, 5, 25, 60);
    EXPECT_FALSE(PendingRecords::instance().empty());
    // The table cannot be read now, so this answer comes from the pending record.
    EXPECT_TRUE(DataHelper::LevelComplate(0, 2, 5));
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    DataHelper::updateLeveLComplate(0, 2, 6, 8, 8);
    EXPECT_TRUE(PendingRecords::instance().empty());
    // Stored 20/90 and pending 25/60 merge to 20/60; writing the pending values as they were would
    // have lost the 20.
    Row row = DataHelper::Get(0, 2, 5);
    EXPECT_EQ(row["move"], Value(20));
    EXPECT_EQ(row["time"], Value(60));
    EXPECT_EQ(rowCount(), 2);
}

}  // namespace
