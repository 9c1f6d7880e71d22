#include "store/progress_record.h"

#include <algorithm>

namespace {

// Seven modes are listed, ten grids each; no pack comes near 100,000 levels, and a move count
// or a time (in seconds) past a hundred million is no play.
constexpr int kModes = 7;
constexpr int kGrids = 10;
constexpr int kLevels = 100000;
constexpr int kLargestCount = 100000000;

}  // namespace

bool ProgressRecord::plausible() const {
    return mode >= 0 && mode < kModes && grid >= 0 && grid < kGrids && level >= 0 &&
           level < kLevels && move >= 0 && move <= kLargestCount && time >= 0 &&
           time <= kLargestCount;
}

void ProgressRecordSet::add(const ProgressRecord& record) {
    auto [found, added] = records_.try_emplace(record.key(), record);
    if (!added) {
        found->second.move = std::min(found->second.move, record.move);
        found->second.time = std::min(found->second.time, record.time);
    }
}

const ProgressRecord* ProgressRecordSet::find(int mode, int grid, int level) const {
    auto found = records_.find(Key{mode, grid, level});
    return found == records_.end() ? nullptr : &found->second;
}

void ProgressRecordSet::erase(int mode, int grid, int level) {
    records_.erase(Key{mode, grid, level});
}
