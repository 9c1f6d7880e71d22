// GradeTable: a level graded with and without the uniqueness argument, and the per-pack
// summary of such grades.
#pragma once

#include <string>
#include <vector>

#include "levelgen/grader.h"
#include "levelgen/level.h"
#include "levelgen/variety.h"

namespace levelgen {

struct LevelGrade {
    int pairs = 0;
    GradeReport with;     // the uniqueness argument allowed: the level's grade
    GradeReport without;  // local, region and lookahead rules only

    static LevelGrade of(const Level& level);
    // A rule's deduction against the stored solution, as a message naming it ("the grader's
    // rule ...: a fault in that rule"); "" when there is none.
    std::string disagreement() const;
};

struct PackGrades {
    std::string path;
    int size = 0;
    std::vector<LevelGrade> levels;
    std::vector<LevelLooks> looks;  // one for each level, or none
};

// One line per level: its tier with and without the uniqueness argument, its score and the
// work behind it.
std::string gradeLine(const LevelGrade& grade);

// A Markdown table, one row per pack.
std::string gradeTable(const std::vector<PackGrades>& packs);

// "Classic 5x5" for assets/1/levelpack_0.txt, the file's name for a pack outside the folders.
std::string packTitle(const std::string& path, int size);

}  // namespace levelgen
