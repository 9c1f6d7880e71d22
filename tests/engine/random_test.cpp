// The random source: fixed by --seed so screenshots repeat, from the system otherwise.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/random.h"

using namespace engine;

namespace {

std::vector<uint32_t> firstValues(uint32_t seed, int count) {
    Random::seed(seed);
    std::vector<uint32_t> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(Random::next());
    }
    return values;
}

}  // namespace

TEST(RandomTest, OneSeedGivesOneSequenceEverywhere) {
    // Pinned: recorded screenshots and replays depend on these exact numbers.
    EXPECT_EQ(firstValues(7, 4), firstValues(7, 4));
    EXPECT_NE(firstValues(7, 4), firstValues(8, 4));
    EXPECT_EQ(firstValues(1, 4),
              (std::vector<uint32_t>{2016538149u, 1485967304u, 2082568545u, 1395504842u}));
    Random::seed(99);
    for (int i = 0; i < 1000; ++i) {
        double r = Random::nextUnit();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

TEST(RandomTest, SystemSeedIsFixedOnlyWhileAFixedSeedIsSet) {
    Random::setFixedSeed(4294967295u);
    EXPECT_EQ(Random::systemSeed(), 4294967295u);
    EXPECT_EQ(Random::systemSeed(), 4294967295u);
    Random::clearFixedSeed();
    std::set<uint32_t> seeds;
    for (int i = 0; i < 4; ++i) {
        seeds.insert(Random::systemSeed());
    }
    EXPECT_GT(seeds.size(), 1u);  // four equal draws from the system: about 2^-96
}
