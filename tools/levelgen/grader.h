// Grader: solves a level the way a person does, with named tiers of rules applied until
// nothing changes, never guessing: (1) local forced moves, (2) region rules, (3) one step of
// lookahead (assume one edge, apply tiers 1 and 2, keep the opposite on a contradiction).
// The uniqueness argument (no 2x2 block of one colour) is a switch on top.
#pragma once

#include <array>
#include <string>

#include "levelgen/level.h"

namespace levelgen {

struct GradeReport {
    // The hardest tier the level needed, 1 to 3; 0 when tier 3 leaves it unsolved.
    int tier = 0;
    // Deductions each tier made (index 1 to 3) and the assumptions tier 3 tried.
    std::array<int, 4> work{};
    int tried = 0;
    int score = 0;
    // A deduction that contradicts the stored solution: a fault in a rule. "" when none.
    std::string disagreement;
    // The board as the grader left it, when asked for (drawDeductions).
    std::string picture;

    bool solved() const { return tier > 0; }
};

// `level` must hold a solution that follows the rules (checkSolution): it is the truth every
// deduction is checked against, and the grader sees only its dots and bridges.
GradeReport gradeLevel(const Level& level, bool uniqueness, bool drawEnd = false);

}  // namespace levelgen
