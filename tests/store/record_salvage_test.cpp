#include "store/record_salvage.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "store/data_helper.h"
#include "store_fixture.h"

namespace {

// A stage of 120 cleared levels over four grids, as the game writes them.
class RecordSalvageTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        std::filesystem::copy_file(DOTWEAVE_BINARY_DIR "/assets/Data.db", stage());
        SQLiteHelper helper(stage());
        for (int i = 0; i < 120; ++i) {
            DataHelper::updateLeveLComplate(i % 2, i % 4, i, 5 + i % 9, 30 + i);
        }
    }
    std::string stage() const { return pathIn("stage"); }
    void overwrite(long at, const std::string& bytes) {
        std::fstream file(stage(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(at);
        file << bytes;
    }
    static void expectAll(const ProgressRecordSet& records) {
        ASSERT_EQ(records.size(), 120u);
        for (int i = 0; i < 120; ++i) {
            const ProgressRecord* record = records.find(i % 2, i % 4, i);
            ASSERT_NE(record, nullptr) << i;
            EXPECT_EQ(record->move, 5 + i % 9) << i;
            EXPECT_EQ(record->time, 30 + i) << i;
        }
    }
};

TEST_F(RecordSalvageTest, WholeFileGivesEveryRecord) {
    expectAll(RecordSalvage::readAll(stage()));
}

// Pages SQLite cannot walk any more still hold their cells: the byte search finds them.
TEST_F(RecordSalvageTest, ScribbledPageHeadersLoseNothing) {
    size_t pages = std::filesystem::file_size(stage()) / 4096;
    ASSERT_GE(pages, 3u);
    for (size_t page = 1; page < pages; ++page) {
        overwrite(static_cast<long>(page * 4096), std::string(12, '\xff'));
    }
    overwrite(16, "\x7f\x7f");  // no valid page size either
    expectAll(RecordSalvage::readAll(stage()));
}

// Copies of a level in the file and in its write-ahead log (a later, better play, not yet
// folded in) give one record with the better of each value.
TEST_F(RecordSalvageTest, DuplicatesKeepTheBetterOfEachValue) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(stage().c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr);
    // Level 7 (grid 3, mode 1) was 12 moves and 37 s; the new row has fewer moves only.
    sqlite3_exec(db,
                 "INSERT INTO info(mode, grid, level, move, time, star) VALUES(1, 3, 7, 4, 99, 1)",
                 nullptr, nullptr, nullptr);
    // The files as a killed game leaves them (closing folds the log in).
    for (const char* suffix : {"", "-wal"}) {
        std::filesystem::copy_file(stage() + suffix, pathIn(std::string("kept") + suffix));
    }
    sqlite3_close(db);
    for (const char* suffix : {"", "-wal"}) {
        std::filesystem::copy_file(pathIn(std::string("kept") + suffix), stage() + suffix,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    ProgressRecordSet records = RecordSalvage::readAll(stage());
    const ProgressRecord* merged = records.find(1, 3, 7);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->move, 4);
    EXPECT_EQ(merged->time, 37);
    EXPECT_EQ(records.size(), 120u);
}

TEST_F(StoreTest, BytesThatHoldNoRecordGiveNone) {
    std::mt19937 random(7);
    std::vector<unsigned char> noise(1 << 20);
    for (unsigned char& byte : noise) {
        byte = static_cast<unsigned char>(random());
    }
    ProgressRecordSet records;
    RecordSalvage::findInBytes(noise.data(), noise.size(), records);
    std::vector<unsigned char> empty(64 * 1024, 0);
    RecordSalvage::findInBytes(empty.data(), empty.size(), records);
    RecordSalvage::findInBytes(nullptr, 0, records);
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(RecordSalvage::readAll(pathIn("missing")).empty());
}

// One record cell as SQLite lays it out, and the same cell with values no play can give.
TEST_F(StoreTest, RecordCellsAreReadAndImplausibleOnesRefused) {
    struct Case {
        std::vector<unsigned char> cell;
        bool found;
    } cases[] = {
        // payload 10, row id 1, header 8: mode 0, grid 0, level 0, status NULL, move and
        // time one byte each, star 1; then move 5, time 30
        {{0x0a, 0x01, 0x08, 0x08, 0x08, 0x08, 0x00, 0x01, 0x01, 0x09, 0x05, 0x1e}, true},
        // a two-byte row id
        {{0x0a, 0x81, 0x00, 0x08, 0x08, 0x08, 0x08, 0x00, 0x01, 0x01, 0x09, 0x05, 0x1e}, true},
        // the payload size does not fit the record
        {{0x0b, 0x01, 0x08, 0x08, 0x08, 0x08, 0x00, 0x01, 0x01, 0x09, 0x05, 0x1e}, false},
        // star 0
        {{0x0a, 0x01, 0x08, 0x08, 0x08, 0x08, 0x00, 0x01, 0x01, 0x08, 0x05, 0x1e}, false},
        // mode 9 (one byte)
        {{0x0b, 0x01, 0x08, 0x01, 0x08, 0x08, 0x00, 0x01, 0x01, 0x09, 0x09, 0x05, 0x1e}, false},
        // a negative move
        {{0x0a, 0x01, 0x08, 0x08, 0x08, 0x08, 0x00, 0x01, 0x01, 0x09, 0xfb, 0x1e}, false},
        // cut short before its last value
        {{0x0a, 0x01, 0x08, 0x08, 0x08, 0x08, 0x00, 0x01, 0x01, 0x09, 0x05}, false},
    };
    for (const Case& c : cases) {
        ProgressRecordSet records;
        RecordSalvage::findInBytes(c.cell.data(), c.cell.size(), records);
        EXPECT_EQ(records.size(), c.found ? 1u : 0u) << c.cell.size();
        if (c.found && records.size() == 1) {
            EXPECT_EQ(records.begin()->second.move, 5);
            EXPECT_EQ(records.begin()->second.time, 30);
        }
    }
}

}  // namespace
