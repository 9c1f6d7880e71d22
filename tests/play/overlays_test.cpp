// The level-cleared overlay, the pause overlay and the rate popup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "board/ball.h"
#include "common/common.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "play/game_finish_layer.h"
#include "play/pause_layer.h"
#include "play/popup_panel.h"
#include "play_fixture.h"
#include "screens/level_select_box.h"
#include "screens/level_select_scene.h"
#include "screens/main_menu_scene.h"
#include "screens/rate_popup_layer.h"

namespace playtest {
namespace {

using Overlays = PlayTest;

// Cells drawn on the board, pipe by pipe.
size_t drawnSegments() {
    // Needs a running play screen, since board() returns null without one.
    size_t count = 0;
    for (Ball* ball : PlayTest::board()->getBalls()) {
        count += ball->linesDrawn().size();
    }
    return count;
}

// Frames the level-cleared panel takes to grow to its place (and a little more).
constexpr int kEntranceFrames = static_cast<int>(kPanelEntranceSeconds * 60) + 2;

// Clears the level shown and waits for the overlay to settle, as a player would.
void clearLevel() {
    // The first frame lets the overlay appear and the rest let its panel finish growing. Until
    // then the buttons are not yet at the layout points the tests tap.
    PlayTest::solve();
    PlayTest::frames(1 + kEntranceFrames);
}

// The "New best!" marks the level-cleared overlay shows.
size_t newBestMarks() {
    auto* finish = PlayTest::overlay<GameFinishLayer>();
    if (finish == nullptr) {
        // Returning 0 alone would let a missing overlay pass in the cases that expect no marks, so
        // it is reported as a failure as well.
        ADD_FAILURE() << "no level-cleared overlay";
        return 0;
    }
    size_t marks = 0;
    for (auto* label : nodesOf<engine::Label>(finish)) {
        // The whole && expression is the condition of the ?:, so a label that exists but is hidden
        // adds nothing.
        marks += label->getString() == "New best!" && label->isVisibleInTree() ? 1 : 0;
    }
    return marks;
}

const engine::Vec2 kFinishHome = overlayPanelPoint(0.2f, 0.2f);
const engine::Vec2 kFinishReplay = overlayPanelPoint(0.5f, 0.2f);
const engine::Vec2 kFinishContinue = overlayPanelPoint(0.8f, 0.2f);
const engine::Vec2 kRateClose = ratePanelPoint(0.25f, 0.15f);
const engine::Vec2 kRateRate = ratePanelPoint(0.75f, 0.15f);

// Fractions are cut off, not rounded, so 59.9 gives "059". Three digits is a minimum width, so
// 1234 stays whole, while negative and enormous values fall back to "000".
TEST(TimeText, WholeSecondsPaddedToThreeDigits) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{0, "000"},       {7.9f, "007"},  {59, "059"}, {59.9f, "059"}, {123, "123"},
                 {999.99f, "999"}, {1234, "1234"}, {-3, "000"}, {1e30f, "000"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Common::timeToString(c.seconds), c.text) << c.seconds;
    }
}

TEST_F(Overlays, LevelClearedShowsTheGameJustWon) {
    openPlay(0, 0, 1);
    // 300 frames of 1/60 second make five seconds of play, so the time compared below is not just
    // the starting "000".
    frames(300);
    clearLevel();
    auto* finish = overlay<GameFinishLayer>();
    ASSERT_NE(finish, nullptr);
    // solve() draws each pair with a single drag, so the number of paths is also the number of
    // moves.
    int moves = static_cast<int>(solution().size());
    std::string time = Common::timeToString(play()->getPlayTime());
    EXPECT_EQ(texts("CLEAR!").size(), 1u);
    EXPECT_EQ(texts("Move:" + std::to_string(moves)).size(), 2u);  // screen and overlay
    EXPECT_EQ(texts("Time:" + time).size(), 2u);
    int best = 0;
    for (auto* sprite : nodesOf<engine::Sprite>(finish)) {
        best += sprite->getFile() == "icon_best.png";
    }
    EXPECT_EQ(best, 2);
}

