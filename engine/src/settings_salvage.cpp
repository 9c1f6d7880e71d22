/*
 * Recovers settings rows from a damaged SQLite file in two passes that fill one map. The first
 * pass lets SQLite run a normal query over whatever it can still reach; the second tries to decode
 * a table record at every offset of the raw bytes. Both insert with emplace, so the first value
 * found for a key stays, and SQLite's rows win over the byte search because they come first. A
 * step that fails ends its own pass, and what was collected until then is still returned.
 */
#include "settings_salvage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/data_file.h"
#include "engine/guarded_database.h"

namespace engine {

namespace {

// A varint of SQLite's file format: 1 to 9 bytes, big-endian, 7 bits a byte (all 8 in the
// ninth). 0 when it does not fit before `end`.
size_t readVarint(const unsigned char* at, const unsigned char* end, uint64_t& value) {
    // Example: the bytes 0x81 0x00 give 1 after the first step, then (1 << 7) | 0 = 128, and the
    // result is 2 bytes used.
    value = 0;
    for (size_t i = 0; i < 9; ++i) {
        if (at + i >= end) {
            return 0;
        }
        if (i == 8) {
            // Eight bytes of 7 bits plus this full one make exactly 64, so nothing is shifted out
            // of the value.
            value = (value << 8) | at[i];
            return 9;
        }
        value = (value << 7) | (at[i] & 0x7F);
        if ((at[i] & 0x80) == 0) {
            return i + 1;
        }
    }
    return 0;
}

// Bytes of an integer of each serial type (-1: no integer); 8 and 9 are the constants 0 and 1.
int integerBytes(uint64_t type) {
    // Type 0 is NULL and 7 a float, hence their -1; the width jumps from 4 to 6 to 8 bytes for
    // types 4, 5 and 6.
    static const int bytes[] = {-1, 1, 2, 3, 4, 6, 8, -1, 0, 0};
    return type < 10 ? bytes[type] : -1;
}

// The caller must first have checked that integerBytes() is not negative and that this many bytes
// are there. Types 8 and 9 return before body[0] is touched, since they have no body and may sit
// right at the end of the buffer.
int64_t integerValue(uint64_t type, const unsigned char* body) {
    if (type == 8 || type == 9) {
        return static_cast<int64_t>(type) - 8;
    }
    // Starting from all ones extends the sign of a short negative number: the single byte 0xFE
    // ends as -2, not 254.
    int64_t value = (body[0] & 0x80) ? -1 : 0;
    for (int i = 0; i < integerBytes(type); ++i) {
        value = static_cast<int64_t>((static_cast<uint64_t>(value) << 8) | body[i]);
    }
    return value;
}

// Odd types from 13 up are text of (type - 13) / 2 bytes; the even ones from 12 are blobs.
bool textType(uint64_t type) {
    return type >= 13 && type % 2 == 1;
}

// A record of the settings table (key text, type text, value) starting at `at`, the way a
// table cell holds it: header size, three serial types, then the values.
bool rowAt(const unsigned char* at, const unsigned char* end, size_t longestValue, std::string& key,
           Value& value) {
    // Example: key "vol", type "int", value 5 is stored as 04 13 13 01, then the letters volint,
    // then 05. Hex 13 is 19, and (19 - 13) / 2 = 3 letters. The header size counts its own byte,
    // so four varints need at least 4.
    uint64_t headerSize = 0;
    size_t used = readVarint(at, end, headerSize);
    if (used == 0 || headerSize < 4 || headerSize > 12) {
        return false;
    }
    uint64_t types[3];
    const unsigned char* cursor = at + used;
    for (uint64_t& type : types) {
        size_t bytes = readVarint(cursor, end, type);
        if (bytes == 0) {
            return false;
        }
        cursor += bytes;
    }
    // The three types must fill the header exactly, which rejects records with another number of
    // columns and most chance matches.
    if (cursor != at + headerSize || !textType(types[0]) || !textType(types[1])) {
        return false;
    }
    // The type names are 3 to 6 letters long ("int" to "string"). The length limits are tested
    // before the sum, so it cannot overflow.
    uint64_t keyBytes = (types[0] - 13) / 2;
    uint64_t kindBytes = (types[1] - 13) / 2;
    if (keyBytes == 0 || keyBytes > longestValue || kindBytes < 3 || kindBytes > 6 ||
        static_cast<uint64_t>(end - cursor) < keyBytes + kindBytes) {
        return false;
    }
    // From here on `key` may be changed even when the row is refused, so callers may use it only
    // after true.
    key.assign(reinterpret_cast<const char*>(cursor), keyBytes);
    std::string kind(reinterpret_cast<const char*>(cursor + keyBytes), kindBytes);
    const unsigned char* body = cursor + keyBytes + kindBytes;
    if (key.find('\0') != std::string::npos) {
        return false;
    }
    if (kind == "int" || kind == "bool") {
        int bytes = integerBytes(types[2]);
        if (bytes < 0 || end - body < bytes) {
            return false;
        }
        int64_t number = integerValue(types[2], body);
        // Must come before the cast to int, which would silently cut a 6 or 8 byte number down.
        if (number < INT32_MIN || number > INT32_MAX) {
            return false;
        }
        value = kind == "int" ? Value(static_cast<int>(number)) : Value(number != 0);
        return true;
    }
    if (kind == "string" && textType(types[2])) {
        uint64_t textBytes = (types[2] - 13) / 2;
        if (textBytes > longestValue || static_cast<uint64_t>(end - body) < textBytes) {
            return false;
        }
        value = Value(std::string(reinterpret_cast<const char*>(body), textBytes));
        return true;
    }
    return false;
}

void readWithSQLite(const std::string& path, size_t longestValue,
                    std::map<std::string, Value>& values) {
    sqlite3* db = nullptr;
    std::string uri = immutableUri(path);
    // SQLITE_OPEN_URI is what makes SQLite read the name as a URI and not as a plain file name.
    if (sqlite3_open_v2(uri.c_str(), &db, guardedOpenFlags(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI),
                        nullptr) == SQLITE_OK) {
        guardConnection(db);
        // Reads a file shorter than its header says instead of refusing it whole.
        sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
        sqlite3_stmt* rows = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings", -1, &rows, nullptr) ==
            SQLITE_OK) {
            // An error ends the loop just as the last row does; rows read before the damaged spot
            // are kept.
            while (sqlite3_step(rows) == SQLITE_ROW) {
                const unsigned char* key = sqlite3_column_text(rows, 0);
                const unsigned char* kind = sqlite3_column_text(rows, 1);
                if (!key || !kind ||
                    sqlite3_column_bytes(rows, 0) > static_cast<int>(longestValue) ||
                    sqlite3_column_bytes(rows, 2) > static_cast<int>(longestValue)) {
                    continue;
                }
                std::string name(reinterpret_cast<const char*>(key));
                std::string type(reinterpret_cast<const char*>(kind));
                // The tag and the stored type must agree. Otherwise SQLite would convert, and a
                // text such as "abc" would come back as the number 0.
                if (type == "int" && sqlite3_column_type(rows, 2) == SQLITE_INTEGER) {
                    values.emplace(name, Value(sqlite3_column_int(rows, 2)));
                } else if (type == "bool" && sqlite3_column_type(rows, 2) == SQLITE_INTEGER) {
                    values.emplace(name, Value(sqlite3_column_int(rows, 2) != 0));
                } else if (type == "string" && sqlite3_column_type(rows, 2) == SQLITE_TEXT) {
                    values.emplace(name, Value(std::string(reinterpret_cast<const char*>(
                                                               sqlite3_column_text(rows, 2)),
                                                           sqlite3_column_bytes(rows, 2))));
                }
            }
        }
        sqlite3_finalize(rows);
    }
    // Reached after a failed open too, because SQLite usually hands out a handle even then;
    // closing null does nothing.
    sqlite3_close(db);
}

}  // namespace

