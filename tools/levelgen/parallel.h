// forEachIndex: runs a task for indices 0..count-1 on several threads, each index once.
#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace levelgen {

// Indices are handed out in order, so put the longest tasks first.
template <class Task>
void forEachIndex(size_t count, int threads, Task task) {
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < count; i = next++) {
            task(i);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < std::max(1, threads); ++t) {
        pool.emplace_back(worker);
    }
    worker();
    for (std::thread& thread : pool) {
        thread.join();
    }
}

}  // namespace levelgen