// The rows depend on their order, because each clear is measured against the records left by those
// before it. Time and moves are compared separately: the third clear is slower than the second but
// still earns one mark for its moves. The fourth skips two wasted drags of three frames each, so
// it runs six frames shorter than the second, and that lead must not count as a new best.
TEST_F(Overlays, NewBestOnlyWhenAFigureBeatTheStoredRecord) {
    // One player's clears of one level, each after the last one's replay button.
    struct Clear {
        const char* name;
        int seconds;       // of play before the level is solved
        bool wastedMoves;  // two pairs started before the solution is drawn
        size_t marks;
    } clears[] = {
        {"first clear: no record to beat", 4, true, 0},
        {"faster with as many moves", 0, true, 1},
        {"fewer moves, slower", 3, false, 1},
        {"as good as the record", 0, false, 0},
        {"worse on both", 2, true, 0},
    };
    settings().setBool("Rated", true);  // no rate popup over the overlay
    openPlay(0, 0, 1);
    for (const Clear& clear : clears) {
        SCOPED_TRACE(clear.name);
        // One second is 60 frames, so the first clear waits 240 frames before drawing.
        frames(clear.seconds * 60);
        if (clear.wastedMoves) {
            auto paths = solution();
            ASSERT_GE(paths.size(), 2u);
            // Only the first two cells of each pair are drawn, which costs a move. The full
            // solution is still drawn afterwards, so the move count ends higher than the number of
            // pairs.
            drag({paths[0][0], paths[0][1]});
            drag({paths[1][0], paths[1][1]});
        }
        clearLevel();
        EXPECT_EQ(newBestMarks(), clear.marks);
        tap(kFinishReplay);
        frames(1);
        // An overlay left over from this clear would be counted again in the next round, so the
        // test stops if replay did not remove it.
        ASSERT_EQ(overlay<GameFinishLayer>(), nullptr);
    }
}

TEST_F(Overlays, LevelClearedPanelScalesInOverAQuarterSecond) {
    settings().setBool("Rated", true);
    openPlay(0, 0, 1);
    solve();
    frames(1);
    auto* finish = overlay<GameFinishLayer>();
    ASSERT_NE(finish, nullptr);
    // The panel and its frame grow together; the dimmed window does not.
    auto scales = [finish] {
        // Only direct children are read, in child order, so the panel and its frame appear as two
        // separate entries.
        std::vector<float> out;
        for (engine::Node* child : finish->getChildren()) {
            out.push_back(child->getScaleX());
        }
        return out;
    };
    std::vector<float> first = scales();
    // All children but two are already at full size. The cast matches the signed type that
    // std::count returns.
    EXPECT_EQ(std::count(first.begin(), first.end(), 1.0f), static_cast<long>(first.size()) - 2);
    // Exactly half size: the overlay is checked on its first frame, before the growth has moved
    // on.
    EXPECT_EQ(*std::min_element(first.begin(), first.end()), 0.5f);
    // Stops just short of the end. With a quarter-second entrance of 15 frames, even growth from
    // 0.5 would have reached only about 0.93 after 13 frames, so a value above 0.99 requires a
    // movement that slows down towards its end.
    frames(static_cast<int>(kPanelEntranceSeconds * 60) - 2);
    std::vector<float> late = scales();
    EXPECT_GT(*std::min_element(late.begin(), late.end()), 0.99f);
    EXPECT_LT(*std::min_element(late.begin(), late.end()), 1.0f);
    // Three more frames pass the end. The scale must then be exactly 1, not merely close to it.
    frames(3);
    std::vector<float> settled = scales();
    EXPECT_EQ(std::count(settled.begin(), settled.end(), 1.0f), static_cast<long>(settled.size()));
    // In place, its buttons are where the layout puts them.
    GamePlayScene* screen = play();
    // Level 1 was opened, so continue must store 2.
    tap(kFinishContinue);
    frames(1);
    EXPECT_NE(play(), screen);
    EXPECT_EQ(settings().getInt("Level_Select"), 2);
}

TEST_F(Overlays, LevelClearedOverlayTakesEveryTouchButItsButtons) {
    openPlay(0, 0, 1);
    // This is the first clear on fresh settings, so no rate popup lies over the overlay; that
    // comes with the third.
    clearLevel();
    ASSERT_NE(overlay<GameFinishLayer>(), nullptr);
    GamePlayScene* screen = play();
    // The board is already solved here, so the test compares with this count rather than with
    // zero.
    size_t segments = drawnSegments();
    int hints = settings().getInt("lkdfjgha");

    // Covers the play screen's own buttons, a board cell, the gap between two overlay buttons, the
    // middle of the panel and a corner of the window.
    for (engine::Vec2 point :
         {kPauseButton, kHintButton, kNextButton, kReplayButton, cellPoint(0),
          overlayPanelPoint(0.35f, 0.2f), overlayPanelPoint(0.5f, 0.5f), engine::Vec2{5, 5}}) {
        tap(point);
        using Phase = engine::EventDispatcher::TouchPhase;
        // After each tap a drag from cell 0 to cell 1 checks that movement is held back from the
        // board too, not just single presses.
        touch(Phase::Began, cellPoint(0));
        touch(Phase::Moved, cellPoint(1));
        touch(Phase::Ended, cellPoint(1));
    }
    EXPECT_EQ(play(), screen);
    EXPECT_EQ(drawnSegments(), segments);
    EXPECT_EQ(settings().getInt("lkdfjgha"), hints);
    EXPECT_EQ(overlay<PauseLayer>(), nullptr);
    EXPECT_FALSE(play()->isGamePaused());
}

