// The working progress database as a fresh install has it.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "engine/files.h"

namespace testsupport {

// Creates the shipped schema, empty, in the database file at path.
inline void createStageSchema(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string schema =
        engine::Files::instance().getStringFromFile(DOTWEAVE_SOURCE_DIR "/assets/src/data.sql");
    ASSERT_FALSE(schema.empty());
    ASSERT_EQ(sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

}  // namespace testsupport
