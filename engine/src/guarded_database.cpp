/*
 * Sets up SQLite connections: one function switches options on an open handle, the others shape
 * the flags and the URI it is opened with.
 */
#include "engine/guarded_database.h"

#include <sqlite3.h>

namespace engine {

void guardConnection(sqlite3* db) {
    if (!db) {
        return;
    }
    // These options belong to one connection, so each new handle has to pass through here.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

int guardedOpenFlags(int flags) {
    return flags | SQLITE_OPEN_NOFOLLOW;
}

std::string immutableUri(const std::string& path) {
    // The characters a URI gives a meaning to are escaped.
    std::string uri = "file:";
    for (char c : path) {
        // '#' is 0x23, so it becomes "%23"; left bare, it would end the path there.
        if (c == '%' || c == '?' || c == '#') {
            const char* digits = "0123456789ABCDEF";
            uri += '%';
            uri += digits[static_cast<unsigned char>(c) >> 4];
            uri += digits[c & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

}  // namespace engine
