/*
 * Redraws one stderr line in place by carriage return, one thread at a time, and ends it with a
 * newline on destruction if anything was drawn.
 */
#include "levelgen/progress.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace levelgen {

Progress::Progress(std::string label)
    : label_(std::move(label)), enabled_(isatty(STDERR_FILENO) != 0) {}

Progress::~Progress() {
    if (drawn_) {
        std::fputc('\n', stderr);
    }
}

void Progress::update(int done, int total) {
    if (!enabled_ || total <= 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto now = std::chrono::steady_clock::now();
    // The first draw and any with done at total skip the 100 ms throttle, so the full bar appears.
    if (done < total && drawn_ && now - lastDraw_ < std::chrono::milliseconds(100)) {
        return;
    }
    lastDraw_ = now;
    drawn_ = true;
    constexpr int kWidth = 40;
    // Rounds down: 37 of 50 fills 29 of 40.
    int filled = static_cast<int>(static_cast<long>(done) * kWidth / total);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kWidth, '.');
    std::fprintf(stderr, "\r%s [%s] %d/%d", label_.c_str(), bar.c_str(), done, total);
    std::fflush(stderr);
}

}  // namespace levelgen
