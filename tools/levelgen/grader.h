// Grader: solves a level the way a person does, with named tiers of rules applied until
// nothing changes, never guessing: (1) local forced moves, (2) region rules, (3) one step of
// lookahead (assume one edge, apply tiers 1 and 2, keep the opposite on a contradiction).
// The uniqueness argument (no 2x2 block of one colour) is a switch on top. The difficulty score
// weighs each rule's deductions by how hard a person finds that rule.
#pragma once

#include <array>
#include <string>

#include "levelgen/deduction_board.h"
#include "levelgen/level.h"

namespace levelgen {

struct GradeReport {
    // The hardest tier the level needed, 1 to 3; 0 when tier 3 leaves it unsolved.
    int tier = 0;
    // Steps each rule took: for the local rules and lookahead, each edge decided or cell left
    // with one colour; for the region rules, each pair or pocket a rule found something about
    // (one look at the board can settle a long corridor). Then the passes of the region rules
    // that found anything, and the assumptions tier 3 tried.
    std::array<int, kRuleCount> steps{};
    int regionPasses = 0;
    int tried = 0;
    // Edges still undecided where the grader stopped: 0 when it solved the level.
    int open = 0;
    // Cells with an undecided edge when the local moves alone were done, and when the region
    // rules were done too (before any lookahead): the work left for the harder tiers.
    int openAfterLocal = 0;
    int openAfterRegions = 0;
    int score = 0;
    // A deduction that contradicts the stored solution: a fault in a rule. "" when none.
    std::string disagreement;
    // The board as the grader left it, when asked for (drawDeductions).
    std::string picture;

    bool solved() const { return tier > 0; }
    // Steps taken by the rules of one tier (1 to 3).
    int work(int ofTier) const;
};

struct GradeOptions {
    // The uniqueness argument: no 2x2 block is held by one pipe.
    bool uniqueness = true;
    // Gives up (tier 0) after this many assumptions (0: tier 3 is not tried at all).
    static constexpr int kNoLimit = -1;
    int mostAssumptions = kNoLimit;
    // Draw the board where the grader stopped (GradeReport::picture).
    bool drawEnd = false;
};

// `level` must hold a solution that follows the rules (checkSolution): it is the truth every
// deduction is checked against, and the grader sees only its dots and bridges.
GradeReport gradeLevel(const Level& level, const GradeOptions& options);

}  // namespace levelgen
