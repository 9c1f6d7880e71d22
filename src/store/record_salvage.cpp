#include "store/record_salvage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/data_file.h"
#include "engine/guarded_database.h"
#include "engine/log.h"
#include "store/database_file.h"

namespace {

// A record as found, with the row id that ties it to the index.
struct FoundRow {
    int64_t rowid;
    ProgressRecord record;
};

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
bool recordAt(const unsigned char* bytes, size_t size, size_t at, FoundRow& found) {
    if (bytes[at] != kColumns + 1 || at + kColumns + 1 > size) {
        return false;
    }
    const unsigned char* types = bytes + at + 1;
    size_t bodySize = 0;
    for (int column = 0; column < kColumns; ++column) {
        bool allowed =
            integerBytes(types[column]) >= 0 || (column == kStatusColumn && types[column] == 0);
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
        if (framed) {
            uint64_t rowid = 0;
            for (size_t i = idBytes; i >= 1; --i) {
                rowid = (rowid << 7) | (bytes[at - i] & 0x7F);
            }
            found.rowid = static_cast<int64_t>(rowid);
        }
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
    found.record = {static_cast<int>(values[0]), static_cast<int>(values[1]),
                    static_cast<int>(values[2]), static_cast<int>(values[4]),
                    static_cast<int>(values[5])};
    return found.record.plausible();
}

void findRows(const unsigned char* bytes, size_t size, std::vector<FoundRow>& rows) {
    FoundRow found;
    for (size_t at = 0; at < size; ++at) {
        if (recordAt(bytes, size, at, found)) {
            rows.push_back(found);
        }
    }
}

// Each row of sql whose columns are all integers, in order, until the first that cannot be
// read.
template <class Take>
void eachRow(sqlite3* db, const char* sql, Take take) {
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &rows, nullptr) == SQLITE_OK) {
        while (sqlite3_step(rows) == SQLITE_ROW) {
            bool integers = true;
            for (int column = 0; column < sqlite3_column_count(rows); ++column) {
                integers = integers && sqlite3_column_type(rows, column) == SQLITE_INTEGER;
            }
            if (integers) {
                take(rows);
            }
        }
    }
    sqlite3_finalize(rows);
}

// Whether info is a table of plain columns: rows are read only from a real table, never
// through a view or a column computed by the file's own expression.
bool isPlainTable(sqlite3* db) {
    sqlite3_stmt* entry = nullptr;
    bool plain = false;
    if (sqlite3_prepare_v2(
            db, "SELECT count(*) FROM sqlite_schema WHERE name = 'info' AND type = 'table'", -1,
            &entry, nullptr) == SQLITE_OK &&
        sqlite3_step(entry) == SQLITE_ROW) {
        plain = sqlite3_column_int(entry, 0) == 1;
    }
    sqlite3_finalize(entry);
    entry = nullptr;
    // (A SQLite built without this question has no computed columns either.)
    if (plain &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM pragma_table_xinfo('info') WHERE hidden != 0",
                           -1, &entry, nullptr) == SQLITE_OK) {
        plain = sqlite3_step(entry) == SQLITE_ROW && sqlite3_column_int(entry, 0) == 0;
    }
    sqlite3_finalize(entry);
    return plain;
}

struct IndexEntry {
    int64_t rowid;
    ProgressRecord::Key key;
};

