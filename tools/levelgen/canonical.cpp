/*
 * Reduces a level to a byte string that depends on its size, its bridges and the end cells of its
 * paths, not on the routes between them. The cells are labelled once, then read in the order of
 * each symmetry with the colours renamed, and the smallest resulting string is the key.
 */
#include "levelgen/canonical.h"

#include <vector>

#include "levelgen/symmetry.h"

namespace levelgen {

namespace {

constexpr unsigned char kEmpty = 0;
constexpr unsigned char kBridge = 255;

}  // namespace

std::string canonicalKey(const Level& level) {
    const int size = level.size;
    std::vector<unsigned char> labels(level.cells(), kEmpty);
    for (int cell : level.bridges) {
        if (cell >= 0 && cell < level.cells()) {
            labels[cell] = kBridge;
        }
    }
    for (size_t k = 0; k < level.paths.size(); ++k) {
        for (int cell : {level.paths[k].front(), level.paths[k].back()}) {
            if (cell >= 0 && cell < level.cells()) {
                labels[cell] = static_cast<unsigned char>(k + 1);
            }
        }
    }
    std::string best;
    for (int t = 0; t < kSymmetries; ++t) {
        // Read the board in this symmetry's order, naming colours by first appearance.
        std::string key(1, static_cast<char>(size));
        // Zero means not named yet, so names start at 1. Labels read as 3, 0, 1, 3 become 1, 0, 2,
        // 1, whatever numbers the colours had before.
        std::vector<unsigned char> rename(256, 0);
        unsigned char nextName = 1;
        for (int row = 0; row < size; ++row) {
            for (int column = 0; column < size; ++column) {
                unsigned char label = labels[transformCell(size, t, row, column)];
                if (label != kEmpty && label != kBridge) {
                    if (rename[label] == 0) {
                        rename[label] = nextName++;
                    }
                    label = rename[label];
                }
                key.push_back(static_cast<char>(label));
            }
        }
        // The keys have equal length, and taking the smallest makes the result independent of
        // which symmetry the level was stored in.
        if (best.empty() || key < best) {
            best = key;
        }
    }
    return best;
}

}  // namespace levelgen
