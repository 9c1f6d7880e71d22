// WorkingDatabase: the file "stage" made ready at start-up. It is copied from the shipped
// database when there is none to keep; a damaged one, or anything that is not a plain file, is
// set aside and its records are saved.
#pragma once

#include <cstddef>
#include <string>

class WorkingDatabase {
public:
    struct Outcome {
        std::string setAsideAs;  // where a damaged file went, if one did
        size_t salvaged = 0;     // records read from it, now pending for the fresh file
    };

    // Everything before the wrapper opens the file at `path`.
    static Outcome prepare(const std::string& path);

    // Set-aside copies kept (path.damaged.1, .2, ...); past it the oldest goes.
    static constexpr int kKeptAside = 5;
};
