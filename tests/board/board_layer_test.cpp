// The board's own contents: rounded rectangles, themes, the current board and the state dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "board/board_dump.h"
#include "board/round_rect_node.h"
#include "board_harness.h"
#include "common/theme.h"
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

// Touches land where the player sees the cells: the board is turned a quarter clockwise about
// its centre and shown at 0.99 of its size in the middle of the window, so cell c is in screen
// row c mod N from the top and screen column N - 1 - c / N from the left. The points below are
// worked out from that, not from the board's own conversion.
TEST_F(BoardLayerTest, TouchesMapThroughTheQuarterTurnAndTheScale) {
    constexpr int n = 5;
    constexpr float shown = 768 * 0.99f / n;   // a cell on screen
    constexpr float left = 384 - 0.99f * 384;  // 3.84
    constexpr float top = 683 + 0.99f * 384;   // 1063.16
    const auto centre = [&](int cell) {
        return engine::Vec2(left + (n - 1 - cell / n + 0.5f) * shown,
                            top - (cell % n + 0.5f) * shown);
    };
    struct TouchCase {
        const char* name;
        engine::Vec2 point;
        int cell;  // -1: off the board
    };
    const TouchCase cases[] = {
        {"cell 0 is top right", centre(0), 0},
        {"cell 1 is below it", centre(1), 1},
        {"cell 5 is left of it", centre(5), 5},
        {"cell 20 is top left", centre(20), 20},
        {"cell 18 is bottom of the second column", centre(18), 18},
        {"just inside the top right corner", {left + n * shown - 0.5f, top - 0.5f}, 0},
        {"right of the shown board", {left + n * shown + 1.5f, top - shown / 2}, -1},
        {"above the shown board", {left + n * shown - shown / 2, top + 1.5f}, -1},
        {"just inside the left edge", {left + 0.5f, top - shown / 2}, 20},
        {"left of the shown board", {left - 1.5f, top - shown / 2}, -1},
        {"just above the row boundary", {centre(0).x, top - shown + 0.5f}, 0},
        {"just below the row boundary", {centre(0).x, top - shown - 0.5f}, 1},
        {"just right of the column boundary", {left + (n - 1) * shown + 0.5f, centre(0).y}, 0},
        {"just left of the column boundary", {left + (n - 1) * shown - 0.5f, centre(0).y}, 5},
    };
    // One pair snaking through every cell: a tap on the pipe cuts it after the tapped cell.
    std::vector<int> snake;
    for (int row = 0; row < n; ++row) {
        for (int k = 0; k < n; ++k) {
            snake.push_back(row * n + (row % 2 == 0 ? k : n - 1 - k));
        }
    }
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene.open(makeLevel(n, {snake}));
        scene.drag(snake);
        ASSERT_EQ(scene.pipe(0), snake);
        scene.queuePoint(Phase::Began, c.point);
        scene.queuePoint(Phase::Ended, c.point);
        scene.frame();
        const std::vector<int> pipe = scene.pipe(0);
        if (c.cell < 0) {
            EXPECT_EQ(pipe, snake);
        } else {
            ASSERT_FALSE(pipe.empty());
            EXPECT_EQ(pipe.back(), c.cell);
        }
    }
    EXPECT_EQ(scene.board->getRotation(), 90);
}

// The rebuilt background must draw under every pipe square already on the board, the opaque
// one of theme 0 above all.
TEST_F(BoardLayerTest, ThemeChangeKeepsTheBackgroundUnderThePipeSquares) {
    scene.open(makeLevel(5, {{0, 1, 2}, {10, 11, 12, 13}}, "7"));
    scene.drag({0, 1, 2});
    scene.drag({10, 11, 12, 13});
    // The edges: the pair's colour darker on the light board, lighter on the dark grounds.
    const struct {
        int theme;
        uint8_t alpha;
        const char* folder;
        bool lighterEdges;
    } themes[] = {{1, 0, "Noel/", true},
                  {2, 0, "Halloween/", true},
                  {0, 255, "Orchard/", false},
                  {7, 255, "Orchard/", false}};  // a damaged setting reads as the default theme
    for (const auto& t : themes) {
        SCOPED_TRACE(t.theme);
        engine::Settings::instance().setInt(setting::kStyle, t.theme);
        scene.board->updateStyle();
        scene.frame();

        RoundRectNode* background = scene.board->getBackgroundNode();
        EXPECT_FLOAT_EQ(background->getPolygons().at(0).fill.a, t.alpha / 255.0f);
        const std::vector<engine::Node*>& drawOrder = scene.board->getChildren();
        const auto at = [&](const engine::Node* node) {
            return std::find(drawOrder.begin(), drawOrder.end(), node) - drawOrder.begin();
        };
        ASSERT_LT(at(background), static_cast<long>(drawOrder.size()));
        int squares = 0;
        for (const Ball* ball : scene.board->getBalls()) {
            for (const Line* line : ball->linesDrawn()) {
                EXPECT_LT(at(background), at(line->getBackground()));
                const engine::Rgb pipe = line->getDrawLine()->getColor();
                const engine::Rgb edge = line->getEdgeLine()->getColor();
                EXPECT_EQ(edge, pipeEdgeColour(t.theme, pipe));
                EXPECT_EQ(edge.r + edge.g + edge.b > pipe.r + pipe.g + pipe.b, t.lighterEdges);
                ++squares;
            }
            EXPECT_EQ(ball->getThemePicture()->getFile(),
                      t.folder + std::to_string(ball->getType()) + ".png");
        }
        EXPECT_EQ(squares, 7);
        // Only one background is left.
        EXPECT_EQ(std::count_if(
                      drawOrder.begin(), drawOrder.end(),
                      [](engine::Node* n) { return dynamic_cast<RoundRectNode*>(n) != nullptr; }),
                  1);
    }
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
    // One translucent square of the pair's colour on every cell of each solution, dots too.
    const GameOption* option = GameOption::getInstance();
    const int cells[] = {0, 1, 2, 10, 15};
    for (size_t i = 0; i < 5; ++i) {
        const engine::Node* square = hint->getChildren()[i];
        EXPECT_EQ(square->getPosition(), option->getPoint(cells[i]));
        EXPECT_EQ(square->getColor(), GameOption::getColorBall(i < 3 ? 0 : 1).rgb());
        EXPECT_EQ(square->getOpacity(), 100);
        EXPECT_FLOAT_EQ(square->getContentSize().width * square->getScaleX(),
                        option->getCellSize());
    }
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
