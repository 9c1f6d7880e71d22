// DatabaseFile: what a file or a byte image holds, as far as a progress database goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

class DatabaseFile {
public:
    enum class State {
        Whole,       // the shipped schema, exactly, and SQLite's integrity check passes
        Empty,       // a database without a single table or index (a file of no bytes is one)
        Foreign,     // a readable database whose schema is not the shipped one
        Damaged,     // SQLite says it is no database or a corrupt one, or the check fails
        Unreadable,  // it cannot be looked at now (busy, no permission, an I/O error): no
                     // verdict, so it must be kept as it is
    };
    struct Verdict {
        State state;
        std::string detail;  // SQLite's message, or the first line of the integrity check
    };
    // A schema as its table lists it: one "type name table sql" line per entry, sorted.
    using Schema = std::vector<std::string>;

    // Opens read-write (never creates, never through a link): a journal left by a crash
    // mid-write is rolled back and the write-ahead log folded in, so a file judged whole is
    // whole as it stands. The schema is read from the schema table, nothing of it is run, and
    // it must be `shipped` exactly; with no shipped schema to compare, table info must be there
    // and no trigger or view.
    static Verdict examine(const std::string& path, const Schema& shipped = {});

    // The schema of a database image; empty when the image is no database.
    static Schema schemaOf(const std::vector<unsigned char>& image);
    static bool holdsProgressTable(const Schema& schema);

    // Larger than the records of every level could make it: damage, or a file put there.
    static constexpr int64_t kLargestFile = 64 * 1024 * 1024;
    // Work SQLite may do on one question to a file it has not judged yet, in virtual machine
    // steps: a real progress database needs a small part of it.
    static constexpr int kStepBudget = 20 * 1000 * 1000;
    struct StepBudget {
        static constexpr int kStepsPerCall = 10000;
        int callsLeft = 0;
    };
    // Stops db's statements (with SQLITE_INTERRUPT) once they took kStepBudget steps together;
    // `budget` lives as long as the connection.
    static void boundWork(sqlite3* db, StepBudget& budget);
};
