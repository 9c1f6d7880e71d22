// SettingsSalvage: every key that can still be read from a damaged settings file.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "engine/value.h"

namespace engine {

class SettingsSalvage {
public:
    // The rows SQLite still reads, then every row found among the file's bytes for a key not
    // read yet (a page cut off, a torn page, a damaged page header). The file is read as it
    // stands, never through a link, and at most kSearchedBytes of it.
    static std::map<std::string, Value> readAll(const std::string& path, size_t longestValue);

    // The rows among raw bytes, added to `values` where their key is not there yet.
    static void findInBytes(const unsigned char* bytes, size_t size, size_t longestValue,
                            std::map<std::string, Value>& values);

    static constexpr size_t kSearchedBytes = 16 * 1024 * 1024;
};

}  // namespace engine
