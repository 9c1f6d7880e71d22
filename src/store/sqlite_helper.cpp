#include "store/sqlite_helper.h"

#include <sqlite3.h>

#include "engine/files.h"
#include "engine/guarded_database.h"
#include "engine/log.h"

namespace {

SQLiteHelper* gInstance = nullptr;

// A column name in double quotes; a quote inside the name is doubled so it stays a name.
std::string quotedName(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

// `"column" = ?` for each entry, joined by separator; the values go to `bound` in the same order.
std::string assignments(const Row& entries, const char* separator,
                        std::vector<engine::Value>& bound) {
    // Text and values are filled in the same pass because an unordered map promises no order, and
    // the nth question mark must meet the nth value. update calls this twice with one `bound`: SET
    // values first, then WHERE values.
    std::string text;
    for (const auto& [column, value] : entries) {
        if (!text.empty()) {
            text += separator;
        }
        text += quotedName(column) + " = ?";
        bound.push_back(value);
    }
    return text;
}

}  // namespace

SQLiteHelper::SQLiteHelper(const std::string& path) {
    initWithPath(path);
    gInstance = this;
}

SQLiteHelper::~SQLiteHelper() {
    sqlite3_close(db_);
    // A newer helper may have taken over as the instance, and destroying an older one must not
    // unregister it.
    if (gInstance == this) {
        gInstance = nullptr;
    }
}

SQLiteHelper* SQLiteHelper::getInstance() {
    return gInstance;
}

void SQLiteHelper::initWithPath(const std::string& path) {
    // Never through a link, and nothing the file's schema holds runs: the file is checked
    // before it is opened here, but it lies in a folder anyone may write.
    int flags = engine::guardedOpenFlags(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        engine::log("Cannot open db");
        engine::log("[SQLITE] %s: %s", path.c_str(), sqlite3_errmsg(db_));
        return;
    }
    engine::guardConnection(db_);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // A commit is one append to the write-ahead log, with no wait for the disk: a killed game
    // loses nothing it committed, and recording a cleared level stays well inside a frame.
    const char* setUp = "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL";
    int result = sqlite3_exec(db_, setUp, nullptr, nullptr, nullptr);
    noteResult(result);
    if (result != SQLITE_OK) {
        engine::log("[SQLITE] %s failed: %s", setUp, sqlite3_errmsg(db_));
    }
}

void SQLiteHelper::noteResult(int result) {
    lastFailed_ = result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW;
    if (!db_) {
        return;
    }
    // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xFF is 5, SQLITE_BUSY.
    int primary = result & 0xFF;
    bool busy = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    // The timeout is touched only when the state flips. Any result other than busy or locked
    // restores the full wait, even a different failure.
    if (busy != waitedInVain_) {
        waitedInVain_ = busy;
        sqlite3_busy_timeout(db_, busy ? 0 : kBusyTimeoutMs);
    }
}

bool SQLiteHelper::inTransaction(const std::function<bool()>& work) {
    // Immediate: the write lock is taken before the first read, so what work reads is what
    // it changes.
    performQuery("BEGIN IMMEDIATE");
    // Without the lock, work is not run. A nested call ends here too, as SQLite refuses a BEGIN
    // inside a transaction, and the outer transaction stays open.
    if (lastFailed_) {
        return false;
    }
    if (work()) {
        performQuery("COMMIT");
        if (!lastFailed_) {
            engine::Files::instance().syncWritable();
            return true;
        }
    }
    // Some errors make SQLite roll back by itself, so ROLLBACK is sent only while a transaction is
    // still open.
    if (sqlite3_get_autocommit(db_) == 0) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    lastFailed_ = true;
    return false;
}

RowList SQLiteHelper::performQuery(const std::string& sql) {
    return performQuery(sql, {});
}

RowList SQLiteHelper::performQuery(const std::string& sql,
                                   const std::vector<engine::Value>& values) {
    RowList rows;
    sqlite3_stmt* statement = nullptr;
    int prepared = sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
    if (prepared != SQLITE_OK) {
        engine::log("[SQLITE] Error when preparing query!");
        engine::log("%s", sql.c_str());
        engine::log("[SQLITE] %s", db_ ? sqlite3_errmsg(db_) : "no database");
        sqlite3_finalize(statement);
        noteResult(prepared);
        return rows;
    }
    // Values travel as bound text, never as part of the statement.
    for (size_t i = 0; i < values.size(); ++i) {
        // Parameters are numbered from 1. SQLITE_TRANSIENT makes SQLite copy the bytes, which is
        // needed because text is gone at the end of each pass and the statement runs later.
        std::string text = encrypt(values[i].asString());
        sqlite3_bind_text(statement, static_cast<int>(i + 1), text.data(),
                          static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    // After the loop, step holds the code that ended it. Rows read before an error are still
    // returned, so lastFailed_ is what tells a partial list from a whole one.
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        Row row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            engine::Value value;
            switch (sqlite3_column_type(statement, column)) {
                case SQLITE_INTEGER:
                    value = sqlite3_column_int(statement, column);
                    break;
                case SQLITE_FLOAT:
                    value = sqlite3_column_double(statement, column);
                    break;
                case SQLITE_TEXT: {
                    const auto* text =
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                    value = decrypt(std::string(text, sqlite3_column_bytes(statement, column)));
                    break;
                }
                case SQLITE_NULL:
                    value = "";
                    break;
                default:
                    engine::log("[SQLITE] UNKNOWN DATATYPE");
                    break;
            }
            row[sqlite3_column_name(statement, column)] = value;
        }
        rows.push_back(std::move(row));
    }
    noteResult(step);
    if (lastFailed_) {
        engine::log("[SQLITE] %s failed: %s", sql.c_str(), sqlite3_errmsg(db_));
    }
    sqlite3_finalize(statement);
    return rows;
}

void SQLiteHelper::performWrite(const std::string& sql, const std::vector<engine::Value>& values) {
    performQuery(sql, values);
    // Inside a transaction nothing is lasting yet: its commit mirrors the folder once.
    if (!db_ || sqlite3_get_autocommit(db_) != 0) {
        engine::Files::instance().syncWritable();
    }
}

void SQLiteHelper::insert(Row values, const std::string& table) {
    std::string columns = "(";
    std::string placeholders = "(";
    std::vector<engine::Value> bound;
    for (const auto& [column, value] : values) {
        columns += quotedName(column) + ",";
        placeholders += "?,";
        bound.push_back(value);
    }
    // The closing bracket overwrites the trailing comma: two columns give "(?,?," and then
    // "(?,?)". At least one column is needed, or the opening brackets would be overwritten
    // instead.
    columns.back() = ')';
    placeholders.back() = ')';
    performWrite("INSERT INTO " + table + columns + " VALUES " + placeholders, bound);
}

void SQLiteHelper::update(Row values, Row where, const std::string& table) {
    std::vector<engine::Value> bound;
    std::string sql = "UPDATE " + table + " SET " + assignments(values, ", ", bound);
    // With an empty where, the statement has no condition and changes every row of the table;
    // remove works the same way.
    if (!where.empty()) {
        sql += " WHERE " + assignments(where, " AND ", bound);
    }
    performWrite(sql, bound);
}

void SQLiteHelper::remove(Row where, const std::string& table) {
    std::vector<engine::Value> bound;
    std::string sql = "DELETE FROM " + table;
    if (!where.empty()) {
        sql += " WHERE " + assignments(where, " AND ", bound);
    }
    performWrite(sql, bound);
}

// Bound values pass through here, those of WHERE clauses included, and text columns come back
// through decrypt. The two must stay inverses, and equal text must give equal output, or
// conditions would stop matching stored rows.
std::string SQLiteHelper::encrypt(std::string text) {
    return text;
}

std::string SQLiteHelper::decrypt(std::string text) {
    return text;
}
