// DatabaseFile: whether a file or a byte image is a progress database (one with table info).
#pragma once

#include <string>
#include <vector>

class DatabaseFile {
public:
    static bool holdsProgressTable(const std::string& path);
    static bool holdsProgressTable(const std::vector<unsigned char>& image);
};
