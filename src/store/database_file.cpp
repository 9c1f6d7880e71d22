#include "store/database_file.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "engine/guarded_database.h"
#include "store/sqlite_helper.h"

namespace {

using State = DatabaseFile::State;
using Verdict = DatabaseFile::Verdict;
using Schema = DatabaseFile::Schema;

// Only SQLite's own word that the bytes are wrong makes a file damaged; any other failure
// (busy, locked, permissions, I/O, memory) says nothing about them. Running out of its budget
// means a file far larger than any progress database.
Verdict failure(sqlite3* db, int result) {
    int primary = result & 0xFF;
    if (primary == SQLITE_INTERRUPT) {
        return {State::Damaged, "too large to check"};
    }
    State state =
        primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? State::Damaged : State::Unreadable;
    return {state, sqlite3_errmsg(db)};
}

// The first column of each row of sql, at most `limit` rows; a failure sets `verdict`.
bool rowsOf(sqlite3* db, const char* sql, std::vector<std::string>& rows, Verdict& verdict,
            size_t limit = SIZE_MAX) {
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (result == SQLITE_OK) {
        while (rows.size() < limit && (result = sqlite3_step(statement)) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
    }
    if (result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE) {
        verdict = failure(db, result);
        sqlite3_finalize(statement);
        return false;
    }
    sqlite3_finalize(statement);
    return true;
}

// Plain reads of the schema table: SQLite parses the entries to load them, but runs none.
bool schemaRows(sqlite3* db, Schema& schema, Verdict& verdict) {
    const char* sql =
        "SELECT type || ' ' || name || ' ' || tbl_name || ' ' || ifnull(sql, '') "
        "FROM sqlite_schema";
    if (!rowsOf(db, sql, schema, verdict)) {
        return false;
    }
    std::sort(schema.begin(), schema.end());
    return true;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// What sets a schema apart from the shipped one, or "" when nothing does.
std::string schemaDifference(const Schema& found, const Schema& shipped) {
    if (!shipped.empty()) {
        if (found == shipped) {
            return "";
        }
        for (const std::string& entry : found) {
            if (!std::binary_search(shipped.begin(), shipped.end(), entry)) {
                return "not the shipped schema: " + entry.substr(0, 80);
            }
        }
        return "not the shipped schema: an entry is missing";
    }
    for (const std::string& entry : found) {
        if (startsWith(entry, "trigger ") || startsWith(entry, "view ")) {
            return "it holds a " + entry.substr(0, entry.find(' ')) + "";
        }
    }
    return DatabaseFile::holdsProgressTable(found) ? "" : "no table info";
}

Verdict examineOpen(sqlite3* db, const std::string& path, const Schema& shipped) {
    Verdict verdict{State::Whole, ""};
    Schema schema;
    if (!schemaRows(db, schema, verdict)) {
        return verdict;
    }
    if (schema.empty()) {
        return {State::Empty, ""};
    }
    std::string difference = schemaDifference(schema, shipped);
    if (!difference.empty()) {
        return {State::Foreign, difference};
    }
    // The full check, not the quick one: it also finds rows their index does not list (a
    // changed byte in a level number), and on a file of every level it still takes under a
    // millisecond.
    std::vector<std::string> problems;
    if (!rowsOf(db, "PRAGMA integrity_check", problems, verdict, 1)) {
        return verdict;
    }
    if (problems.empty() || problems.front() != "ok") {
        return {State::Damaged, problems.empty() ? "no answer" : problems.front()};
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        // Read-only although opened to write: a file the system protects is kept; one whose
        // header names a format SQLite will not write could never take another record.
        return access(path.c_str(), W_OK) == 0
                   ? Verdict{State::Damaged, "its header allows no writing"}
                   : Verdict{State::Unreadable, "the file is read-only"};
    }
    return verdict;
}

}  // namespace

void DatabaseFile::boundWork(sqlite3* db, StepBudget& budget) {
    budget.callsLeft = kStepBudget / StepBudget::kStepsPerCall;
#ifdef __EMSCRIPTEN__
    // The page's SQLite is built without the handler, and without what could run long: no
    // views, no triggers, no recursive queries.
    (void)db;
#else
    sqlite3_progress_handler(
        db, StepBudget::kStepsPerCall,
        [](void* argument) { return --static_cast<StepBudget*>(argument)->callsLeft < 0 ? 1 : 0; },
        &budget);
#endif
}

DatabaseFile::Verdict DatabaseFile::examine(const std::string& path, const Schema& shipped) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && info.st_size > kLargestFile) {
        return {State::Damaged, "larger than any progress database"};
    }
    sqlite3* db = nullptr;
    int opened = sqlite3_open_v2(path.c_str(), &db, engine::guardedOpenFlags(SQLITE_OPEN_READWRITE),
                                 nullptr);
    Verdict verdict = opened == SQLITE_OK ? Verdict{State::Whole, ""} : failure(db, opened);
    if (opened == SQLITE_OK) {
        engine::guardConnection(db);
        sqlite3_busy_timeout(db, SQLiteHelper::kBusyTimeoutMs);
        StepBudget budget;
        boundWork(db, budget);
        verdict = examineOpen(db, path, shipped);
    }
    sqlite3_close(db);
    return verdict;
}

DatabaseFile::Schema DatabaseFile::schemaOf(const std::vector<unsigned char>& image) {
    Schema schema;
    if (image.empty()) {
        return schema;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        engine::guardConnection(db);
        // SQLite reads the image in place; the copy keeps the caller's bytes untouched.
        auto size = static_cast<sqlite3_int64>(image.size());
        auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
        if (copy) {
            std::copy(image.begin(), image.end(), copy);
            // A memory image cannot have a write-ahead log: read it as a rollback-journal file
            // (header bytes 18 and 19 are the file format's write and read versions).
            if (image.size() > 19 && copy[18] == 2 && copy[19] == 2) {
                copy[18] = copy[19] = 1;
            }
            Verdict verdict{State::Whole, ""};
            if (sqlite3_deserialize(db, "main", copy, size, size,
                                    SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) !=
                    SQLITE_OK ||
                !schemaRows(db, schema, verdict)) {
                schema.clear();
            }
        }
    }
    sqlite3_close(db);
    return schema;
}

bool DatabaseFile::holdsProgressTable(const Schema& schema) {
    return std::any_of(schema.begin(), schema.end(), [](const std::string& entry) {
        return startsWith(entry, "table info info ");
    });
}
