#include "levelgen/variety.h"

#include <algorithm>

#include "levelgen/symmetry.h"

namespace levelgen {

namespace {

constexpr double kMostBorderOfAPipe = 0.4;
constexpr double kMostBorderInRuns = 0.5;
constexpr int kLongRun = 4;
constexpr double kMostBoardOfAPipe = 0.3;
constexpr int kBoardShareFrom = 7;
constexpr double kAlike = 0.8;

std::string percentOf(int part, int whole) {
    return std::to_string(part) + " of the " + std::to_string(whole);
}

// The border cells of one side in order, corners included.
std::vector<int> side(int size, int which) {
    std::vector<int> cells;
    for (int i = 0; i < size; ++i) {
        switch (which) {
            case 0:
                cells.push_back(i);
                break;
            case 1:
                cells.push_back((size - 1) * size + i);
                break;
            case 2:
                cells.push_back(i * size);
                break;
            default:
                cells.push_back(i * size + size - 1);
                break;
        }
    }
    return cells;
}

}  // namespace

std::string checkVariety(const Level& level) {
    const int size = level.size;
    const int border = 4 * (size - 1);
    std::vector<int> owner(level.cells(), -1);
    for (size_t k = 0; k < level.paths.size(); ++k) {
        for (int cell : level.paths[k]) {
            if (cell >= 0 && cell < level.cells() && !level.isBridge(cell)) {
                owner[cell] = static_cast<int>(k);
            }
        }
    }
    auto onBorder = [&](int cell) {
        int row = cell / size;
        int column = cell % size;
        return row == 0 || column == 0 || row == size - 1 || column == size - 1;
    };
    for (size_t k = 0; k < level.paths.size(); ++k) {
        const std::vector<int>& path = level.paths[k];
        int mine = static_cast<int>(std::count_if(path.begin(), path.end(), onBorder));
        if (mine > kMostBorderOfAPipe * border) {
            return "pair " + std::to_string(k + 1) + " holds " + percentOf(mine, border) +
                   " border cells";
        }
        if (size >= kBoardShareFrom &&
            static_cast<double>(path.size()) > kMostBoardOfAPipe * level.cells()) {
            return "pair " + std::to_string(k + 1) + " covers " +
                   percentOf(static_cast<int>(path.size()), level.cells()) + " cells";
        }
    }
    // Cells of one side joined along it by one pipe, in runs of four or more.
    std::vector<char> inRun(level.cells(), 0);
    std::vector<char> joined(level.cells() * 4, 0);
    for (const std::vector<int>& path : level.paths) {
        for (size_t i = 1; i < path.size(); ++i) {
            int a = std::min(path[i - 1], path[i]);
            int b = std::max(path[i - 1], path[i]);
            if (a >= 0 && b < level.cells()) {
                joined[a * 4 + (b == a + 1 ? 0 : 1)] = 1;
            }
        }
    }
    auto linked = [&](int a, int b) {
        int lo = std::min(a, b);
        int hi = std::max(a, b);
        return joined[lo * 4 + (hi == lo + 1 ? 0 : 1)] != 0;
    };
    for (int which = 0; which < 4; ++which) {
        std::vector<int> cells = side(size, which);
        for (size_t start = 0; start < cells.size();) {
            size_t end = start + 1;
            while (end < cells.size() && linked(cells[end - 1], cells[end])) {
                ++end;
            }
            if (static_cast<int>(end - start) >= kLongRun) {
                for (size_t i = start; i < end; ++i) {
                    inRun[cells[i]] = 1;
                }
            }
            start = end;
        }
    }
    int runs = static_cast<int>(std::count(inRun.begin(), inRun.end(), 1));
    if (runs > kMostBorderInRuns * border) {
        return percentOf(runs, border) + " border cells lie in straight runs of " +
               std::to_string(kLongRun) + " or more";
    }
    return "";
}

LevelShape::LevelShape(const Level& level) : size_(level.size) {
    const int cells = level.cells();
    const size_t words = (2 * static_cast<size_t>(cells) + 63) / 64;
    for (int t = 0; t < kSymmetries; ++t) {
        Bits edges(words, 0);
        Bits dots(words, 0);
        auto set = [](Bits& bits, int index) {
            bits[static_cast<size_t>(index) / 64] |= uint64_t{1} << (index % 64);
        };
        for (const std::vector<int>& path : level.paths) {
            if (path.empty()) {
                continue;
            }
            for (int cell : {path.front(), path.back()}) {
                set(dots, transformCell(size_, t, cell));
            }
            for (size_t i = 1; i < path.size(); ++i) {
                int a = transformCell(size_, t, path[i - 1]);
                int b = transformCell(size_, t, path[i]);
                int lo = std::min(a, b);
                set(edges, 2 * lo + (std::max(a, b) == lo + 1 ? 0 : 1));
            }
        }
        edges_.push_back(edges);
        dots_.push_back(dots);
    }
    for (uint64_t word : edges_[0]) {
        edgeCount_ += __builtin_popcountll(word);
    }
    for (uint64_t word : dots_[0]) {
        dotCount_ += __builtin_popcountll(word);
    }
}

std::string LevelShape::alikeTo(const LevelShape& other) const {
    if (other.size_ != size_) {
        return "";
    }
    auto shared = [](const Bits& a, const Bits& b) {
        int count = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            count += __builtin_popcountll(a[i] & b[i]);
        }
        return count;
    };
    const int edges = std::min(edgeCount_, other.edgeCount_);
    const int dots = std::min(dotCount_, other.dotCount_);
    for (int t = 0; t < kSymmetries; ++t) {
        int sameEdges = shared(edges_[0], other.edges_[t]);
        if (sameEdges >= kAlike * edges) {
            return "shares " + std::to_string(sameEdges) + " of " + std::to_string(edges) +
                   " solution edges";
        }
        int sameDots = shared(dots_[0], other.dots_[t]);
        if (sameDots >= kAlike * dots) {
            return "shares " + std::to_string(sameDots) + " of " + std::to_string(dots) +
                   " dot cells";
        }
    }
    return "";
}

}  // namespace levelgen
