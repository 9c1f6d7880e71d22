// The first levels of every grid of both modes, played by touches under the sanitizers, each
// pair drawn cell by cell or swiped; the whole sweep runs on the release build (e2e_bot sweep,
// e2e_bot sweep swipe).
#include <gtest/gtest.h>

#include "e2e/e2e_fixture.h"
#include "e2e/sweep.h"

namespace e2e {
namespace {

TEST(SweepTest, FirstLevelsOfEveryGridThroughTheMenus) {
    FreshDataDir dir;
    GameBot bot(dir.str());
    ASSERT_TRUE(bot.launched());
    Sweep sweep(bot);
    SweepResult result = sweep.run({0, 1}, 3);
    for (const std::string& fault : bot.faults()) {
        ADD_FAILURE() << fault;
    }
    EXPECT_EQ(result.levels, 2 * kGrids * 3);
}

TEST(SweepTest, QuickSwipesClearTheFirstLevelsOfEveryGrid) {
    FreshDataDir dir;
    GameBot bot(dir.str());
    ASSERT_TRUE(bot.launched());
    bot.stroke = GameBot::Stroke::Swipe;
    Sweep sweep(bot);
    SweepResult result = sweep.run({0, 1}, 2);
    for (const std::string& fault : bot.faults()) {
        ADD_FAILURE() << fault;
    }
    EXPECT_EQ(result.levels, 2 * kGrids * 2);
}

}  // namespace
}  // namespace e2e
