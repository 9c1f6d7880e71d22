// levelgen verify of every shipped pack on 2 threads, every rule included (uniqueness proofs,
// grading, bridges, variety), and the spread of the uniqueness proofs of the 14x14 levels.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "levelgen/verifier.h"
#include "percentile.h"

int main() {
    // Twenty paths, folder 1 with grids 0 to 9 and then folder 2 with the same.
    std::vector<std::string> packs;
    for (int folder = 1; folder <= 2; ++folder) {
        for (int grid = 0; grid < 10; ++grid) {
            packs.push_back(std::string(DOTWEAVE_SOURCE_DIR) + "/assets/" + std::to_string(folder) +
                            "/levelpack_" + std::to_string(grid) + ".txt");
        }
    }
    levelgen::VerifyOptions options;
    options.threads = 2;
    auto start = std::chrono::steady_clock::now();
    levelgen::VerifyReport report = levelgen::verifyPacks(packs, options);
    // Elapsed time of the whole verifyPacks call, not of the proofs alone.
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("verify, 2 threads: %d packs, %d levels, %zu failures, %.1f s (goal < 90 s)\n",
                report.packs, report.levels, report.failures.size(), seconds);
    for (int size = 5; size <= 14; ++size) {
        std::vector<double> ms;
        // The report holds one list for all sizes, in seconds, so it is scanned again for each
        // size and converted to milliseconds.
        for (const auto& [levelSize, proof] : report.proofSeconds) {
            if (levelSize == size) {
                ms.push_back(1000 * proof);
            }
        }
        // Without this, a size with no proofs would print a row of zeros, since percentile returns
        // 0 for an empty list.
        if (ms.empty()) {
            continue;
        }
        // Adds up the individual proofs, so with two threads it can exceed the elapsed time: two
        // proofs of 3 s side by side add 6 s here.
        double total = 0;
        for (double value : ms) {
            total += value;
        }
        std::printf(
            "  %2dx%-2d uniqueness proof: %4zu levels, median %7.1f ms, p95 %7.1f ms, "
            "max %7.1f ms, sum %6.1f s%s\n",
            size, size, ms.size(), percentile(ms, 0.5), percentile(ms, 0.95), percentile(ms, 1.0),
            total / 1000, size == 14 ? "  (goal: median < 100 ms)" : "");
    }
    for (const std::string& failure : report.failures) {
        std::printf("FAIL %s\n", failure.c_str());
    }
    // Rule failures alone decide the exit status; missing a time goal does not.
    return report.failures.empty() ? 0 : 1;
}
