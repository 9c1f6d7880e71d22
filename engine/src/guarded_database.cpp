#include "engine/guarded_database.h"

#include <sqlite3.h>

namespace engine {

void guardConnection(sqlite3* db) {
    if (!db) {
        return;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

int guardedOpenFlags(int flags) {
    return flags | SQLITE_OPEN_NOFOLLOW;
}

}  // namespace engine
