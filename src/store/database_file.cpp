#include "store/database_file.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

bool hasInfoTable(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'info'",
                           -1, &statement, nullptr) == SQLITE_OK) {
        found = sqlite3_step(statement) == SQLITE_ROW;
    }
    sqlite3_finalize(statement);
    return found;
}

}  // namespace

bool DatabaseFile::holdsProgressTable(const std::string& path) {
    sqlite3* db = nullptr;
    // Read-write (never create): a journal left by a crash mid-write is rolled back here,
    // where a read-only look would call the file unreadable.
    bool found = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                 hasInfoTable(db);
    sqlite3_close(db);
    return found;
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
