// Connections to database files the game did not write itself, or that someone else may have.
#pragma once

struct sqlite3;

namespace engine {

// Nothing the file's schema holds runs: no trigger fires, no view is read, no function of the
// schema runs unless SQLite deems it harmless, and the schema itself cannot be rewritten.
void guardConnection(sqlite3* db);

// Open flags that refuse a symbolic link in the database's place.
int guardedOpenFlags(int flags);

}  // namespace engine
