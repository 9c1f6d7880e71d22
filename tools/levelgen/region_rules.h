// RegionRules: the region arguments a player makes once the local moves run out: a colour
// that cannot reach a cell, pockets a colour (or any pipe) could not get out of again, and
// bottlenecks every route of a pair must pass.
#pragma once

#include <vector>

#include "levelgen/deduction_board.h"

namespace levelgen {

class RegionRules {
public:
    explicit RegionRules(const DeductionLayout& layout);

    // One pass of every region rule; whether it deduced anything.
    bool apply(DeductionBoard& board);

private:
    void routesOfPair(DeductionBoard& board, int pair);
    void emptyPockets(DeductionBoard& board);

    const DeductionLayout& layout_;
    // Scratch space, reused between passes.
    std::vector<int> disc_;
    std::vector<int> low_;
    std::vector<int> parentEdge_;
    std::vector<int> blockOf_;
    std::vector<int> blockSize_;
    std::vector<char> blockOnRoute_;
    // A node is reached, or on a route, when its stamp is this pass's.
    unsigned stamp_ = 0;
    std::vector<unsigned> reachedStamp_;
    std::vector<unsigned> routeStamp_;
    std::vector<int> reached_;
    std::vector<int> edgeStack_;
    struct Frame {
        int node;
        long next;
    };
    std::vector<Frame> frames_;
    std::vector<int> pocketOf_;
    std::vector<int> members_;
    std::vector<int> exitCount_;
};

}  // namespace levelgen
