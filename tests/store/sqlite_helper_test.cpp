/*
 * Runs the SQLite wrapper against real databases and checks how values convert, what statements it
 * builds, how failures show and how transactions end. The fixture opens a helper on a new file
 * with one table; most tests send statements through it, read the table back with all() and
 * compare the captured log with exact texts. The log grows through a whole test, so a test that
 * wants only the lines of a later step clears it first. The helper has to live inside the base
 * fixture's set-up and tear-down, since its file lies in their folder.
 */
#include "store/sqlite_helper.h"

#include <sqlite3.h>

#include <chrono>

#include "store_fixture.h"

using engine::Value;
using Lines = std::vector<std::string>;

namespace {

class SQLiteHelperTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        helper_ = new SQLiteHelper(pathIn("test.db"));
        helper_->performQuery("CREATE TABLE t (a INTEGER, b TEXT)");
    }
    void TearDown() override {
        // Besides preceding the removal of the folder, this resets getInstance() to null, which
        // the instance test expects even when other tests ran before it in the same process.
        delete helper_;
        StoreTest::TearDown();
    }
    // Sorted by a, so tests can address rows by position; each call runs the query again and sees
    // the current table.
    RowList all() { return helper_->performQuery("SELECT * FROM t ORDER BY a"); }

    SQLiteHelper* helper_ = nullptr;
};

TEST(SQLiteHelperInstance, IsNullUntilConstructedAndNeverCreated) {
    EXPECT_EQ(SQLiteHelper::getInstance(), nullptr);
    // Asked twice to show that the first call did not create an instance on demand.
    EXPECT_EQ(SQLiteHelper::getInstance(), nullptr);
    auto* helper = new SQLiteHelper(":memory:");
    EXPECT_EQ(SQLiteHelper::getInstance(), helper);
    delete helper;
    EXPECT_EQ(SQLiteHelper::getInstance(), nullptr);
}

TEST_F(SQLiteHelperTest, StatementsWithoutRowsGiveEmptyLists) {
    EXPECT_TRUE(all().empty());
    EXPECT_TRUE(helper_->performQuery("INSERT INTO t VALUES (1, 'x')").empty());
    EXPECT_TRUE(helper_->performQuery("UPDATE t SET a = 2").empty());
    EXPECT_TRUE(helper_->performQuery("SELECT * FROM t WHERE a = 99").empty());
    EXPECT_TRUE(helper_->performQuery("DELETE FROM t").empty());
    // An empty list is also what a failed statement gives, so the empty log is what proves that
    // these five succeeded.
    EXPECT_TRUE(logLines().empty());
}

TEST_F(SQLiteHelperTest, ColumnsComeBackByType) {
    helper_->performQuery("CREATE TABLE k (i INTEGER, r REAL, s TEXT, n TEXT, x BLOB)");
    // One value for each kind of column SQLite can return; the spaces around the text show that it
    // is not trimmed.
    helper_->performQuery("INSERT INTO k VALUES (42, 2.5, ' as stored ', NULL, x'00ff')");
    RowList rows = helper_->performQuery("SELECT * FROM k");
    ASSERT_EQ(rows.size(), 1u);
    Row& row = rows[0];
    EXPECT_EQ(row["i"], Value(42));
    EXPECT_EQ(row["r"], Value(2.5));
    EXPECT_EQ(row["s"], Value(" as stored "));
    // NULL reads as the empty string, not as a null value; a blob has no value.
    EXPECT_EQ(row["n"], Value(""));
    EXPECT_TRUE(row["x"].isNull());
    // Exactly one line: the blob is reported, the NULL is not.
    EXPECT_EQ(logLines(), (Lines{"[SQLITE] UNKNOWN DATATYPE"}));
}

TEST_F(SQLiteHelperTest, LaterColumnOfTheSameNameWins) {
    // A row is keyed by column name, so the second value replaces the integer 1 and the row keeps
    // a single entry.
    RowList rows = helper_->performQuery("SELECT 1 AS a, 'two' AS a");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size(), 1u);
    EXPECT_EQ(rows[0]["a"], Value("two"));
}

TEST_F(SQLiteHelperTest, RowsKeepSQLiteOrder) {
    // Inserted as 3, 1, 2 and read in descending order: insertion order would put 2 last and
    // ascending order would put 1 first, so neither could pass.
    for (int a : {3, 1, 2}) {
        helper_->insert({{"a", a}}, "t");
    }
    RowList rows = helper_->performQuery("SELECT a FROM t ORDER BY a DESC");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["a"], Value(3));
    EXPECT_EQ(rows[2]["a"], Value(1));
}

