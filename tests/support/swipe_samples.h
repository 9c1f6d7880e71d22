// Where the samples of a quick finger swiping along a path land.
#pragma once

#include <cstddef>
#include <vector>

namespace testsupport {

// The first and the last cell of `path`, every cell where it turns and, on its straight runs,
// every `spacing`-th cell after the sample before (none with spacing 0): the straight track
// between two of them is the path.
inline std::vector<int> swipeSamples(const std::vector<int>& path, size_t spacing) {
    std::vector<int> samples;
    size_t last = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const bool ends = i == 0 || i + 1 == path.size();
        const bool turns = !ends && path[i] - path[i - 1] != path[i + 1] - path[i];
        if (ends || turns || (spacing > 0 && i - last >= spacing)) {
            samples.push_back(path[i]);
            last = i;
        }
    }
    return samples;
}

}  // namespace testsupport