TEST_F(Overlays, LevelClearedButtons) {
    struct Case {
        const char* name;
        engine::Vec2 button;
        int level;
        int expectedLevel;
        bool mainMenu;
    } cases[] = {
        {"home keeps the level", kFinishHome, 1, 1, true},
        {"replay keeps the level", kFinishReplay, 1, 1, false},
        {"continue opens the next", kFinishContinue, 1, 2, false},
    };
    settings().setBool("Rated", true);  // no rate popup over the buttons
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings carry over between the cases, but openPlay stores the selection again and runs
        // a new scene, so no case depends on where the last one ended.
        openPlay(0, 0, c.level);
        clearLevel();
        GamePlayScene* before = play();
        tap(c.button);
        // The new scene is looked up only after one more frame, which gives the switch time to
        // happen.
        frames(1);
        EXPECT_EQ(settings().getInt("Level_Select"), c.expectedLevel);
        if (c.mainMenu) {
            EXPECT_EQ(play(), nullptr);
            EXPECT_FALSE(nodesOf<MainMenuScene>(runner().getRunningScene()).empty());
        } else {
            ASSERT_NE(play(), nullptr);
            EXPECT_NE(play(), before);
            EXPECT_EQ(playText("Move:"), "Move:0");
            EXPECT_EQ(overlay<GameFinishLayer>(), nullptr);
        }
    }
}

// The grid number is the side length minus 5: grid 1 is 6x6, grid 5 is 10x10 and grid 9 is 14x14.
// Clearing the last level of grid 0 therefore opens "Grid 6x6 Lv.1" in the same mode, while grid 9
// has no successor and leads to level selection.
TEST_F(Overlays, ContinueAtTheLastLevelOfAPackGoesOnToTheNextGrid) {
    struct Case {
        int mode, grid;
        const char* opens;  // the title of the play screen, or "" for level selection
    } cases[] = {{0, 0, "Grid 6x6 Lv.1"}, {1, 4, "Grid 10x10 Lv.1"}, {0, 9, ""}, {1, 9, ""}};
    settings().setBool("Rated", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " grid " << c.grid);
        // Packs are numbered by mode and grid together, so mode 1 with grid 4 is pack 14. Levels
        // count from 0, which makes the last one the count minus 1.
        const int last = Common::getInstance()->getLevelCount(10 * c.mode + c.grid) - 1;
        // Stops here when the pack has no usable level count, before a negative level could be
        // opened.
        ASSERT_GT(last, 0);
        openPlay(c.mode, c.grid, last);
        clearLevel();
        // Looks and works like any continue button.
        for (auto* button : nodesOf<engine::ImageButton>(overlay<GameFinishLayer>())) {
            EXPECT_TRUE(button->isEnabled());
            EXPECT_EQ(button->getNormalNode()->getOpacity(), 255);
        }
        tap(kFinishContinue);
        frames(1);
        EXPECT_EQ(settings().getInt("Mode_Select"), c.mode);
        if (*c.opens != '\0') {
            ASSERT_NE(play(), nullptr);
            EXPECT_EQ(playText("Grid "), c.opens);
            EXPECT_EQ(settings().getInt("Grid_Select"), c.grid + 1);
            // The stored level counts from 0 while the title counts from 1, so 0 here goes with
            // "Lv.1" above.
            EXPECT_EQ(settings().getInt("Level_Select"), 0);
        } else {
            EXPECT_EQ(play(), nullptr);
            EXPECT_FALSE(nodesOf<LevelSelectScene>(runner().getRunningScene()).empty());
            EXPECT_EQ(settings().getInt("Grid_Select"), 9);
            EXPECT_EQ(texts("Grid 14x14"), std::vector<std::string>{"Grid 14x14"});
            // Opened at the level just cleared, at the end of the list.
            EXPECT_GT(overlay<LevelSelectScene>()->getTable()->getScrollOffset(), 0);
            bool lastShown = false;
            for (auto* box : nodesOf<LevelSelectBox>(runner().getRunningScene())) {
                // The box has to be both for the level just cleared and visible, since a box that
                // merely exists would not prove that the list opened there.
                lastShown |= box->getLevel() == last && box->isVisibleInTree();
            }
            EXPECT_TRUE(lastShown);
        }
    }
}

