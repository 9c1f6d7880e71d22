// Where each row of a progress database lies in its file, read from the b-tree pages' own
// headers and cell pointers: the tests' view of a file, apart from the game's salvage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct StoredCell {
    size_t page = 0;            // 1-based
    size_t begin = 0, end = 0;  // byte range in the file
    bool table = false;         // a table row; else an index entry
    int64_t rowid = 0;          // of a table row
};

inline uint64_t readVarint(const std::string& bytes, size_t& at) {
    uint64_t value = 0;
    for (int i = 0; i < 9 && at < bytes.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(bytes[at++]);
        if (i == 8) {
            return (value << 8) | byte;
        }
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80)) {
            break;
        }
    }
    return value;
}

// Every cell of every leaf page of a whole file (page size from its header).
inline std::vector<StoredCell> leafCells(const std::string& bytes) {
    std::vector<StoredCell> cells;
    if (bytes.size() < 100) {
        return cells;
    }
    size_t pageSize =
        (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    pageSize = pageSize == 1 ? 65536 : pageSize;
    for (size_t page = 1; page * pageSize <= bytes.size(); ++page) {
        size_t start = (page - 1) * pageSize;
        size_t header = start + (page == 1 ? 100 : 0);
        unsigned char type = static_cast<unsigned char>(bytes[header]);
        if (type != 0x0D && type != 0x0A) {
            continue;
        }
        size_t count = (static_cast<unsigned char>(bytes[header + 3]) << 8) |
                       static_cast<unsigned char>(bytes[header + 4]);
        for (size_t i = 0; i < count; ++i) {
            size_t pointer = header + 8 + 2 * i;
            size_t at = start + ((static_cast<unsigned char>(bytes[pointer]) << 8) |
                                 static_cast<unsigned char>(bytes[pointer + 1]));
            StoredCell cell;
            cell.page = page;
            cell.begin = at;
            cell.table = type == 0x0D;
            uint64_t payload = readVarint(bytes, at);
            if (cell.table) {
                cell.rowid = static_cast<int64_t>(readVarint(bytes, at));
            }
            cell.end = at + payload;
            cells.push_back(cell);
        }
    }
    return cells;
}

}  // namespace testsupport
