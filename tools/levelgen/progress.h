// Progress: a bar on stderr for long runs (only when stderr is a terminal).
#pragma once

#include <chrono>
#include <mutex>
#include <string>

namespace levelgen {

class Progress {
public:
    explicit Progress(std::string label);
    ~Progress();
    // Safe to call from several threads.
    void update(int done, int total);

private:
    std::string label_;
    bool enabled_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point lastDraw_;
    bool drawn_ = false;
};

}  // namespace levelgen
