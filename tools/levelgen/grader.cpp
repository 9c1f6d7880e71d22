#include "levelgen/grader.h"

#include "levelgen/board_text.h"
#include "levelgen/deduction_board.h"
#include "levelgen/region_rules.h"

namespace levelgen {

namespace {

// What one step of each rule adds to the score: the more a player must look around (or ahead)
// to see it, the more. Following a pipe end's only way, or closing a full cell, is no work to
// speak of: counting it would only say how long the pipes are.
constexpr int kWeights[kRuleCount] = {
    0,   // one way on
    2,   // two ways in
    0,   // full cell
    2,   // no loop
    1,   // colours apart
    1,   // bridge axis
    1,   // few neighbours
    1,   // pair done
    6,   // out of reach
    8,   // dead end
    8,   // pocket
    8,   // bottleneck
    3,   // no 2x2 block
    20,  // short lookahead
    40,  // lookahead
};

// Each cell still open after the local moves, and after the region rules, is a cell the player
// had to work on with the harder tiers.
constexpr int kOpenAfterLocal = 1;
constexpr int kOpenAfterRegions = 2;

int scoreOf(const GradeReport& report) {
    int score =
        kOpenAfterLocal * report.openAfterLocal + kOpenAfterRegions * report.openAfterRegions;
    for (int rule = 0; rule < kRuleCount; ++rule) {
        score += kWeights[rule] * report.steps[rule];
    }
    return score;
}

class Grader {
public:
    Grader(const Level& level, const GradeOptions& options)
        : layout_(Puzzle::of(level)),
          truth_(Truth::of(level, layout_)),
          board_(layout_),
          scratch_(layout_),
          regions_(layout_),
          uniqueness_(options.uniqueness),
          mostAssumptions_(options.mostAssumptions) {
        board_.checkAgainst(&truth_);
    }

    GradeReport run(bool drawEnd) {
        GradeReport report;
        board_.propagate(uniqueness_);
        report.openAfterLocal = board_.openCells();
        int tier = settleTop() > 0 ? 2 : 1;
        report.openAfterRegions = board_.openCells();
        // Assumptions settled by the local moves alone are quick to check, so those come
        // first; the region rules join in only when they find nothing.
        while (!board_.solved() && !board_.contradiction() && !outOfAssumptions(report) &&
               (quickSweep(report) || fullSweep(report))) {
            tier = 3;
        }
        for (int rule = 0; rule < kRuleCount; ++rule) {
            report.steps[rule] = tierOf(static_cast<Rule>(rule)) == 2 ? board_.findings()[rule]
                                                                      : board_.work()[rule];
        }
        report.regionPasses = regionPasses_;
        report.disagreement = board_.disagreement();
        report.open = board_.openEdges();
        report.tier = board_.solved() && report.disagreement.empty() ? tier : 0;
        report.score = scoreOf(report);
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
        const Rule rule = regions ? Rule::Lookahead : Rule::ShortLookahead;
        scratch_.setEdge(e, on, rule);
        if (regions) {
            settle(scratch_);
        } else {
            scratch_.propagate(uniqueness_);
        }
        ++report.tried;
        if (!scratch_.contradiction()) {
            return false;
        }
        board_.setEdge(e, !on, rule);
        settleTop();
        return true;
    }

    bool outOfAssumptions(const GradeReport& report) const {
        return mostAssumptions_ != GradeOptions::kNoLimit && report.tried >= mostAssumptions_;
    }

    // Every open edge both ways with the local moves alone, which are quick to follow up.
    bool quickSweep(GradeReport& report) {
        bool decided = false;
        const int slots = 2 * static_cast<int>(layout_.graph().edges().size());
        for (int slot = 0; slot < slots && !board_.solved() && !board_.contradiction() &&
                           !outOfAssumptions(report);
             ++slot) {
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
        for (int probed = 0; probed < slots && !outOfAssumptions(report); ++probed) {
            const int slot = cursor_;
            cursor_ = (cursor_ + 1) % slots;
            if (board_.edge(slot / 2) == EdgeState::Open &&
                assume(slot / 2, slot % 2 == 0, true, report)) {
                return true;
            }
        }
        return false;
    }

    DeductionLayout layout_;
    Truth truth_;
    DeductionBoard board_;
    DeductionBoard scratch_;
    RegionRules regions_;
    bool uniqueness_;
    int mostAssumptions_;
    int regionPasses_ = 0;
    int cursor_ = 0;
};

}  // namespace

int GradeReport::work(int ofTier) const {
    int total = 0;
    for (int rule = 0; rule < kRuleCount; ++rule) {
        total += tierOf(static_cast<Rule>(rule)) == ofTier ? steps[rule] : 0;
    }
    return total;
}

GradeReport gradeLevel(const Level& level, const GradeOptions& options) {
    return Grader(level, options).run(options.drawEnd);
}

}  // namespace levelgen
