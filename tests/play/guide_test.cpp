// The first-level guide, as a player meets it: on a fresh data folder it shows on the first
// level of Classic and of Bridge, goes at the first stroke, comes back until the level is
// cleared and never after; its finger never hides another pair's dot.
#include <gtest/gtest.h>

#include "board/ball.h"
#include "play/first_level_guide.h"
#include "play/game_finish_layer.h"
#include "play_fixture.h"
#include "store/data_helper.h"

namespace playtest {
namespace {

using Phase = engine::EventDispatcher::TouchPhase;

class Guide : public PlayTest {
public:
    static FirstLevelGuide* guide() { return play()->getGuide(); }
    // What the state dump shows of it: the guide itself and its trail on the board.
    static int guideNodesInDump() {
        nlohmann::json dump = nlohmann::json::parse(engine::Automation::instance().stateDumpJson());
        int found = 0;
        for (const nlohmann::json& node : dump["nodes"]) {
            const std::string kind = node["kind"];
            found += kind == "FirstLevelGuide" || kind == "DrawNode" ? 1 : 0;
        }
        return found;
    }
    // A cell with neither a dot nor a pipe on it.
    static int emptyCell() {
        const int n = board()->getSize();
        for (int cell = 0; cell < n * n; ++cell) {
            if (board()->ballWithIndex(cell) == nullptr &&
                board()->lineWithIndex(cell) == nullptr) {
                return cell;
            }
        }
        ADD_FAILURE() << "no empty cell";
        return 0;
    }
};

TEST_F(Guide, ShowsOnBothFirstLevelsUntilTheFirstStroke) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "Classic" : "Bridge");
        openPlay(mode, 0, 0);
        ASSERT_NE(guide(), nullptr);
        frames(60);
        EXPECT_GT(guide()->getFinger()->getOpacity(), 0);
        EXPECT_EQ(guideNodesInDump(), 2);
        // Bridge's says what a bridge is, and its finger crosses one.
        EXPECT_EQ(texts(FirstLevelGuide::kCaption).size(), mode == 1 ? 1u : 0u);
        EXPECT_EQ(guide()->getStroke().crossesBridge, mode == 1);

        // A touch that starts no stroke leaves it.
        tap(cellPoint(emptyCell()));
        ASSERT_NE(guide(), nullptr);
        // The first stroke takes it away at once, caption and trail with it, for good.
        auto paths = solution();
        ASSERT_FALSE(paths.empty());
        touch(Phase::Began, cellPoint(paths[0].front()));
        EXPECT_EQ(guide(), nullptr);
        EXPECT_EQ(guideNodesInDump(), 0);
        EXPECT_TRUE(texts(FirstLevelGuide::kCaption).empty());
        touch(Phase::Ended, cellPoint(paths[0].front()));
        frames(300);
        EXPECT_EQ(guideNodesInDump(), 0);
    }
}

TEST_F(Guide, ComesBackUntilTheLevelIsClearedAndNeverAfter) {
    openPlay(0, 0, 0);
    drag(firstPipe());
    ASSERT_EQ(guide(), nullptr);
    tap(kReplayButton);  // not cleared yet: the next visit shows it again
    frames(1);
    ASSERT_NE(guide(), nullptr);

    solve();
    frames(30);
    ASSERT_NE(overlay<GameFinishLayer>(), nullptr);
    EXPECT_TRUE(settings().getBool("Guide_Done_0", false));
    tap(overlayPanelPoint(0.5f, 0.2f));  // replay
    frames(1);
    EXPECT_EQ(guide(), nullptr);
    EXPECT_EQ(guideNodesInDump(), 0);
    // Each mode's own: Bridge's still shows.
    openPlay(1, 0, 0);
    EXPECT_NE(guide(), nullptr);
    EXPECT_FALSE(settings().getBool("Guide_Done_1", false));
}

TEST_F(Guide, OnlyOnTheFirstLevelsOfClassicAndBridge) {
    struct Case {
        int mode, grid, level;
    } cases[] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 0}, {1, 9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.grid) + "/" +
                     std::to_string(c.level));
        openPlay(c.mode, c.grid, c.level);
        EXPECT_EQ(guide(), nullptr);
        EXPECT_EQ(guideNodesInDump(), 0);
    }
}

TEST_F(Guide, NotForALevelTheProgressHoldsAsCleared) {
    // Cleared before the guide was stored anywhere else: a player coming back from an older
    // version.
    DataHelper::updateLeveLComplate(1, 0, 0, 9, 40);
    openPlay(1, 0, 0);
    EXPECT_EQ(guide(), nullptr);
    openPlay(0, 0, 0);
    EXPECT_NE(guide(), nullptr);
}

TEST_F(Guide, JoinsAPairAndNeverHidesAnotherPairsDot) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "Classic" : "Bridge");
        openPlay(mode, 0, 0);
        ASSERT_NE(guide(), nullptr);
        const GuideStroke& stroke = guide()->getStroke();
        const engine::Sprite* finger = guide()->getFinger();
        // The pair it joins: the dots at the two ends of its way.
        const Ball* first = board()->ballWithIndex(
            GameOption::getInstance()->getIndex(board()->convertToNodeSpace(stroke.path.front())));
        const Ball* last = board()->ballWithIndex(
            GameOption::getInstance()->getIndex(board()->convertToNodeSpace(stroke.path.back())));
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(last, first->getBallConnect());

        const float cell = GameOption::getInstance()->getCellSize() * board()->getScreenScale();
        const float radius = 0.46f * cell;  // the dot's disc
        bool reachedLast = false;
        for (int frame = 0; frame < 12 * 60; ++frame) {
            frames(1);
            const engine::Vec2 tip = finger->convertToWorldSpace(
                {kGuideFingerTip.x / kGuideFingerSize.width * finger->getContentSize().width,
                 finger->getContentSize().height - kGuideFingerTip.y / kGuideFingerSize.height *
                                                       finger->getContentSize().height});
            reachedLast = reachedLast || (tip - stroke.path.back()).length() < 1;
            const float scale = finger->getScale();
            for (const Ball* ball : board()->getBalls()) {
                if (ball->getType() == first->getType()) {
                    continue;
                }
                // The dot's disc in the finger picture's own space, against its rectangle.
                const engine::Vec2 centre =
                    finger->convertToNodeSpace(board()->convertToWorldSpace(ball->getPosition()));
                const engine::Size size = finger->getContentSize();
                const float dx = centre.x - std::clamp(centre.x, 0.0f, size.width);
                const float dy = centre.y - std::clamp(centre.y, 0.0f, size.height);
                const float r = radius / scale;
                if (dx * dx + dy * dy < r * r) {
                    ASSERT_LE(finger->getOpacity(), 77)
                        << "frame " << frame << ": the finger hides the dot on "
                        << ball->getIndex();
                }
            }
        }
        EXPECT_TRUE(reachedLast);
    }
}

}  // namespace
}  // namespace playtest
