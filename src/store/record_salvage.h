// RecordSalvage: every record that can still be read from a damaged progress database.
#pragma once

#include <cstddef>
#include <string>

#include "store/progress_record.h"

class RecordSalvage {
public:
    // The rows of table info that SQLite still reads, and every record found among the bytes
    // of the file and of its write-ahead log (pages SQLite no longer reaches, torn pages, a
    // file cut short): one per level, with the best move and the best time found for it. A
    // level that only the table's index still lists (its row's own bytes are damaged) counts
    // as cleared, with its row's values where they can be read and kUnknownBest where not.
    static ProgressRecordSet readAll(const std::string& path);

    // The records among raw bytes, wherever they lie, added to `records`.
    static void findInBytes(const unsigned char* bytes, size_t size, ProgressRecordSet& records);

    // Bytes of each file searched at most: a real progress database is a small part of it.
    static constexpr size_t kSearchedBytes = 32 * 1024 * 1024;

    // Worse than any play, so the next clear of the level sets its real best.
    static constexpr int kUnknownBest = 9999;
};
