// DatabaseFile: whether a file or a byte image is a progress database (one with table info).
#pragma once

#include <string>
#include <vector>

class DatabaseFile {
public:
    static bool holdsProgressTable(const std::string& path);
    // A database without a single table or index (a file of no bytes is one).
    static bool holdsNothing(const std::string& path);
    static bool holdsProgressTable(const std::vector<unsigned char>& image);
};
