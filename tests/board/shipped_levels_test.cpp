// Every shipped level is cleared by drawing its solution with a finger, and only then.
#include <gtest/gtest.h>

#include <algorithm>

#include "board_harness.h"
#include "common/common.h"

using namespace board_test;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A pack holds as many levels as its board size has to give, up to this many.
constexpr int kMostLevelsPerPack = 150;
// Under the sanitizers every tenth level and the last one of each pack; the whole sweep
// through the game itself is the end-to-end tests' job.
constexpr int kSanitizedStride = 10;

std::vector<int> cellsOf(const std::vector<std::string>& items) {
    std::vector<int> cells;
    for (const std::string& item : items) {
        cells.push_back(LoadLevelData::toInt(item));
    }
    return cells;
}

struct Pack {
    int folder;
    int number;
    std::string path() const {
        return std::to_string(folder) + "/levelpack_" + std::to_string(number) + ".txt";
    }
};

void PrintTo(const Pack& pack, std::ostream* out) {
    *out << pack.path();
}

std::vector<Pack> shippedPacks() {
    std::vector<Pack> packs;
    for (int folder = 1; folder <= 2; ++folder) {
        for (int number = 0; number < 10; ++number) {
            packs.push_back({folder, number});
        }
    }
    return packs;
}

class ShippedLevelsTest : public BoardTest, public ::testing::WithParamInterface<Pack> {};

TEST_P(ShippedLevelsTest, EverySolutionDrawnByTouchClearsItsLevel) {
    const std::string path = GetParam().path();
    const std::string text = LoadLevelData::LoadFileString(path);
    ASSERT_FALSE(text.empty()) << path << " is missing or unreadable";
    const int count = static_cast<int>(Common::split(text, "\n").size());
    EXPECT_GT(count, 0) << path;
    EXPECT_LE(count, kMostLevelsPerPack) << path;
    // Classic offers its levels in whole tens, and level selection boxes full rows of five
    // only: a level past either would never be played.
    EXPECT_EQ(count % (GetParam().folder == 1 ? 10 : 5), 0) << path;

    int failures = 0;
    for (int level = 0; level < count; ++level) {
        if (kSanitized && level % kSanitizedStride != 0 && level != count - 1) {
            continue;
        }
        SCOPED_TRACE(path + " level " + std::to_string(level));
        GameOption& option = levelOptions();
        option.loadLevel(path, level);
        ASSERT_TRUE(option.isValid());
        scene.open();
        const LevelRecord record = option.getLevelData();
        const int pairs = static_cast<int>(record.size()) - 1;
        ASSERT_EQ(static_cast<int>(scene.board->getBalls().size()), 2 * pairs);

        // All pairs but the last along their solutions, alternately from either end.
        std::vector<int> last;
        for (const auto& [field, items] : record) {
            if (field < 1) {
                continue;
            }
            last = cellsOf(items);
            if (field == pairs) {
                break;
            }
            if (field % 2 == 0) {
                std::reverse(last.begin(), last.end());
            }
            scene.drag(last);
        }
        bool ok = !scene.board->isLevelFinish();
        // The last pair joined one cell short of its partner, then finished from the other end.
        std::vector<int> shortOne(last.begin(), last.end() - 1);
        scene.drag(shortOne);
        ok = ok && !scene.board->isLevelFinish();
        scene.drag(std::vector<int>(last.rbegin(), last.rend()));
        ok = ok && scene.board->isLevelFinish();
        // Every cell of a shipped level lies on a pipe, and nothing was cut on the way.
        int cells = 0;
        for (const Ball* ball : scene.board->getBalls()) {
            cells += static_cast<int>(ball->linesDrawn().size());
        }
        ok = ok && cells == option.getSize() * option.getSize() +
                                static_cast<int>(scene.board->getBridges().size());
        if (!ok && ++failures <= 3) {
            ADD_FAILURE() << "not cleared as its solution says";
        }
    }
    EXPECT_EQ(failures, 0) << path;
}

INSTANTIATE_TEST_SUITE_P(Packs, ShippedLevelsTest, ::testing::ValuesIn(shippedPacks()),
                         [](const ::testing::TestParamInfo<Pack>& pack) {
                             return "Mode" + std::to_string(pack.param.folder - 1) + "Grid" +
                                    std::to_string(pack.param.number);
                         });

}  // namespace
