// goldenedges: where two pictures of the same screen differ, and whether only at edges.
//   goldenedges OLD.png NEW.png [TOLERANCE]
// A pixel that changed by more than TOLERANCE (default 2) in some channel lies at an edge when
// the old picture's brightness varies by at least kEdgeContrast within two pixels of it: a
// fringe that went is there, a changed colour inside a flat area is not. Prints the counts and
// the largest change off the edges; exits 1 when some change lies off them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/headless.h"

namespace {

constexpr int kEdgeContrast = 12;
constexpr int kReach = 2;

int brightness(const engine::Picture& picture, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * picture.width + x) * 4;
    return (299 * picture.rgba[at] + 587 * picture.rgba[at + 1] + 114 * picture.rgba[at + 2]) /
           1000;
}

bool atEdge(const engine::Picture& picture, int x, int y) {
    int lowest = 255;
    int highest = 0;
    for (int dy = -kReach; dy <= kReach; ++dy) {
        for (int dx = -kReach; dx <= kReach; ++dx) {
            const int px = x + dx;
            const int py = y + dy;
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) {
                continue;
            }
            const int b = brightness(picture, px, py);
            lowest = std::min(lowest, b);
            highest = std::max(highest, b);
        }
    }
    return highest - lowest >= kEdgeContrast;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: goldenedges OLD.png NEW.png [TOLERANCE]\n");
        return 2;
    }
    const engine::Picture before = engine::readPicture(argv[1]);
    const engine::Picture after = engine::readPicture(argv[2]);
    const int tolerance = argc > 3 ? std::atoi(argv[3]) : 2;
    if (before.width == 0 || after.width == 0 || before.width != after.width ||
        before.height != after.height) {
        std::fprintf(stderr, "goldenedges: unreadable pictures or different sizes\n");
        return 2;
    }
    size_t changed = 0;
    size_t offEdges = 0;
    int largestOff = 0;
    int largest = 0;
    for (int y = 0; y < before.height; ++y) {
        for (int x = 0; x < before.width; ++x) {
            const size_t at = (static_cast<size_t>(y) * before.width + x) * 4;
            int change = 0;
            for (int c = 0; c < 4; ++c) {
                change = std::max(change, std::abs(before.rgba[at + c] - after.rgba[at + c]));
            }
            if (change <= tolerance) {
                continue;
            }
            ++changed;
            largest = std::max(largest, change);
            if (!atEdge(before, x, y)) {
                if (std::getenv("GOLDENEDGES_LIST") != nullptr && change > 12) {
                    std::printf("  off an edge at %d,%d by %d\n", x, y, change);
                }
                ++offEdges;
                largestOff = std::max(largestOff, change);
            }
        }
    }
    std::printf("%s: %zu pixels changed (largest %d), %zu of them off the edges (largest %d)\n",
                argv[2], changed, largest, offEdges, largestOff);
    return offEdges == 0 ? 0 : 1;
}