TEST_F(Overlays, PauseOverlayTakesEveryTouchButItsButtons) {
    openPlay();
    tap(kPauseButton);
    ASSERT_TRUE(play()->isGamePaused());
    int hints = settings().getInt("lkdfjgha");
    drag(firstPipe());
    // These buttons lie at a height of 0.1 H, below the panel, whose lower edge is at 0.25 H. The
    // overlay must therefore hold back touches outside its panel as well.
    for (engine::Vec2 point : {kHintButton, kNextButton, kPauseButton, kReplayButton}) {
        tap(point);
    }
    EXPECT_EQ(drawnSegments(), 0u);
    EXPECT_EQ(settings().getInt("lkdfjgha"), hints);
    EXPECT_EQ(settings().getInt("Level_Select"), 0);
    // A second press on the pause button must not stack another overlay on the first.
    EXPECT_EQ(nodesOf<PauseLayer>(play()).size(), 1u);
}

TEST_F(Overlays, PauseOverlayMarksTheStoredTheme) {
    const char* marks[] = {"Orchard/select.png", "Noel/select.png", "Halloween/select.png"};
    openPlay();
    tap(kPauseButton);
    auto markFile = [] {
        for (auto* sprite : nodesOf<engine::Sprite>(overlay<PauseLayer>())) {
            if (sprite->getFile().find("select.png") != std::string::npos) {
                return sprite;
            }
        }
        // The cast gives both return statements the same type, which a lambda without a declared
        // return type needs.
        return static_cast<engine::Sprite*>(nullptr);
    };
    ASSERT_NE(markFile(), nullptr);
    EXPECT_EQ(markFile()->getFile(), marks[0]);
    // The fresh settings start at theme 0, so the taps make two changes, repeat a choice that is
    // already marked and then go back to the start.
    for (int theme : {2, 1, 1, 0}) {
        SCOPED_TRACE(theme);
        // The three theme buttons sit at 0.25, 0.5 and 0.75 of the panel's width. For theme 2 that
        // is x = 76.8 + 0.75 * 614.4 = 537.6.
        tap(overlayPanelPoint(0.25f + 0.25f * theme, 0.5f));
        EXPECT_EQ(settings().getInt("kStyle"), theme);
        EXPECT_EQ(markFile()->getFile(), marks[theme]);
        // The mark has to move as well as change its picture: its own point (60, 60) must land on
        // the chosen button. The tolerance absorbs float rounding.
        EXPECT_NEAR(markFile()->convertToWorldSpace({60, 60}).x,
                    overlayPanelPoint(0.25f + 0.25f * theme, 0.5f).x, 0.01);
        EXPECT_TRUE(play()->isGamePaused());
    }
}

TEST_F(Overlays, PauseReplayAndHomeReplaceTheScreen) {
    settings().setInt("kStyle", 1);
    openPlay();
    // Two drawn cells leave something on the board, so the empty board and "Move:0" after replay
    // show a real reset.
    drag(firstPipe(2));
    tap(kPauseButton);
    tap(overlayPanelPoint(0.6f, 0.2f));  // replay
    frames(1);
    ASSERT_NE(play(), nullptr);
    EXPECT_FALSE(play()->isGamePaused());
    EXPECT_EQ(playText("Move:"), "Move:0");
    EXPECT_EQ(drawnSegments(), 0u);

    // This pauses the screen that replay has just created, so it also shows that the new screen
    // can be paused.
    tap(kPauseButton);
    tap(overlayPanelPoint(0.4f, 0.2f));  // home
    frames(1);
    EXPECT_EQ(play(), nullptr);
    EXPECT_FALSE(nodesOf<MainMenuScene>(runner().getRunningScene()).empty());
}

