// ProgressRecord: one cleared level with its best moves and time, and a set of them by level.
#pragma once

#include <cstddef>
#include <map>
#include <tuple>

struct ProgressRecord {
    using Key = std::tuple<int, int, int>;  // mode, grid, level

    int mode = 0;
    int grid = 0;
    int level = 0;
    int move = 0;
    int time = 0;

    Key key() const { return {mode, grid, level}; }

    // Values no play of the game can give (other modes, grids past 14 × 14, negative counts)
    // are damage, not progress.
    bool plausible() const;
};

// At most one record per level: adding a second keeps the lower move count and the lower
// time of the two, each on its own, as recording a clear does.
class ProgressRecordSet {
public:
    using Key = ProgressRecord::Key;

    void add(const ProgressRecord& record);
    const ProgressRecord* find(int mode, int grid, int level) const;
    void erase(int mode, int grid, int level);
    void clear() { records_.clear(); }
    bool empty() const { return records_.empty(); }
    size_t size() const { return records_.size(); }

    std::map<Key, ProgressRecord>::const_iterator begin() const { return records_.begin(); }
    std::map<Key, ProgressRecord>::const_iterator end() const { return records_.end(); }

private:
    std::map<Key, ProgressRecord> records_;
};
