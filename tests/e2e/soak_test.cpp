// A short soak under the sanitizers: no leak, no use after free, no growth in nodes,
// listeners or cached textures over many levels. Memory itself is measured on the optimised
// build (e2e_soak), since the sanitizers keep freed memory on purpose.
#include <gtest/gtest.h>

#include "e2e/e2e_fixture.h"
#include "e2e/soak.h"

namespace e2e {
namespace {

TEST(SoakTest, CountsStayFlatOverManyLevels) {
    FreshDataDir dir;
    GameBot bot(dir.str());
    ASSERT_TRUE(bot.launched());
    // Rounds, not seconds: a loaded machine runs fewer levels in a time, never a shorter soak.
    soak(bot, {120}, 1, false);
    for (const std::string& fault : bot.faults()) {
        ADD_FAILURE() << fault;
    }
}

}  // namespace
}  // namespace e2e