// The popup comes when the count after this clear is a multiple of 3 and "Rated" is not set. A
// stored 2 becomes 3 and asks, 3 becomes 4 and does not, and 8 becomes 9 but stays quiet because
// the player has already answered.
TEST_F(Overlays, RatePopupComesEveryThirdClearUntilAnswered) {
    struct Case {
        int cleared;  // "skejhiq3ng" before this clear
        bool rated;
        bool popup;
    } cases[] = {{0, false, false}, {1, false, false}, {2, false, true}, {3, false, false},
                 {5, false, true},  {2, true, false},  {8, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cleared << (c.rated ? " rated" : ""));
        settings().setInt("skejhiq3ng", c.cleared);
        settings().setBool("Rated", c.rated);
        openPlay(0, 0, 1);
        clearLevel();
        // The count goes up in every case, including those where "Rated" is already set.
        EXPECT_EQ(settings().getInt("skejhiq3ng"), c.cleared + 1);
        auto* popup = overlay<RatePopupLayer>();
        EXPECT_EQ(popup != nullptr, c.popup);
        if (popup != nullptr) {
            // As a child of the level-cleared overlay, the popup is not a separate layer of the
            // screen. Its order of 100 is checked along with its parent because it applies among
            // that parent's children.
            EXPECT_EQ(popup->getParent(), overlay<GameFinishLayer>());
            EXPECT_EQ(popup->getLocalZOrder(), 100);
        }
    }
}

TEST_F(Overlays, ThirdClearOfAFreshInstallAsksOnceAndBothAnswersStick) {
    for (engine::Vec2 answer : {kRateClose, kRateRate}) {
        // Both answers set "Rated", so the second one needs an empty install or its popup would
        // not come.
        TearDown();
        SetUp();
        std::vector<std::string> lines;
        // The sink holds a reference to the local list, so it has to be removed before this round
        // of the loop ends.
        engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
        for (int clear = 1; clear <= 3; ++clear) {
            openPlay(0, 0, clear);
            clearLevel();
            EXPECT_EQ(overlay<RatePopupLayer>() != nullptr, clear == 3) << clear;
        }
        tap(answer);
        frames(1);
        engine::setLogSink(nullptr);
        EXPECT_EQ(overlay<RatePopupLayer>(), nullptr);
        // Closing counts as an answer just as rating does, so either button stops later popups.
        EXPECT_TRUE(settings().getBool("Rated"));
        bool asked = false;
        for (const std::string& line : lines) {
            asked |= line.find("rate page") != std::string::npos;
        }
        // Only the rate button may write the "rate page" line, which is how the test tells the two
        // answers apart.
        EXPECT_EQ(asked, answer == kRateRate);
        // The overlay beneath works again.
        tap(kFinishContinue);
        frames(1);
        // The third clear was on level 3, so continue stores 4.
        EXPECT_EQ(settings().getInt("Level_Select"), 4);
        // Runs through the sixth clear, the next multiple of 3, where the popup would return if
        // the answer had not been kept.
        for (int clear = 4; clear <= 6; ++clear) {
            openPlay(0, 0, clear);
            clearLevel();
            EXPECT_EQ(overlay<RatePopupLayer>(), nullptr) << clear;
        }
    }
}

TEST_F(Overlays, RatePopupTakesEveryTouchButItsButtons) {
    // With two clears already counted, the next one brings up the popup.
    settings().setInt("skejhiq3ng", 2);
    openPlay(0, 0, 1);
    clearLevel();
    ASSERT_NE(overlay<RatePopupLayer>(), nullptr);
    GamePlayScene* screen = play();
    // The overlay's buttons lie at y = 478.1, below the popup panel's lower edge at 529.4. Their
    // taps check the area around the panel, and the other points check the panel itself and the
    // window near its edge.
    for (engine::Vec2 point :
         {kFinishHome, kFinishReplay, kFinishContinue, ratePanelPoint(0.5f, 0.5f),
          ratePanelPoint(0.1f, 0.85f), engine::Vec2{10, 1300}}) {
        tap(point);
    }
    frames(1);
    EXPECT_EQ(play(), screen);
    EXPECT_NE(overlay<RatePopupLayer>(), nullptr);
    EXPECT_FALSE(settings().getBool("Rated"));

    // Held down, a button shows its larger label; lifted elsewhere it does nothing.
    using Phase = engine::EventDispatcher::TouchPhase;
    touch(Phase::Began, kRateClose);
    std::vector<float> shown;
    for (auto* label : nodesOf<engine::Label>(overlay<RatePopupLayer>())) {
        if (label->getString() == "Close" && label->isVisibleInTree()) {
            shown.push_back(label->getFontSize());
        }
    }
    // A single entry shows that the normal label is hidden while the larger one is visible.
    EXPECT_EQ(shown, std::vector<float>{28});
    // The finger leaves the button before it is lifted, so the press must be dropped without
    // closing the popup or setting "Rated".
    touch(Phase::Moved, ratePanelPoint(0.5f, 0.6f));
    touch(Phase::Ended, ratePanelPoint(0.5f, 0.6f));
    EXPECT_NE(overlay<RatePopupLayer>(), nullptr);
    EXPECT_FALSE(settings().getBool("Rated"));
}

}  // namespace
}  // namespace playtest
