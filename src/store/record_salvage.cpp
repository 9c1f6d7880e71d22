#include "store/record_salvage.h"

#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Record columns in table order: mode, grid, level, status, move, time, star.
constexpr int kColumns = 7;
constexpr int kStatusColumn = 3;
constexpr int kStarColumn = 6;

// Bytes of an integer of each SQLite serial type (-1: no integer). Types 8 and 9 are the
// constants 0 and 1 and take no bytes.
int integerBytes(unsigned type) {
    switch (type) {
        case 1:
        case 2:
        case 3:
        case 4:
            return static_cast<int>(type);
        case 5:
            return 6;
        case 6:
            return 8;
        case 8:
        case 9:
            return 0;
        default:
            return -1;
    }
}

int64_t integerValue(unsigned type, const unsigned char* body) {
    if (type == 8 || type == 9) {
        return type - 8;
    }
    int bytes = integerBytes(type);
    // Big-endian two's complement.
    int64_t value = (body[0] & 0x80) ? -1 : 0;
    for (int i = 0; i < bytes; ++i) {
        value = static_cast<int64_t>((static_cast<uint64_t>(value) << 8) | body[i]);
    }
    return value;
}

// A table-leaf cell is: payload size (varint), row id (varint), then the record: its header
// size, one serial type per column, then the values. A record of table info has a header of
// 8 bytes (so its header size, and each of its small types, is one byte); a record is taken
// only where the payload size in front of it matches it as well.
bool recordAt(const unsigned char* bytes, size_t size, size_t at, ProgressRecord& record) {
    if (bytes[at] != kColumns + 1 || at + kColumns + 1 > size) {
        return false;
    }
    const unsigned char* types = bytes + at + 1;
    size_t bodySize = 0;
    for (int column = 0; column < kColumns; ++column) {
        bool allowed = integerBytes(types[column]) >= 0 ||
                       (column == kStatusColumn && types[column] == 0);
        if (!allowed) {
            return false;
        }
        bodySize += types[column] == 0 ? 0 : static_cast<size_t>(integerBytes(types[column]));
    }
    const unsigned char* body = types + kColumns;
    if (static_cast<size_t>(body - bytes) + bodySize > size) {
        return false;
    }
    // The row id before the record is a varint of 1 to 9 bytes, and before it the payload
    // size, one byte for records this small.
    size_t payload = kColumns + 1 + bodySize;
    bool framed = false;
    for (size_t idBytes = 1; idBytes <= 9 && idBytes + 1 <= at && !framed; ++idBytes) {
        bool varint = (bytes[at - 1] & 0x80) == 0;
        for (size_t i = 2; i <= idBytes && varint; ++i) {
            varint = (bytes[at - i] & 0x80) != 0;
        }
        framed = varint && bytes[at - idBytes - 1] == payload;
    }
    if (!framed) {
        return false;
    }
    int64_t values[kColumns];
    for (int column = 0; column < kColumns; ++column) {
        values[column] = types[column] == 0 ? 0 : integerValue(types[column], body);
        body += types[column] == 0 ? 0 : integerBytes(types[column]);
    }
    if (values[kStarColumn] != 1) {
        return false;
    }
    for (int64_t value : values) {
        if (value < INT32_MIN || value > INT32_MAX) {
            return false;
        }
    }
    record = {static_cast<int>(values[0]), static_cast<int>(values[1]),
              static_cast<int>(values[2]), static_cast<int>(values[4]),
              static_cast<int>(values[5])};
    return record.plausible();
}

// A file name as a URI path: the characters a URI gives a meaning to are escaped.
std::string uriPath(const std::string& path) {
    std::string escaped;
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            const char* digits = "0123456789ABCDEF";
            escaped += '%';
            escaped += digits[static_cast<unsigned char>(c) >> 4];
            escaped += digits[c & 0xF];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void readRows(const std::string& path, ProgressRecordSet& records) {
    sqlite3* db = nullptr;
    // Immutable: read as the bytes stand, with no lock, no recovery and no file made beside
    // it. What its write-ahead log holds, the byte search finds.
    std::string uri = "file:" + uriPath(path) + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* rows = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT mode, grid, level, move, time FROM info", -1, &rows,
                               nullptr) == SQLITE_OK) {
            // Until the first page it cannot read; the byte search finds what lies beyond.
            while (sqlite3_step(rows) == SQLITE_ROW) {
                bool integers = true;
                for (int column = 0; column < 5; ++column) {
                    integers = integers && sqlite3_column_type(rows, column) == SQLITE_INTEGER;
                }
                ProgressRecord record{
                    sqlite3_column_int(rows, 0), sqlite3_column_int(rows, 1),
                    sqlite3_column_int(rows, 2), sqlite3_column_int(rows, 3),
                    sqlite3_column_int(rows, 4)};
                if (integers && record.plausible()) {
                    records.add(record);
                }
            }
        }
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
}

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

}  // namespace

void RecordSalvage::findInBytes(const unsigned char* bytes, size_t size,
                                ProgressRecordSet& records) {
    ProgressRecord record;
    for (size_t at = 0; at < size; ++at) {
        if (recordAt(bytes, size, at, record)) {
            records.add(record);
        }
    }
}

ProgressRecordSet RecordSalvage::readAll(const std::string& path) {
    ProgressRecordSet records;
    readRows(path, records);
    for (const char* suffix : {"", "-wal"}) {
        std::vector<unsigned char> bytes = fileBytes(path + suffix);
        findInBytes(bytes.data(), bytes.size(), records);
    }
    return records;
}
