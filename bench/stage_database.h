// The progress database as a fresh install has it, for benches that open screens.
#pragma once

#include <sqlite3.h>

#include <string>

#include "engine/files.h"
#include "engine/headless.h"

// Creates the tables in the headless data folder's "stage" file; returns the file's path.
inline std::string createStageDatabase() {
    std::string path = engine::headlessDataDir() + "stage";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string schema =
        engine::Files::instance().getStringFromFile(DOTWEAVE_SOURCE_DIR "/assets/src/data.sql");
    sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}
