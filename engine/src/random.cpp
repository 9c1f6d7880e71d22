/*
 * Supplies the game's random numbers from one shared generator, and seeds for it from the system
 * or from a fixed value set beforehand. Until seed is called the generator starts from constants,
 * so each run gives the same sequence.
 */
#include "engine/random.h"

#include <optional>
#include <random>

namespace engine {

namespace {

std::optional<uint32_t>& fixedSeed() {
    static std::optional<uint32_t> seed;
    return seed;
}

// PCG32 (O'Neill): small, fast, and the same sequence on every platform for one seed.
struct Pcg32 {
    uint64_t state = 0x853c49e6748fea9bULL;
    uint64_t increment = 0xda3e39cb94b95bdbULL;

    void seed(uint32_t value) {
        state = 0;
        // The increment has to be odd for the generator to reach its full period.
        increment = (0xda3e39cb94b95bdbULL << 1u) | 1u;
        next();
        state += value;
        next();
    }
    uint32_t next() {
        uint64_t old = state;
        state = old * 6364136223846793005ULL + increment;
        auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<uint32_t>(old >> 59u);
        // The mask matters when rot is 0: a shift by 32 would be undefined.
        return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
    }
};

Pcg32& generator() {
    static Pcg32 pcg;
    return pcg;
}

}  // namespace

uint32_t Random::systemSeed() {
    if (fixedSeed()) {
        return *fixedSeed();
    }
    std::random_device device;
    return device();
}

void Random::setFixedSeed(uint32_t seed) {
    fixedSeed() = seed;
}

void Random::clearFixedSeed() {
    fixedSeed().reset();
}

void Random::seed(uint32_t seed) {
    generator().seed(seed);
}

uint32_t Random::next() {
    // Dropping a bit leaves 0 to 2147483647, which also fits a signed int.
    return generator().next() >> 1;
}

double Random::nextUnit() {
    // The largest value gives 2147483647 / 2147483648, so the result stays below 1.
    return next() / 2147483648.0;
}

}  // namespace engine
