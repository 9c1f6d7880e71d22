// The board's own contents: rounded rectangles, themes, the current board and the state dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "board/board_dump.h"
#include "board/round_rect_node.h"
#include "board_harness.h"
#include "engine/settings.h"
#include "store/setting_keys.h"

using namespace board_test;

namespace {

class BoardLayerTest : public BoardTest {};

TEST_F(BoardLayerTest, RoundedRectangleOutline) {
    const float w = 200, h = 100, r = 8;
    RoundRectNode* node =
        RoundRectNode::create(engine::Size(w, h), r, 50, engine::Rgba(217, 218, 221, 255), 0,
                              engine::Rgba(255, 255, 255, 255));
    ASSERT_EQ(node->getPolygons().size(), 1u);
    const auto& polygon = node->getPolygons()[0];
    const std::vector<engine::Vec2>& v = polygon.vertices;
    ASSERT_EQ(v.size(), 201u);
    EXPECT_EQ(v[0], engine::Vec2(-w / 2, r - h / 2));
    EXPECT_EQ(v[200], engine::Vec2(-w / 2, r - h / 2));
    EXPECT_EQ(v[50], engine::Vec2(w - r - w / 2, -h / 2));
    // The lower-left arc stops one step short of its destination.
    EXPECT_LT(v[49].x, r - w / 2);
    EXPECT_GT(v[49].x, r - w / 2 - 1);
    EXPECT_GT(v[49].y, -h / 2);
    EXPECT_LT(v[49].y, -h / 2 + 0.1f);
    EXPECT_FLOAT_EQ(polygon.fill.g, 218 / 255.0f);
    EXPECT_EQ(polygon.borderWidth, 0);
    EXPECT_EQ(node->getDefaultLineWidth(), 2);
}

TEST_F(BoardLayerTest, RoundedRectangleWithoutRadiusIsThePlainRectangle) {
    RoundRectNode* node = RoundRectNode::create(
        engine::Size(40, 20), 0, 10, engine::RgbaF(0, 0, 0, 0), 2, engine::RgbaF(1, 1, 1, 1));
    const std::vector<engine::Vec2>& v = node->getPolygons().at(0).vertices;
    ASSERT_EQ(v.size(), 41u);
    // Every vertex is a corner, up to the float rounding of the Bernstein weights' sum.
    for (const engine::Vec2& p : v) {
        EXPECT_NEAR(std::abs(p.x), 20, 1e-4) << p.x;
        EXPECT_NEAR(std::abs(p.y), 10, 1e-4) << p.y;
    }
    EXPECT_EQ(v[0], engine::Vec2(-20, -10));
    EXPECT_EQ(v[10], engine::Vec2(20, -10));
    EXPECT_EQ(v[20], engine::Vec2(20, 10));
    EXPECT_EQ(v[30], engine::Vec2(-20, 10));
}

TEST_F(BoardLayerTest, ANewBoardBecomesTheCurrentBoard) {
    scene.open(makeLevel(5, {{0, 1}}));
    GameLayer* first = scene.board;
    EXPECT_EQ(GameLayer::getInstance(), first);
    scene.open(makeLevel(6, {{0, 1, 2}}));
    scene.frame();
    EXPECT_NE(scene.board, first);
    EXPECT_EQ(GameLayer::getInstance(), scene.board);
    // Squares of the new board's pipes land on the new board.
    scene.drag({0, 1});
    EXPECT_EQ(scene.dotOn(0)->getLastLineDraw()->getBackground()->getParent(), scene.board);
}

TEST_F(BoardLayerTest, BoardIsTurnedAQuarterClockwiseWithCellZeroTopRight) {
    scene.open(makeLevel(5, {{0, 1}, {20, 24}}));
    EXPECT_EQ(scene.board->getRotation(), 90);
    const engine::Vec2 topRight = scene.screenPoint(0);
    const engine::Vec2 bottomLeft = scene.screenPoint(24);
    EXPECT_GT(topRight.x, 384);
    EXPECT_GT(topRight.y, 683);
    EXPECT_LT(bottomLeft.x, 384);
    EXPECT_LT(bottomLeft.y, 683);
    // Cell 1 is below cell 0 on screen (screen row = c mod N).
    EXPECT_NEAR(scene.screenPoint(1).x, topRight.x, 0.01);
    EXPECT_LT(scene.screenPoint(1).y, topRight.y);
}

TEST_F(BoardLayerTest, ThemeChangeKeepsTheBackgroundUnderThePipeSquares) {
    scene.open(makeLevel(5, {{0, 1, 2}, {10, 11, 12, 13}}, "7"));
    scene.drag({0, 1, 2});
    scene.drag({10, 11, 12, 13});
    engine::Settings::instance().setInt(setting::kStyle, 1);
    scene.board->updateStyle();
    scene.frame();

    RoundRectNode* background = scene.board->getBackgroundNode();
    EXPECT_EQ(background->getPolygons().at(0).fill.a, 0);
    const std::vector<engine::Node*>& drawOrder = scene.board->getChildren();
    const auto at = [&](const engine::Node* node) {
        return std::find(drawOrder.begin(), drawOrder.end(), node) - drawOrder.begin();
    };
    ASSERT_LT(at(background), static_cast<long>(drawOrder.size()));
    for (const Ball* ball : scene.board->getBalls()) {
        for (const Line* line : ball->linesDrawn()) {
            EXPECT_LT(at(background), at(line->getBackground()));
        }
        EXPECT_EQ(ball->getThemePicture()->getFile(),
                  "Noel/" + std::to_string(ball->getType()) + ".png");
    }
    // Only one background is left.
    EXPECT_EQ(
        std::count_if(drawOrder.begin(), drawOrder.end(),
                      [](engine::Node* n) { return dynamic_cast<RoundRectNode*>(n) != nullptr; }),
        1);
}

TEST_F(BoardLayerTest, ThemePictureOfPairFourteenAndBeyond) {
    scene.open(makeLevel(5, {{0, 1}}));
    engine::Settings::instance().setInt(setting::kStyle, 2);
    for (int type : {13, 14, 15}) {
        Ball* ball = Ball::create(engine::Rgba(1, 2, 3, 255));
        ball->setType(type);
        EXPECT_EQ(ball->getThemePicture()->getFile(),
                  "Halloween/" + std::to_string(std::min(type, 14)) + ".png");
        ball->updateStyle();
        EXPECT_EQ(ball->getThemePicture()->getFile(), "Halloween/" + std::to_string(type) + ".png");
        EXPECT_EQ(ball->getThemePicture()->getRotation(), -90);
    }
}

TEST_F(BoardLayerTest, HintShowsEverySolutionCell) {
    scene.open(makeLevel(5, {{0, 1, 2}, {10, 15}}));
    engine::Layer* hint = scene.board->getHintLayer();
    EXPECT_FALSE(scene.board->isHintShown());
    EXPECT_EQ(hint->getChildrenCount(), 5u);
    scene.board->showHint();
    EXPECT_TRUE(hint->isVisibleInTree());
    EXPECT_EQ(hint->getChildren()[4]->getPosition(), GameOption::getInstance()->getPoint(15));
}

TEST_F(BoardLayerTest, StateDumpListsThePipesInDotOrder) {
    scene.open(makeLevel(5, {{0, 1, 2, 3, 4, 9, 8, 7, 6, 5}, {10, 11, 12, 13, 14}}));
    EXPECT_EQ(boardStateJson(nullptr, 3), "null");
    scene.drag({10, 11, 12});
    scene.drag({5, 6});
    scene.drag({0, 1, 6}, false);
    EXPECT_EQ(
        boardStateJson(scene.board, 2),
        "{\"size\": 5, \"finished\": false, \"hint\": false, \"moves\": 2, \"pipes\": ["
        "{\"pair\": 1, \"from\": 0, \"cells\": [0, 1, 6], \"hidden\": [false, false, false]}, "
        "{\"pair\": 2, \"from\": 10, \"cells\": [10, 11, 12], "
        "\"hidden\": [false, false, false]}]}");
    scene.up(6);
    scene.drag({10, 11, 6, 7}, false);
    EXPECT_EQ(boardStateJson(scene.board, -1),
              "{\"size\": 5, \"finished\": false, \"hint\": false, \"pipes\": ["
              "{\"pair\": 1, \"from\": 0, \"cells\": [0, 1, 6], \"hidden\": [false, false, true]}, "
              "{\"pair\": 2, \"from\": 10, \"cells\": [10, 11, 6, 7], "
              "\"hidden\": [false, false, false, false]}]}");
}

}  // namespace
