// Verifier: checks packs level by level (rules, shipped-level rules, uniqueness, needed
// bridges, variety, the grader) and as a whole (level counts, line ends, the climb of scores,
// pairs and tiers, no two levels alike, across packs too).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace levelgen {

struct VerifyOptions {
    // -1: taken from the pack's folder ("1" is mode 0, "2" mode 1), unchecked otherwise.
    int mode = -1;
    int threads = 1;
    // Whole shipped packs: their level counts and the rise of difficulty across board sizes
    // count too (false for slices of packs).
    bool wholePacks = true;
    std::function<void(int done, int total)> progress;
};

struct VerifyReport {
    int packs = 0;
    int levels = 0;
    int pairs = 0;
    // "PACK level L: reason" or "PACK: reason", in pack and level order.
    std::vector<std::string> failures;
    // Seconds spent proving uniqueness, per level, with the board size.
    std::vector<std::pair<int, double>> proofSeconds;
};

VerifyReport verifyPacks(const std::vector<std::string>& paths, const VerifyOptions& options);

// Mode of a pack from its folder's name, -1 when the folder is neither "1" nor "2".
int modeOfPack(const std::string& path);
// Grid of a pack from its name "levelpack_<g>.txt", -1 when the name is different.
int gridOfPack(const std::string& path);

}  // namespace levelgen
