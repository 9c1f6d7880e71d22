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
// Lines that cannot be applied (torn, changed, no record at all, or a record no play can give)
// are never dropped: they move to the rejected file, once. Lines ending in CR LF are read.
TEST_F(PendingRecordsTest, UnusableLinesAreKeptApartAndCrLfIsRead) {
    pending().open(journal());
    for (const ProgressRecord& record :
         {ProgressRecord{0, 1, 2, 13, 45}, ProgressRecord{1, 2, 3, 14, 46},
          ProgressRecord{0, 4, 5, 6, 7}, ProgressRecord{1, 0, 0, 1, 1}}) {
        pending().add(record);
    }
    ASSERT_TRUE(pending().save());
    std::string text = journalText();
    auto lineOf = [&](const std::string& numbers) {
        size_t at = text.find(numbers);
        EXPECT_NE(at, std::string::npos) << numbers;
        return text.substr(at, text.find('\n', at) - at);
    };
    const std::string changed = lineOf("0 1 2 13 45").replace(6, 1, "2");  // check no longer fits
    const std::string torn = lineOf("1 2 3 14 46").substr(0, 8);
    const std::string crlf = lineOf("0 4 5 6 7") + "\r";
    const std::string impossible = lineOf("1 0 0 1 1");
    std::ofstream(journal(), std::ios::binary) << changed << "\n"
                                               << torn << "\n"
                                               << crlf << "\n"
                                               << impossible << "\n"
                                               << "garbage\n9 9 9 9 9 0\n";

    auto possible = [](const ProgressRecord& record) { return record.move > 1; };
    pending().close();
    pending().open(journal(), possible);
    ASSERT_EQ(pending().records().size(), 1u);
    EXPECT_NE(pending().records().find(0, 4, 5), nullptr);
    const std::string rejectedPath = journal() + PendingRecords::kRejectedSuffix;
    std::ifstream in(rejectedPath, std::ios::binary);
    const std::string rejected(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(rejected, changed + "\n" + torn + "\n" + impossible + "\ngarbage\n9 9 9 9 9 0\n");
    EXPECT_EQ(journalText().find("garbage"), std::string::npos);

    // Read again, nothing is rejected twice.
    pending().close();
    pending().open(journal(), possible);
    EXPECT_EQ(pending().records().size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(rejectedPath), rejected.size());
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