TEST_F(SQLiteHelperTest, MisspeltSqlLogsBothLinesAndGivesNothing) {
    EXPECT_TRUE(helper_->performQuery("SELEC * FROM t").empty());
    EXPECT_EQ(logLines(), (Lines{"[SQLITE] Error when preparing query!", "SELEC * FROM t",
                                 "[SQLITE] near \"SELEC\": syntax error"}));
    EXPECT_TRUE(helper_->lastStatementFailed());
    // Finds no row but runs correctly, so it clears the flag: lastStatementFailed() speaks of the
    // latest statement only.
    helper_->performQuery("SELECT * FROM t WHERE a = 99");
    EXPECT_FALSE(helper_->lastStatementFailed());
}

// A table that does not exist makes the built statement show up in the log, as written.
TEST_F(SQLiteHelperTest, BuiltStatementTexts) {
    // One column per map keeps each expected text independent of the order in which a map lists
    // its columns.
    struct Case {
        std::function<void()> build;
        std::string text;
    } cases[] = {
        {[&] {
             helper_->insert({{"mode", 1}}, "none");
         },
         "INSERT INTO none(\"mode\") VALUES (?)"},
        {[&] {
             helper_->update({{"move", 5}}, {}, "none");
         },
         "UPDATE none SET \"move\" = ?"},
        {[&] {
             helper_->update({{"move", 5}}, {{"mode", 1}}, "none");
         },
         "UPDATE none SET \"move\" = ? WHERE \"mode\" = ?"},
        {[&] { helper_->remove({}, "none"); }, "DELETE FROM none"},
        {[&] {
             helper_->remove({{"grid", 2}}, "none");
         },
         "DELETE FROM none WHERE \"grid\" = ?"},
    };
    for (const Case& c : cases) {
        // Leaves only the three lines of this case for the exact comparison.
        clearLog();
        c.build();
        EXPECT_EQ(logLines(), (Lines{"[SQLITE] Error when preparing query!", c.text,
                                     "[SQLITE] no such table: none"}));
    }
    clearLog();
    // With two columns either order is accepted, but names and placeholders must match in number.
    helper_->insert({{"mode", 1}, {"grid", 2}}, "none");
    ASSERT_EQ(logLines().size(), 3u);
    EXPECT_TRUE(logLines()[1] == "INSERT INTO none(\"mode\",\"grid\") VALUES (?,?)" ||
                logLines()[1] == "INSERT INTO none(\"grid\",\"mode\") VALUES (?,?)")
        << logLines()[1];
}

TEST_F(SQLiteHelperTest, InsertPairsEachValueWithItsColumn) {
    helper_->insert({{"a", 7}}, "t");
    helper_->insert({{"a", 8}, {"b", "eight"}}, "t");
    RowList rows = all();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["a"], Value(7));
    // The column left out of the insert is NULL in the table and so reads as an empty string.
    EXPECT_EQ(rows[0]["b"], Value(""));
    EXPECT_EQ(rows[1]["a"], Value(8));
    EXPECT_EQ(rows[1]["b"], Value("eight"));
}

TEST_F(SQLiteHelperTest, UpdateAndRemoveWithoutWhereTouchEveryRow) {
    for (int a : {1, 2, 3}) {
        helper_->insert({{"a", a}, {"b", "old"}}, "t");
    }
    helper_->update({{"b", "new"}}, {{"a", 2}}, "t");
    // Sorted by a, position 1 is the row with a = 2, and its neighbour at 0 must keep the old
    // text.
    EXPECT_EQ(all()[1]["b"], Value("new"));
    EXPECT_EQ(all()[0]["b"], Value("old"));
    helper_->update({{"b", "all"}}, {}, "t");
    // The temporary list lives until the loop ends, so its rows can be bound by reference.
    for (Row& row : all()) {
        EXPECT_EQ(row["b"], Value("all"));
    }
    helper_->remove({{"a", 1}}, "t");
    EXPECT_EQ(all().size(), 2u);
    helper_->remove({}, "t");
    EXPECT_TRUE(all().empty());
}

