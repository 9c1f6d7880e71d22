// Damaged packs and levels: one log line, an empty board of the grid's size, never cleared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/game_layer.h"
#include "engine/log.h"
#include "engine/scene_runner.h"
#include "level_fixture.h"

using namespace level_test;

namespace {

// 15 pairs of two cells each on a 14x14 board: one pair more than the palette has.
std::string fifteenPairs() {
    // The board's side comes first; 15 equals the number of pairs appended below, and 196 is 14 x
    // 14.
    std::string line = "14,15,0,196";
    for (int k = 0; k < 15; ++k) {
        // Runs from ";0,1" to ";28,29". The cells are distinct and on the board, so only the
        // number of pairs is wrong.
        line += ";" + std::to_string(2 * k) + "," + std::to_string(2 * k + 1);
    }
    return line;
}

struct DamagedCase {
    const char* what;
    std::string plain;  // pack text; "<missing>" writes no file at all
    const char* packName;
    int level;
    // The level's own size where that is usable, otherwise the one that goes with the pack's name:
    // 6 for levelpack_1, 14 for levelpack_9, 5 for a name without a number.
    int expectedSize;
};

class DamagedLevelTest : public LevelTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedLevelTest, ShowsAnEmptyBoardAndSaysSoOnce) {
    const DamagedCase& c = GetParam();
    // Stays in use for the missing pack, whose file is never written.
    std::string path = engine::headlessDataDir() + c.packName;
    if (c.plain != "<missing>") {
        path = writePack(c.packName, c.plain);
    }
    std::vector<std::string> lines;
    // The sink refers to a local vector, so it is removed right after the load.
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    GameOption& option = levelOptions();
    option.loadLevel(path, c.level);
    engine::setLogSink(nullptr);

    EXPECT_EQ(lines.size(), 1u) << c.what;
    EXPECT_FALSE(option.isValid()) << c.what;
    EXPECT_EQ(option.getSize(), c.expectedSize) << c.what;
    LevelRecord data = option.getLevelData();
    // Entry 0 is there even without pairs; a level with one pair has size 2.
    EXPECT_EQ(data.size(), 1u) << c.what << ": no pairs";
    EXPECT_TRUE(option.getBridge().empty()) << c.what;
    // Cell to point and back for the last cell, 35 on a 6x6 board, shows that both conversions use
    // the expected size.
    EXPECT_EQ(option.getIndex(option.getPoint(c.expectedSize * c.expectedSize - 1)),
              c.expectedSize * c.expectedSize - 1);
}

// One 6x6 level with a single pair joined over cells 0, 1 and 2. Levels count from 0, so level 1
// is already past the end.
const char kGood[] = "6,1,0,36;0,1,2";

// Cells count from 0, so 25 is the first one past a 5x5 board and 36 the first past a 6x6 one.
// Sides of 4 and 15 are refused, and the size then follows the pack's name.
INSTANTIATE_TEST_SUITE_P(
    Packs, DamagedLevelTest,
    ::testing::Values(
        DamagedCase{"level past the end", kGood, "levelpack_1.txt", 1, 6},
        DamagedCase{"negative level", kGood, "levelpack_1.txt", -1, 6},
        DamagedCase{"empty pack", "", "levelpack_3.txt", 0, 8},
        DamagedCase{"blank pack", "\n\r\n  ", "levelpack_3.txt", 0, 8},
        DamagedCase{"unreadable pack", "<missing>", "levelpack_9.txt", 0, 14},
        DamagedCase{"name without a grid", "", "odd.txt", 0, 5},
        DamagedCase{"cell past the board", "5,1,0,25;0,1,25", "levelpack_0.txt", 0, 5},
        DamagedCase{"negative cell", "5,1,0,25;-1,0,1", "levelpack_0.txt", 0, 5},
        DamagedCase{"bridge past the board", "5,1,0,25,3:40;0,1,2", "levelpack_0.txt", 0, 5},
        DamagedCase{"board too small", "4,1,0,16;0,1,2", "levelpack_2.txt", 0, 7},
        DamagedCase{"board too large", "15,1,0,225;0,1,2", "levelpack_2.txt", 0, 7},
        DamagedCase{"board size not a number", "x,1,0,25;0,1,2", "levelpack_0.txt", 0, 5},
        DamagedCase{"huge board size", "99999999999,1;0,1", "levelpack_4.txt", 0, 9},
        DamagedCase{"more than 14 pairs", fifteenPairs(), "levelpack_9.txt", 0, 14},
        // Own size usable: the board keeps it even in a pack of another grid.
        DamagedCase{"cell past a 6x6 board", "6,1,0,36;0,36", "levelpack_0.txt", 0, 6}),
    [](const ::testing::TestParamInfo<DamagedCase>& damaged) {
        // GoogleTest allows only letters, digits and underscores in these names, so "empty pack"
        // becomes "empty_pack". Two cases must not end up with the same name.
        std::string name = damaged.param.what;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST_F(LevelTest, GoodLevelAfterADamagedOneIsValidAgain) {
    std::string pack = writePack("levelpack_1.txt", kGood);
    // Swallows the expected log line.
    engine::setLogSink([](const std::string&) {});
    levelOptions().loadLevel(pack, 5);
    engine::setLogSink(nullptr);
    ASSERT_FALSE(levelOptions().isValid());
    levelOptions().loadLevel(pack, 0);
    EXPECT_TRUE(levelOptions().isValid());
    EXPECT_EQ(levelOptions().getLevelData().size(), 2u);
}

// The board built for a damaged level has nothing on it and is never finished, so the play
// screen cannot record it as cleared.
TEST_F(LevelTest, BoardOfADamagedLevelIsNeverFinished) {
    engine::setLogSink([](const std::string&) {});
    // A 7x7 board has cells 0 to 48, so 49 damages the level.
    levelOptions().loadLevel(writePack("levelpack_2.txt", "7,1,0,49;0,1,49"), 0);
    engine::setLogSink(nullptr);
    engine::Scene* scene = engine::Scene::create();
    GameLayer* board = GameLayer::create();
    ASSERT_NE(board, nullptr);
    scene->addChild(board);
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    runner.runWithScene(scene);
    // One frame lets the running scene take in the board before it is asked.
    runner.runFrame(runner.getFrameInterval());
    // With no pairs there is nothing left to join, which must not count as finished.
    EXPECT_FALSE(board->isLevelFinish());
    EXPECT_FLOAT_EQ(board->getContentSize().width, 768.0f);
}

}  // namespace
