#include "store/data_helper.h"

#include <filesystem>

#include "store_fixture.h"

using engine::Value;

namespace {

// Works on a copy of the shipped Data.db, as the game does.
class DataHelperTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        std::filesystem::copy_file(DOTWEAVE_BINARY_DIR "/assets/Data.db", pathIn("stage"));
        helper_ = new SQLiteHelper(pathIn("stage"));
    }
    void TearDown() override {
        delete helper_;
        StoreTest::TearDown();
    }
    int rowCount() { return static_cast<int>(helper_->performQuery("SELECT * FROM info").size()); }

    SQLiteHelper* helper_ = nullptr;
};

TEST_F(DataHelperTest, ShippedTableIsEmpty) {
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(DataHelper::totalComleteMode(0), 0);
    EXPECT_EQ(DataHelper::totalComleteGrid(0, 0), 0);
    EXPECT_FALSE(DataHelper::LevelComplate(0, 0, 0));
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
    EXPECT_EQ(row["status"], Value(""));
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
    EXPECT_EQ(DataHelper::totalComleteGrid(1, 0), 1);
}

TEST_F(DataHelperTest, RecordsSurviveReopening) {
    DataHelper::updateLeveLComplate(0, 3, 8, 12, 40);
    delete helper_;
    helper_ = new SQLiteHelper(pathIn("stage"));
    EXPECT_TRUE(DataHelper::LevelComplate(0, 3, 8));
    EXPECT_EQ(DataHelper::Get(0, 3, 8)["move"], Value(12));
}

TEST_F(StoreTest, WithoutTheTableNothingIsStoredAndNothingBreaks) {
    SQLiteHelper helper(pathIn("empty.db"));
    DataHelper::updateLeveLComplate(0, 0, 0, 5, 5);
    EXPECT_FALSE(DataHelper::LevelComplate(0, 0, 0));
    EXPECT_EQ(DataHelper::totalComleteMode(0), 0);
    EXPECT_EQ(DataHelper::Get(0, 0, 0), Row({{"status", -1}}));
    EXPECT_FALSE(logLines().empty());
    EXPECT_EQ(logLines()[0], "[SQLITE] Error when preparing query!");
}

}  // namespace
