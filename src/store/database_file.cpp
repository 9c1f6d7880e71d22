#include "store/database_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace {

// Whether sql, run on db, gives a row; nullopt when it cannot run (not a database).
std::optional<bool> givesRow(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::optional<bool> row;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
        int result = sqlite3_step(statement);
        if (result == SQLITE_ROW || result == SQLITE_DONE) {
            row = result == SQLITE_ROW;
        }
    }
    sqlite3_finalize(statement);
    return row;
}

const char kInfoTable[] = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'info'";

bool hasInfoTable(sqlite3* db) {
    return givesRow(db, kInfoTable).value_or(false);
}

// Read-write (never create): a journal left by a crash mid-write is rolled back here, where a
// read-only look would call the file unreadable.
std::optional<bool> givesRow(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    std::optional<bool> row;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        row = givesRow(db, sql);
    }
    sqlite3_close(db);
    return row;
}

}  // namespace

bool DatabaseFile::holdsProgressTable(const std::string& path) {
    return givesRow(path, kInfoTable).value_or(false);
}

bool DatabaseFile::holdsNothing(const std::string& path) {
    return givesRow(path, "SELECT 1 FROM sqlite_master") == false;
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
            found = sqlite3_deserialize(db, "main", copy, size, size,
                                        SQLITE_DESERIALIZE_FREEONCLOSE |
                                            SQLITE_DESERIALIZE_READONLY) == SQLITE_OK &&
                    hasInfoTable(db);
        }
    }
    sqlite3_close(db);
    return found;
}
