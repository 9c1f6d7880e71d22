#include "store/database_file.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>

#include "store/sqlite_helper.h"

namespace {

using State = DatabaseFile::State;
using Verdict = DatabaseFile::Verdict;

// Only SQLite's own word that the bytes are wrong makes a file damaged; any other failure
// (busy, locked, permissions, I/O, memory) says nothing about them.
Verdict failure(sqlite3* db, int result) {
    int primary = result & 0xFF;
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

Verdict examineOpen(sqlite3* db, const std::string& path) {
    Verdict verdict{State::Whole, ""};
    std::vector<std::string> names;
    if (!rowsOf(db, "SELECT type || ' ' || name FROM sqlite_master", names, verdict)) {
        return verdict;
    }
    if (names.empty()) {
        return {State::Empty, ""};
    }
    if (std::find(names.begin(), names.end(), "table info") == names.end()) {
        return {State::Foreign, "no table info"};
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

DatabaseFile::Verdict DatabaseFile::examine(const std::string& path) {
    sqlite3* db = nullptr;
    int opened = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    Verdict verdict = opened == SQLITE_OK ? Verdict{State::Whole, ""} : failure(db, opened);
    if (opened == SQLITE_OK) {
        sqlite3_busy_timeout(db, SQLiteHelper::kBusyTimeoutMs);
        verdict = examineOpen(db, path);
    }
    sqlite3_close(db);
    return verdict;
}

bool DatabaseFile::holdsProgressTable(const std::vector<unsigned char>& image) {
    if (image.empty()) {
        return false;
    }
    sqlite3* db = nullptr;
    bool found = false;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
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
            std::vector<std::string> tables;
            Verdict verdict{State::Whole, ""};
            found =
                sqlite3_deserialize(db, "main", copy, size, size,
                                    SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) ==
                    SQLITE_OK &&
                rowsOf(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'info'",
                       tables, verdict) &&
                !tables.empty();
        }
    }
    sqlite3_close(db);
    return found;
}
