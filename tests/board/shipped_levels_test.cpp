// Every shipped level is cleared by drawing its solution with a finger, and only then.
#include <gtest/gtest.h>

#include "board_harness.h"
#include "common/common.h"
#include "engine/files.h"

using namespace board_test;

namespace {

std::vector<int> cellsOf(const std::vector<std::string>& items) {
    std::vector<int> cells;
    for (const std::string& item : items) {
        cells.push_back(LoadLevelData::toInt(item));
    }
    return cells;
}

class ShippedLevelsTest : public BoardTest {};

TEST_F(ShippedLevelsTest, EverySolutionDrawnByTouchClearsItsLevel) {
    if (!engine::Files::instance().isFileExist("1/levelpack_0.txt")) {
        GTEST_SKIP() << "the level packs (assets/1, assets/2) are not there yet";
    }
    int levels = 0;
    int failures = 0;
    for (int folder = 1; folder <= 2; ++folder) {
        for (int pack = 0; pack < 10; ++pack) {
            const std::string path =
                std::to_string(folder) + "/levelpack_" + std::to_string(pack) + ".txt";
            const std::string text = LoadLevelData::LoadFileString(path);
            ASSERT_FALSE(text.empty()) << path;
            const int count = static_cast<int>(Common::split(text, "\n").size());
            for (int level = 0; level < count; ++level) {
                SCOPED_TRACE(path + " level " + std::to_string(level));
                GameOption& option = levelOptions();
                option.loadLevel(path, level);
                ASSERT_TRUE(option.isValid());
                scene.open();
                ++levels;
                const LevelRecord record = option.getLevelData();
                std::vector<int> last;
                for (const auto& [field, items] : record) {
                    if (field >= 1) {
                        last = cellsOf(items);
                        scene.drag(last);
                    }
                }
                bool ok = scene.board->isLevelFinish();
                // One pair cut back to its dot: not cleared; drawn back from the other end:
                // cleared.
                scene.drag({last.front()});
                ok = ok && !scene.board->isLevelFinish();
                scene.drag(std::vector<int>(last.rbegin(), last.rend()));
                ok = ok && scene.board->isLevelFinish();
                if (!ok && ++failures <= 5) {
                    ADD_FAILURE() << "not cleared as expected";
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(levels, 3000);
}

}  // namespace
