#include "levelgen/grader.h"

#include "levelgen/board_text.h"
#include "levelgen/deduction_board.h"
#include "levelgen/region_rules.h"

namespace levelgen {

namespace {

class Grader {
public:
    Grader(const Level& level, bool uniqueness)
        : layout_(Puzzle::of(level)),
          truth_(Truth::of(level, layout_)),
          board_(layout_),
          scratch_(layout_),
          regions_(layout_),
          uniqueness_(uniqueness) {
        board_.checkAgainst(&truth_);
    }

    GradeReport run(bool drawEnd) {
        GradeReport report;
        int tier = settleTop() > 0 ? 2 : 1;
        // Assumptions settled by the local moves alone are quick to check, so those come
        // first; the region rules join in only when they find nothing.
        while (!board_.solved() && !board_.contradiction() &&
               (quickSweep(report) || fullSweep(report))) {
            tier = 3;
        }
        const std::array<int, kRuleCount>& work = board_.work();
        report.work[2] += regionPasses_;
        for (int rule = 0; rule < kRuleCount; ++rule) {
            report.work[tierOf(static_cast<Rule>(rule))] += work[rule];
        }
        report.disagreement = board_.disagreement();
        report.tier = board_.solved() && report.disagreement.empty() ? tier : 0;
        report.score = score(report);
        if (drawEnd) {
            report.picture = drawDeductions(board_);
        }
        return report;
    }

private:
    // Tiers 1 and 2 until nothing changes; the tier 2 passes that were needed.
    int settle(DeductionBoard& board) {
        int passes = 0;
        for (;;) {
            board.propagate(uniqueness_);
            if (board.contradiction() || board.solved() || !regions_.apply(board)) {
                return passes;
            }
            ++passes;
        }
    }

    // At the top, a pass that only narrowed colours is still a step the player had to make.
    int settleTop() {
        int passes = settle(board_);
        regionPasses_ += passes;
        return passes;
    }

    // Assumes edge `e` on or off and follows it up with the local moves, and the region rules
    // when asked; a contradiction decides the edge the other way. Whether it did.
    bool assume(int e, bool on, bool regions, GradeReport& report) {
        scratch_ = board_;
        scratch_.checkAgainst(nullptr);
        scratch_.setEdge(e, on, Rule::Lookahead);
        if (regions) {
            settle(scratch_);
        } else {
            scratch_.propagate(uniqueness_);
        }
        ++report.tried;
        if (!scratch_.contradiction()) {
            return false;
        }
        board_.setEdge(e, !on, Rule::Lookahead);
        settleTop();
        return true;
    }

    // Every open edge both ways with the local moves alone, which are quick to follow up.
    bool quickSweep(GradeReport& report) {
        bool decided = false;
        const int slots = 2 * static_cast<int>(layout_.graph().edges().size());
        for (int slot = 0; slot < slots && !board_.solved() && !board_.contradiction(); ++slot) {
            if (board_.edge(slot / 2) == EdgeState::Open) {
                decided = assume(slot / 2, slot % 2 == 0, false, report) || decided;
            }
        }
        return decided;
    }

    // With the region rules too, round the board from where the last sweep stopped until an
    // assumption decides something; false after a whole round without.
    bool fullSweep(GradeReport& report) {
        const int slots = 2 * static_cast<int>(layout_.graph().edges().size());
        for (int probed = 0; probed < slots; ++probed) {
            const int slot = cursor_;
            cursor_ = (cursor_ + 1) % slots;
            if (board_.edge(slot / 2) == EdgeState::Open &&
                assume(slot / 2, slot % 2 == 0, true, report)) {
                return true;
            }
        }
        return false;
    }

    static int score(const GradeReport& report) {
        return report.work[1] + 4 * report.work[2] + 30 * report.work[3] + report.tried / 4;
    }

    DeductionLayout layout_;
    Truth truth_;
    DeductionBoard board_;
    DeductionBoard scratch_;
    RegionRules regions_;
    bool uniqueness_;
    int regionPasses_ = 0;
    int cursor_ = 0;
};

}  // namespace

GradeReport gradeLevel(const Level& level, bool uniqueness, bool drawEnd) {
    return Grader(level, uniqueness).run(drawEnd);
}

}  // namespace levelgen
