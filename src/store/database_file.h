// DatabaseFile: what a file or a byte image holds, as far as a progress database goes.
#pragma once

#include <string>
#include <vector>

class DatabaseFile {
public:
    enum class State {
        Whole,       // a progress database (table info) that passes SQLite's integrity check
        Empty,       // a database without a single table or index (a file of no bytes is one)
        Foreign,     // a readable database without table info
        Damaged,     // SQLite says it is no database or a corrupt one, or the check fails
        Unreadable,  // it cannot be looked at now (busy, no permission, an I/O error): no
                     // verdict, so it must be kept as it is
    };
    struct Verdict {
        State state;
        std::string detail;  // SQLite's message, or the first line of the integrity check
    };

    // Opens read-write (never creates): a journal left by a crash mid-write is rolled back
    // and the write-ahead log folded in, so a file judged whole is whole as it stands.
    static Verdict examine(const std::string& path);
    static bool holdsProgressTable(const std::vector<unsigned char>& image);
};