void SettingsSalvage::findInBytes(const unsigned char* bytes, size_t size, size_t longestValue,
                                  std::map<std::string, Value>& values) {
    std::string key;
    Value value;
    // Records have no alignment, so each byte is tried as a start, even inside a row just found.
    // Of two rows with the same key, the one at the lower offset is kept.
    for (size_t at = 0; at < size; ++at) {
        if (rowAt(bytes + at, bytes + size, longestValue, key, value)) {
            values.emplace(key, value);
        }
    }
}

std::map<std::string, Value> SettingsSalvage::readAll(const std::string& path,
                                                      size_t longestValue) {
    std::map<std::string, Value> values;
    // A link that Settings::open() moved aside ends here with an empty result.
    if (DataFile::kindOf(path) != DataFile::Kind::Plain) {
        return values;
    }
    readWithSQLite(path, longestValue, values);
    int descriptor = DataFile::open(path, O_RDONLY);
    struct stat info;
    if (descriptor >= 0 && ::fstat(descriptor, &info) == 0) {
        // Of a 20 MiB file only the first 16 MiB are loaded.
        std::vector<unsigned char> bytes(
            std::min(static_cast<size_t>(info.st_size), kSearchedBytes));
        size_t size = 0;
        ssize_t got;
        // read() may deliver less than asked, so it is repeated until the buffer is full, the file
        // ends or an error occurs. Only `size` bytes are searched, never the unfilled rest.
        while (size < bytes.size() &&
               (got = ::read(descriptor, bytes.data() + size, bytes.size() - size)) > 0) {
            size += static_cast<size_t>(got);
        }
        findInBytes(bytes.data(), size, longestValue, values);
    }
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    return values;
}

}  // namespace engine
