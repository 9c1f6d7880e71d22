// Random: the process's pseudo-random generator and its seed source.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    // A seed from the system's random source, or the fixed seed given with --seed.
    static uint32_t systemSeed();
    static void setFixedSeed(uint32_t seed);
    static void clearFixedSeed();

    // The shared generator (same sequence on every platform for one seed).
    static void seed(uint32_t seed);
    // Next non-negative integer below 2^31.
    static uint32_t next();
    // next() / 2^31: 0 <= r < 1.
    static double nextUnit();
};

}  // namespace engine
