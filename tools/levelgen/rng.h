// Rng: the level tool's own random source, so a seed means the same levels everywhere.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace levelgen {

// SplitMix64: tiny, fast and fully specified; no standard-library distribution is involved.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}

    // Independent streams for (seed, index), e.g. one per level slot.
    static Rng forStream(uint64_t seed, uint64_t stream) {
        Rng mixer(seed ^ (stream * 0xD1B54A32D192ED03ull));
        return Rng(mixer.next() ^ stream);
    }

    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in 0..bound-1 (bound > 0), without modulo bias.
    uint32_t below(uint32_t bound) {
        uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
        uint64_t value = next();
        while (value >= limit) {
            value = next();
        }
        return static_cast<uint32_t>(value % bound);
    }

    // Uniform in lo..hi inclusive.
    int between(int lo, int hi) { return lo + static_cast<int>(below(hi - lo + 1)); }

    template <class T>
    void shuffle(std::vector<T>& items) {
        for (size_t i = items.size(); i > 1; --i) {
            std::swap(items[i - 1], items[below(static_cast<uint32_t>(i))]);
        }
    }

private:
    uint64_t state_;
};

}  // namespace levelgen
