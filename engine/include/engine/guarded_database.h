// Connections to database files the game did not write itself, or that someone else may have.
#pragma once

#include <string>

struct sqlite3;

namespace engine {

// Nothing the file's schema holds runs: no trigger fires, no view is read, no function of the
// schema runs unless SQLite deems it harmless, and the schema itself cannot be rewritten.
void guardConnection(sqlite3* db);

// Open flags that refuse a symbolic link in the database's place.
int guardedOpenFlags(int flags);

// A URI (open it with SQLITE_OPEN_URI) that reads the file as its bytes stand: no lock, no
// recovery, no file made beside it. For salvaging a file set aside.
std::string immutableUri(const std::string& path);

}  // namespace engine