// Values are bound, never spliced: quotes and SQL inside them are stored as plain text.
TEST_F(SQLiteHelperTest, ValuesCannotChangeTheStatement) {
    helper_->performQuery("CREATE TABLE info (x INTEGER)");
    // Each text would end a single- or double-quoted string early if pasted into the SQL; the last
    // would turn a where clause into a condition true for every row.
    const std::string hostile[] = {
        "say \"hi\"",           "'); DROP TABLE info; --",
        "'); DROP TABLE t; --", "\"); DROP TABLE t; --",
        "x\" OR \"1\" = \"1",
    };
    for (const std::string& text : hostile) {
        // Removes the "keep" row that the previous round left behind, so each round counts from
        // zero.
        helper_->remove({}, "t");
        helper_->insert({{"a", 1}, {"b", text}}, "t");
        helper_->insert({{"a", 2}, {"b", "keep"}}, "t");
        ASSERT_EQ(all().size(), 2u) << text;
        EXPECT_EQ(all()[0]["b"], Value(text));
        // In a where map too: only the row holding exactly that text is touched.
        helper_->update({{"a", 3}}, {{"b", text}}, "t");
        helper_->remove({{"b", text}}, "t");
        RowList rows = all();
        ASSERT_EQ(rows.size(), 1u) << text;
        EXPECT_EQ(rows[0]["b"], Value("keep"));
    }
    EXPECT_EQ(helper_->performQuery("SELECT name FROM sqlite_master WHERE name = 'info'").size(),
              1u);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(StoreTest, UnopenableDatabaseIsLoggedAndQueriesFailQuietly) {
    // SQLite creates a missing file but not a missing folder, so this open has to fail. The plain
    // base fixture is used so that no other helper exists beside this one.
    SQLiteHelper helper(pathIn("missing-folder/test.db"));
    // The helper registers itself even though its database did not open.
    EXPECT_EQ(SQLiteHelper::getInstance(), &helper);
    EXPECT_TRUE(helper.performQuery("SELECT 1").empty());
    EXPECT_EQ(logLines(), (Lines{"Cannot open db",
                                 "[SQLITE] " + pathIn("missing-folder/test.db") +
                                     ": unable to open database file",
                                 "[SQLITE] Error when preparing query!", "SELECT 1",
                                 "[SQLITE] unable to open database file"}));
    EXPECT_TRUE(helper.lastStatementFailed());
}

// A failed step is no longer silent: the statement and SQLite's own words are logged, and the
// caller can tell it from a statement that found nothing.
TEST_F(SQLiteHelperTest, FailedStepsAreLoggedWithSQLitesMessage) {
    helper_->performQuery("CREATE TABLE u (a INTEGER UNIQUE ON CONFLICT ABORT)");
    helper_->insert({{"a", 1}}, "u");
    EXPECT_FALSE(helper_->lastStatementFailed());
    clearLog();
    // The statement prepares correctly and fails only when run, so the log holds one line with the
    // statement and the reason, not the three lines of a failed preparation.
    helper_->insert({{"a", 1}}, "u");
    EXPECT_TRUE(helper_->lastStatementFailed());
    EXPECT_EQ(logLines(), (Lines{"[SQLITE] INSERT INTO u(\"a\") VALUES (?) failed: UNIQUE "
                                 "constraint failed: u.a"}));
}

// Another connection holding the write lock past the timeout: the write fails (and says so)
// instead of waiting for ever, and a transaction around it leaves nothing half done.
TEST_F(SQLiteHelperTest, BusyFileFailsAfterTheTimeoutAndTransactionsRollBack) {
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(pathIn("test.db").c_str(), &holder), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until the first write.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto start = std::chrono::steady_clock::now();
    bool committed = helper_->inTransaction([&] {
        helper_->insert({{"a", 1}}, "t");
        return !helper_->lastStatementFailed();
    });
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(committed);
    EXPECT_TRUE(helper_->lastStatementFailed());
    // Only a lower bound: the write must have waited out the timeout, and a slow machine may take
    // longer.
    EXPECT_GE(waited, std::chrono::milliseconds(SQLiteHelper::kBusyTimeoutMs));
    ASSERT_FALSE(logLines().empty());
    EXPECT_NE(logLines().back().find("database is locked"), std::string::npos);
    // Reads still work beside the other writer (write-ahead log), and end the wait-free spell.
    EXPECT_TRUE(all().empty());
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // Succeeds only if the failed attempt left no transaction open on this connection. The single
    // row with a = 2 afterwards shows that the earlier insert of 1 was not kept.
    EXPECT_TRUE(helper_->inTransaction([&] {
        helper_->insert({{"a", 2}}, "t");
        return !helper_->lastStatementFailed();
    }));
    ASSERT_EQ(all().size(), 1u);
    EXPECT_EQ(all()[0]["a"], Value(2));
}

}  // namespace
