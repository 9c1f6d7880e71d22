// Board geometry of the loaded level: cell positions, the cell under a finger, adjacency,
// bridges, colours and picture names.
#include <gtest/gtest.h>

#include "common/common.h"
#include "level_fixture.h"

using namespace level_test;

namespace {

// Allows a difference of 0.001, as values such as 768 / 5 = 153.6 have no exact float.
void expectPoint(engine::Vec2 point, float x, float y) {
    EXPECT_NEAR(point.x, x, 1e-3f);
    EXPECT_NEAR(point.y, y, 1e-3f);
}

class GeometryTest : public LevelTest {
protected:
    // Every call rewrites the same pack file and loads its first level, so a second call in one
    // test replaces the board.
    void load(const std::string& line) {
        levelOptions().loadLevel(writePack("levelpack_0.txt", line), 0);
    }
};

TEST_F(GeometryTest, CellCentresOnAFiveByFiveBoard) {
    load("5,0,0,25;0,1,2;5,6,7");
    GameOption& option = levelOptions();
    EXPECT_EQ(option.getSize(), 5);
    EXPECT_NEAR(option.getCellSize(), 153.6f, 1e-3f);
    // Cells count from the top left while y grows upwards: cell 0 is at half a cell, 76.8, from
    // the left and at 768 - 76.8 = 691.2.
    expectPoint(option.getPoint(0), 76.8f, 691.2f);
    expectPoint(option.getPoint(4), 691.2f, 691.2f);
    expectPoint(option.getPoint(24), 691.2f, 76.8f);
    for (int cell = 0; cell < 25; ++cell) {
        EXPECT_EQ(option.getIndex(option.getPoint(cell)), cell);
    }
}

TEST_F(GeometryTest, CellUnderAPointIncludingTheBoardEdges) {
    load("5,0,0,25;0,1,2");
    GameOption& option = levelOptions();
    EXPECT_EQ(option.getIndex({153.5f, 767.9f}), 0);
    // x = 153.6 is where column 1 begins and y = 0.5 is in the bottom row, so the cell is 4 * 5 +
    // 1 = 21.
    EXPECT_EQ(option.getIndex({153.6f, 0.5f}), 21);
    // On or past an edge the point is clamped to the edge cell, never to the next row.
    EXPECT_EQ(option.getIndex({768.0f, 767.9f}), 4);
    EXPECT_EQ(option.getIndex({767.9f, 768.0f}), 4);
    EXPECT_EQ(option.getIndex({768.0f, 0.0f}), 24);
    EXPECT_EQ(option.getIndex({0.0f, 0.0f}), 20);
    EXPECT_EQ(option.getIndex({-5.0f, 900.0f}), 0);
}

TEST_F(GeometryTest, AdjacencyStopsAtTheEndOfARow) {
    load("5,0,0,25;0,1,2");
    GameOption& option = levelOptions();
    // Neighbours by number only: 4 ends the first row and 5 begins the second.
    EXPECT_FALSE(option.isAdjacent(4, 5));
    EXPECT_TRUE(option.isAdjacent(4, 9));
    EXPECT_TRUE(option.isAdjacent(5, 6));
    EXPECT_FALSE(option.isAdjacent(6, 6));
    EXPECT_FALSE(option.isAdjacent(0, 6));
    EXPECT_FALSE(option.isAdjacent(0, 10));
}

TEST_F(GeometryTest, BridgesOnlyFromAFifthHeaderItem) {
    load("5,0,0,25;0,1,2");
    EXPECT_TRUE(levelOptions().getBridge().empty());
    // A colon separates the bridge cells. The next load must drop both of them and keep only its
    // own.
    load("5,0,0,25,12:18;11,12,13;7,12,17");
    EXPECT_EQ(levelOptions().getBridge(), (std::vector<int>{12, 18}));
    load("5,0,0,25,6;5,6,7");
    EXPECT_EQ(levelOptions().getBridge(), (std::vector<int>{6}));
}

TEST_F(GeometryTest, BoardIsAlwaysAsWideAsTheWindow) {
    // 768 / 9 is not a whole number, yet the width must come out as 768.
    load("9,0,0,81;0,1,2");
    engine::Size size = levelOptions().getContentSize();
    EXPECT_FLOAT_EQ(size.width, 768.0f);
    EXPECT_FLOAT_EQ(size.height, 768.0f);
    EXPECT_EQ(levelOptions().getLevelData().size(), 2u);
}

TEST(PaletteTest, ColoursAndPictureNames) {
    // 0x02, 0x44 and 0x81 are 2, 68 and 129.
    engine::Rgb blue = Common::Color(0x024481);
    EXPECT_EQ(blue.r, 2);
    EXPECT_EQ(blue.g, 68);
    EXPECT_EQ(blue.b, 129);
    engine::Rgba first = GameOption::getColorBall(0);
    EXPECT_EQ(first.r, 227);
    EXPECT_EQ(first.g, 6);
    EXPECT_EQ(first.b, 16);
    EXPECT_EQ(first.a, 255);
    // Index 13 is the last of 14 colours, the same 14 that limit the pairs of a level.
    engine::Rgba last = GameOption::getColorBall(13);
    EXPECT_EQ(last.g, 153);
    EXPECT_EQ(GameOption::gameImageFileName(kItemBridge), "game/Bridge.png");
    EXPECT_EQ(GameOption::gameImageFileName(kItemLineRounded), "game/LineRounded.png");
}

}  // namespace
