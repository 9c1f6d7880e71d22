// Clearing a level while another program holds the progress database: the overlay shows as
// always, the log says why the clear waits, and it is stored with the next clear.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log.h"
#include "play/game_finish_layer.h"
#include "play_fixture.h"
#include "store/data_helper.h"
#include "store/pending_records.h"

namespace playtest {
namespace {

using BusyRecord = PlayTest;

TEST_F(BusyRecord, ClearWhileTheDatabaseIsHeldShowsTheOverlayAndIsStoredLater) {
    std::vector<std::string> lines;
    // The sink writes to a local vector, so it is removed before the test ends.
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((dataDir_ / "stage").c_str(), &holder), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, so the game's own connection cannot store
    // anything until the rollback. The delete is undone with it.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE; DELETE FROM info", nullptr, nullptr, nullptr),
              SQLITE_OK);

    openPlay(0, 0, 2);
    solve();
    frames(1);
    ASSERT_NE(overlay<GameFinishLayer>(), nullptr);
    EXPECT_EQ(texts("CLEAR!").size(), 1u);
    // One move for each pipe, as solve() draws each in one stroke.
    int moves = static_cast<int>(solution().size());
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& line) {
                               return line.find("level 0/0/2 cleared in " + std::to_string(moves) +
                                                " moves") == 0;
                           }),
              lines.end());
    // The row cannot have been written yet, but the level must already count as cleared.
    EXPECT_TRUE(DataHelper::LevelComplate(0, 0, 2));

    // Releases the lock, so the next clear can store the waiting record along with its own: two
    // rows, for levels 2 and 3.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    openPlay(0, 0, 3);
    solve();
    frames(1);
    EXPECT_TRUE(PendingRecords::instance().empty());
    EXPECT_EQ(database_->performQuery("SELECT * FROM info").size(), 2u);
    engine::setLogSink(nullptr);
    PendingRecords::instance().close();
}

}  // namespace
}  // namespace playtest