// What SQLite still reads of the table, and of its index on its own (the index holds every
// level's key and row id, so it still lists levels whose rows are damaged).
void readWithSQLite(const std::string& path, std::vector<FoundRow>& rows,
                    std::vector<IndexEntry>& index) {
    sqlite3* db = nullptr;
    // Immutable: read as the bytes stand, with no lock, no recovery and no file made beside
    // it. What its write-ahead log holds, the byte search finds.
    std::string uri = engine::immutableUri(path);
    int flags = engine::guardedOpenFlags(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    DatabaseFile::StepBudget budget;
    if (sqlite3_open_v2(uri.c_str(), &db, flags, nullptr) == SQLITE_OK) {
        // Nothing of the file runs, and no question to it runs long.
        engine::guardConnection(db);
        DatabaseFile::boundWork(db, budget);
        // Reads a file shorter than its header says (cut short) instead of refusing it whole.
        sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
        if (!isPlainTable(db)) {
            sqlite3_close(db);
            return;
        }
        eachRow(db, "SELECT rowid, mode, grid, level, move, time FROM info",
                [&](sqlite3_stmt* row) {
                    FoundRow found{sqlite3_column_int64(row, 0),
                                   {sqlite3_column_int(row, 1), sqlite3_column_int(row, 2),
                                    sqlite3_column_int(row, 3), sqlite3_column_int(row, 4),
                                    sqlite3_column_int(row, 5)}};
                    if (found.record.plausible()) {
                        rows.push_back(found);
                    }
                });
        // Every column asked for is in the index: the table itself is not read. From both
        // ends, so that one bad page in the middle hides only its own entries.
        for (const char* order : {"", " DESC"}) {
            std::string sql =
                "SELECT rowid, mode, grid, level, 0 FROM info INDEXED BY "
                "sqlite_autoindex_info_1 ORDER BY mode" +
                std::string(order) + ", grid" + order + ", level" + order;
            eachRow(db, sql.c_str(), [&](sqlite3_stmt* row) {
                ProgressRecord key{sqlite3_column_int(row, 1), sqlite3_column_int(row, 2),
                                   sqlite3_column_int(row, 3), 0, 0};
                if (key.plausible()) {
                    index.push_back({sqlite3_column_int64(row, 0), key.key()});
                }
            });
        }
    }
    sqlite3_close(db);
}

// The records among the bytes of a plain file, read a slice at a time: holes of a sparse file
// are skipped, and no more than kSearchedBytes of data are searched.
void findRowsInFile(const std::string& path, std::vector<FoundRow>& rows) {
    if (engine::DataFile::kindOf(path) != engine::DataFile::Kind::Plain) {
        return;
    }
    int descriptor = engine::DataFile::open(path, O_RDONLY);
    if (descriptor < 0) {
        return;
    }
    struct stat info;
    off_t size = ::fstat(descriptor, &info) == 0 ? info.st_size : 0;
    // Each slice starts a little before the last one ended, so a record across the seam is
    // found whole (and a record found twice counts once).
    constexpr size_t kSlice = 1024 * 1024;
    constexpr size_t kOverlap = 128;
    std::vector<unsigned char> slice(kSlice);
    size_t searched = 0;
    off_t at = 0;
    while (at < size && searched < RecordSalvage::kSearchedBytes) {
#ifdef SEEK_DATA
        off_t data = ::lseek(descriptor, at, SEEK_DATA);
        if (data < 0) {
            break;  // nothing but a hole from here on
        }
        at = std::max(at, data);
#endif
        ssize_t got = ::pread(descriptor, slice.data(), kSlice, at);
        if (got <= 0) {
            break;
        }
        findRows(slice.data(), static_cast<size_t>(got), rows);
        searched += static_cast<size_t>(got);
        if (static_cast<size_t>(got) <= kOverlap) {
            break;
        }
        at += got - static_cast<off_t>(kOverlap);
    }
    if (at < size && searched >= RecordSalvage::kSearchedBytes) {
        engine::log("%s: only the first %zu bytes searched for records", path.c_str(), searched);
    }
    ::close(descriptor);
}

}  // namespace

void RecordSalvage::findInBytes(const unsigned char* bytes, size_t size,
                                ProgressRecordSet& records) {
    std::vector<FoundRow> rows;
    findRows(bytes, size, rows);
    for (const FoundRow& row : rows) {
        records.add(row.record);
    }
}

ProgressRecordSet RecordSalvage::readAll(const std::string& path) {
    std::vector<FoundRow> rows;
    std::vector<IndexEntry> index;
    if (engine::DataFile::kindOf(path) == engine::DataFile::Kind::Plain) {
        readWithSQLite(path, rows, index);
    }
    for (const char* suffix : {"", "-wal"}) {
        findRowsInFile(path + suffix, rows);
    }
    // A row whose id the index lists under another level has one of the two keys damaged;
    // which one cannot be told. Its values go to both levels, but never into a level that a
    // row the index agrees with holds: a changed key must not lower another level's best.
    std::map<int64_t, ProgressRecord::Key> indexKeyOf;
    for (const IndexEntry& entry : index) {
        indexKeyOf.emplace(entry.rowid, entry.key);
    }
    auto disputed = [&](const FoundRow& row) {
        auto listed = indexKeyOf.find(row.rowid);
        return listed != indexKeyOf.end() && listed->second != row.record.key();
    };
    ProgressRecordSet records;
    std::set<ProgressRecord::Key> agreed;
    std::multimap<int64_t, const ProgressRecord*> byRowid;
    for (const FoundRow& row : rows) {
        byRowid.emplace(row.rowid, &row.record);
        if (!disputed(row)) {
            records.add(row.record);
            agreed.insert(row.record.key());
        }
    }
    for (const FoundRow& row : rows) {
        if (disputed(row) && !agreed.count(row.record.key())) {
            records.add(row.record);
        }
    }
    // A level the index lists but no row was found for: its row's key bytes are damaged (the
    // row with the same id still gives its values) or the whole row is.
    for (const IndexEntry& entry : index) {
        auto [mode, grid, level] = entry.key;
        if (agreed.count(entry.key)) {
            continue;
        }
        auto [first, last] = byRowid.equal_range(entry.rowid);
        for (auto same = first; same != last; ++same) {
            records.add({mode, grid, level, same->second->move, same->second->time});
        }
        if (first == last && !records.find(mode, grid, level)) {
            records.add({mode, grid, level, kUnknownBest, kUnknownBest});
        }
    }
    return records;
}
