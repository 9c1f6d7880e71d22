#include "store/pending_records.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "store_fixture.h"

namespace {

class PendingRecordsTest : public StoreTest {
protected:
    PendingRecords& pending() { return PendingRecords::instance(); }
    std::string journal() const { return pathIn(PendingRecords::kFileName); }
    std::string journalText() const {
        std::ifstream in(journal(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Dies with the process, then the next start reads the journal.
    void restart() {
        pending().close();
        pending().open(journal());
    }
};

// The room is kept from the first start, so a full disk later can still take the records.
TEST_F(PendingRecordsTest, JournalKeepsItsRoomAndItsRecordsAcrossAStart) {
    pending().open(journal());
    EXPECT_EQ(std::filesystem::file_size(journal()), PendingRecords::kReservedBytes);
    EXPECT_TRUE(pending().empty());

    pending().add({1, 4, 17, 23, 95});
    pending().add({0, 0, 3, 5, 12});
    pending().add({0, 0, 3, 6, 10});  // the better of each value
    ASSERT_TRUE(pending().save());
    EXPECT_EQ(std::filesystem::file_size(journal()), PendingRecords::kReservedBytes);
    restart();
    ASSERT_EQ(pending().records().size(), 2u);
    const ProgressRecord* merged = pending().records().find(0, 0, 3);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->move, 5);
    EXPECT_EQ(merged->time, 10);
    EXPECT_NE(logLines().back().find("2 cleared levels not yet in the progress database"),
              std::string::npos);

    pending().clear();
    ASSERT_TRUE(pending().save());
    restart();
    EXPECT_TRUE(pending().empty());
    EXPECT_EQ(std::filesystem::file_size(journal()), PendingRecords::kReservedBytes);
}

// More records than the room: the file grows, and shrinks back to its room when they are gone.
TEST_F(PendingRecordsTest, JournalGrowsPastItsRoomAndShrinksBack) {
    pending().open(journal());
    for (int level = 0; level < 300; ++level) {
        pending().add({1, 9, level, 40 + level, 600});
    }
    ASSERT_TRUE(pending().save());
    EXPECT_GT(std::filesystem::file_size(journal()), PendingRecords::kReservedBytes);
    restart();
    EXPECT_EQ(pending().records().size(), 300u);
    pending().clear();
    pending().save();
    EXPECT_EQ(std::filesystem::file_size(journal()), PendingRecords::kReservedBytes);
}

// A line torn by a crash, or made of two writes, is skipped: never read as a level no one
// cleared or as a better result than was played.
TEST_F(PendingRecordsTest, TornOrDamagedLinesAreSkipped) {
    pending().open(journal());
    pending().add({0, 1, 2, 13, 45});
    pending().add({1, 2, 3, 14, 46});
    ASSERT_TRUE(pending().save());
    std::string text = journalText();
    size_t first = text.find("0 1 2 13 45");
    ASSERT_NE(first, std::string::npos);
    text[first + 6] = '2';  // 13 moves read as 23: its check no longer fits
    size_t second = text.find("1 2 3 14 46");
    text.erase(second + 8, 4);  // torn mid-line
    text += "garbage\n9 9 9 9 9 0\n";
    std::ofstream(journal(), std::ios::binary) << text;
    restart();
    EXPECT_TRUE(pending().empty());
    EXPECT_NE(
        std::find(logLines().begin(), logLines().end(), journal() + ": 4 unreadable lines skipped"),
        logLines().end());
}

TEST_F(PendingRecordsTest, WithoutAJournalRecordsLiveInMemoryOnly) {
    pending().add({0, 0, 0, 3, 3});
    EXPECT_FALSE(pending().save());
    EXPECT_FALSE(pending().empty());
    pending().open(pathIn("missing-folder/" + std::string(PendingRecords::kFileName)));
    pending().add({0, 0, 0, 3, 3});
    EXPECT_FALSE(pending().save());
    EXPECT_NE(logLines().back().find("1 cleared levels kept in memory only"), std::string::npos)
        << logLines().back();
}

}  // namespace
