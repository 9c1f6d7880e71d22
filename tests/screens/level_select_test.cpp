// Level selection: rows of five boxes, stars, the delayed release, taps between boxes.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "level/game_option.h"
#include "play/game_play_scene.h"
#include "screens/level_select_box.h"
#include "screens/level_select_cell.h"
#include "screens/level_select_scene.h"
#include "screens/stage_select_scene.h"
#include "selection_fixture.h"

namespace selectiontest {
namespace {

// Rows of 150 units from the top of a table 185 units shorter than the window; a row's boxes
// are centred 90 units above its slot's bottom.
constexpr float kColumns[5] = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
engine::Vec2 boxPoint(int row, int column) {
    return {kColumns[column] * kW, kH - 185 - 150 * (row + 1) + 90};
}

// Visible boxes of the running scene by level.
LevelSelectBox* boxOf(int level) {
    for (LevelSelectBox* box : nodesOf<LevelSelectBox>()) {
        if (box->getLevel() == level && box->isVisibleInTree()) {
            return box;
        }
    }
    return nullptr;
}

class LevelSelectTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        if (GameOption::getInstance() == nullptr) {
            new GameOption();  // process-wide, as at launch
        }
    }
    void openLevels(int mode, int grid, int count) {
        settings().setInt("Mode_Select", mode);
        settings().setInt("Grid_Select", grid);
        Common::getInstance()->setLevelCount(mode == 1 ? 10 + grid : grid, count);
        open(LevelSelectScene::createScene());
    }
    static engine::TableView* table() { return screen<LevelSelectScene>()->getTable(); }
};

TEST_F(LevelSelectTest, OnlyFullRowsOfFiveGetBoxes) {
    struct Case {
        int count, rows;
    };
    for (Case c : {Case{13, 2}, Case{5, 1}, Case{4, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.count);
        openLevels(1, 2, c.count);
        EXPECT_EQ(table()->getDataSource()->numberOfCellsInTableView(table()), c.rows);
        for (int level = 0; level < c.count; ++level) {
            EXPECT_EQ(labelsReading(std::to_string(level + 1)).size(), level < 5 * c.rows ? 1u : 0u)
                << level;
        }
        EXPECT_EQ(labelsReading("Grid 7x7").size(), 1u);
        ASSERT_EQ(labelsReading("Bridge").size(), 1u);
    }
}

TEST_F(LevelSelectTest, TappingABoxStoresItsLevelAndOpensPlay) {
    openLevels(0, 0, 150);
    int sounds = audio().effectsPlayed();
    tap(boxPoint(1, 1));
    EXPECT_EQ(settings().getInt("Level_Select", -1), 6);
    EXPECT_NE(screen<GamePlayScene>(), nullptr);
    EXPECT_EQ(audio().effectsPlayed(), sounds + 1);
    EXPECT_EQ(audio().lastEffect(), "sound/Button.mp3");
}

TEST_F(LevelSelectTest, PressBetweenBoxesSelectsNothing) {
    openLevels(0, 0, 150);
    LevelSelectBox* first = boxOf(0);
    ASSERT_NE(first, nullptr);
    // Premise: the boxes leave a gap at 0.2 W.
    ASSERT_LT(first->getContentSize().width, 0.2f * kW);
    ASSERT_GT(first->getContentSize().width, 0);
    int sounds = audio().effectsPlayed();
    engine::Vec2 gap{0.2f * kW, boxPoint(0, 0).y};
    touch(Phase::Began, gap);
    for (LevelSelectBox* box : nodesOf<LevelSelectBox>()) {
        EXPECT_EQ(box->getBoxImage()->getScale(), 1.0f);
    }
    touch(Phase::Ended, gap);
    frames(10);
    EXPECT_NE(screen<LevelSelectScene>(), nullptr);
    EXPECT_FALSE(settings().has("Level_Select"));
    EXPECT_EQ(audio().effectsPlayed(), sounds);
}

TEST_F(LevelSelectTest, PressTurnedIntoScrollShrinksTheBoxOnlyUntilTheScroll) {
    openLevels(0, 0, 150);
    touch(Phase::Began, boxPoint(0, 2));
    LevelSelectBox* pressed = boxOf(2);
    ASSERT_NE(pressed, nullptr);
    EXPECT_FLOAT_EQ(pressed->getBoxImage()->getScale(), LevelSelectBox::kPressedScale);

    touch(Phase::Moved, boxPoint(0, 2) + engine::Vec2(0, 40));  // the scroll starts
    EXPECT_FLOAT_EQ(pressed->getBoxImage()->getScale(), LevelSelectBox::kPressedScale);
    for (int i = 0; i < 8; ++i) {  // 0.13 s more of dragging
        touch(Phase::Moved, boxPoint(0, 2) + engine::Vec2(0, 40 + 30 * (i + 1)));
    }
    EXPECT_FLOAT_EQ(pressed->getBoxImage()->getScale(), 1.0f);
    touch(Phase::Ended, boxPoint(0, 2) + engine::Vec2(0, 280));
    frames(120);
    EXPECT_NE(screen<LevelSelectScene>(), nullptr);
    EXPECT_FALSE(settings().has("Level_Select"));
    EXPECT_GT(table()->getScrollOffset(), 200);
}

TEST_F(LevelSelectTest, ScrolledRowsAreRefilledWithTheirOwnLevels) {
    openLevels(1, 4, 150);
    // A slow drag up by four rows, held still before the finger lifts: no fling.
    drag(boxPoint(6, 0), 600, 20);
    frames(30);
    touch(Phase::Ended, boxPoint(6, 0) + engine::Vec2(0, 600));
    frames(30);
    EXPECT_NEAR(table()->getScrollOffset(), 600, 1);
    // Only the rows in view (and one below) exist.
    EXPECT_LE(nodesOf<LevelSelectCell>().size(), 10u);

    LevelSelectBox* box = boxOf(33);  // row 6, fourth column
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getNumberLabel()->getString(), "34");
    engine::Vec2 where = box->getParent()->convertToWorldSpace(box->getPosition());
    EXPECT_NEAR(where.x, boxPoint(0, 3).x, 0.5f);
    EXPECT_NEAR(where.y, boxPoint(6, 3).y + 600, 1);
    tap(where);
    EXPECT_EQ(settings().getInt("Level_Select", -1), 33);
    EXPECT_NE(screen<GamePlayScene>(), nullptr);
}

TEST_F(LevelSelectTest, FlingsCarryTheListToItsEndAndItBouncesBack) {
    openLevels(0, 3, 150);
    const float maxOffset = table()->getMaxScrollOffset();
    ASSERT_FLOAT_EQ(maxOffset, 30 * 150 - (kH - 185));

    // Pulled down at the top: the list gives less than the finger's travel, then springs back.
    drag(boxPoint(0, 1), -200);
    EXPECT_LT(table()->getScrollOffset(), 0);
    EXPECT_GT(table()->getScrollOffset(), -200);
    touch(Phase::Ended, boxPoint(0, 1) + engine::Vec2(0, -200));
    frames(60);
    EXPECT_FLOAT_EQ(table()->getScrollOffset(), 0);

    // Quick strokes up: the list runs on after each lift, past the end, and settles there.
    float travelled = 0;
    for (int stroke = 0; stroke < 6; ++stroke) {
        drag(boxPoint(5, 2), 300, 5);
        touch(Phase::Ended, boxPoint(5, 2) + engine::Vec2(0, 300));
        float atLift = table()->getScrollOffset();
        frames(5);
        EXPECT_GT(table()->getScrollOffset(), std::min(atLift + 50, maxOffset)) << stroke;
        travelled = std::max(travelled, table()->getScrollOffset());
    }
    EXPECT_GT(travelled, maxOffset);
    frames(120);
    EXPECT_FLOAT_EQ(table()->getScrollOffset(), maxOffset);
    EXPECT_FALSE(table()->isScrolling());
    EXPECT_NE(screen<LevelSelectScene>(), nullptr);
    EXPECT_FALSE(settings().has("Level_Select"));

    // The bottom row holds the last five levels; the last one opens.
    LevelSelectBox* last = boxOf(149);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getNumberLabel()->getString(), "150");
    EXPECT_EQ(boxOf(150), nullptr);
    engine::Vec2 where = last->getParent()->convertToWorldSpace(last->getPosition());
    EXPECT_NEAR(where.y, 90, 1);
    tap(where);
    EXPECT_EQ(settings().getInt("Level_Select", -1), 149);
    EXPECT_NE(screen<GamePlayScene>(), nullptr);
}

// A turn of the mouse wheel, the pointer over the middle of the list unless said otherwise.
void wheel(float notches, engine::Vec2 at = {0.5f * kW, 0.5f * kH}) {
    engine::SceneRunner::instance().queueWheel(at, notches);
    engine::SceneRunner::instance().runFrame(kDt);
}

// Where a visible box's centre shows, in design units; nothing when its row is not in view.
std::optional<engine::Vec2> shownAt(int level) {
    LevelSelectBox* box = boxOf(level);
    if (box == nullptr) {
        return std::nullopt;
    }
    return box->getParent()->convertToWorldSpace(box->getPosition());
}

TEST_F(LevelSelectTest, MouseWheelScrollsTheListUnderThePointer) {
    openLevels(1, 6, 150);
    wheel(-3);  // three notches towards the user: the list moves up
    EXPECT_FLOAT_EQ(table()->getScrollOffset(), 3 * engine::TableView::kWheelStep);
    wheel(1);
    EXPECT_FLOAT_EQ(table()->getScrollOffset(), 2 * engine::TableView::kWheelStep);
    // Over the title, above the list, the wheel moves nothing.
    wheel(-3, {0.5f * kW, kH - 60});
    EXPECT_FLOAT_EQ(table()->getScrollOffset(), 2 * engine::TableView::kWheelStep);
    // What came into view opens by a tap, as after any scroll.
    std::optional<engine::Vec2> at = shownAt(42);
    ASSERT_TRUE(at.has_value());
    tap(*at);
    EXPECT_EQ(settings().getInt("Level_Select", -1), 42);
    EXPECT_NE(screen<GamePlayScene>(), nullptr);
}

TEST_F(LevelSelectTest, OpensWhereThePlayerLastWasInThatGrid) {
    // Level 121 of a long list, opened by touch after scrolling to it.
    openLevels(0, 0, 150);
    wheel(-23 * 150 / engine::TableView::kWheelStep);
    ASSERT_TRUE(shownAt(120).has_value());
    tap(*shownAt(120));
    ASSERT_NE(screen<GamePlayScene>(), nullptr);
    // Another grid of another mode played meanwhile keeps its own place.
    openLevels(1, 2, 150);
    tap(boxPoint(0, 3));
    ASSERT_EQ(settings().getInt("Level_Select"), 3);

    struct Case {
        int mode, grid, level;
    } cases[] = {{0, 0, 120}, {1, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        openLevels(c.mode, c.grid, 150);
        std::optional<engine::Vec2> at = shownAt(c.level);
        ASSERT_TRUE(at.has_value());
        // Its row stands in the middle of the list where the list allows, else in view.
        const float middle = 0.5f * (kH - 185);
        EXPECT_NEAR(at->y, c.level < 20 ? boxPoint(c.level / 5, 0).y : middle + 15, 1);
        tap(*at);
        EXPECT_EQ(settings().getInt("Level_Select"), c.level);
    }
    // A grid never played opens at the top.
    openLevels(0, 4, 150);
    EXPECT_EQ(table()->getScrollOffset(), 0);
    // The last rows of a list are as far as it goes.
    openLevels(0, 0, 150);
    wheel(-100);
    tap(*shownAt(148));
    openLevels(0, 0, 150);
    EXPECT_FLOAT_EQ(table()->getScrollOffset(), table()->getMaxScrollOffset());
}

TEST_F(LevelSelectTest, MarksTheFirstUnsolvedLevelAndOpensThereOnAFirstVisit) {
    for (int level = 0; level < 100; ++level) {
        if (level != 0 && level != 57) {
            clear(0, 2, level);
        }
    }
    clear(0, 2, 0);
    // No level of this grid opened yet (progress from before that was remembered): the list
    // opens at the level to play next.
    openLevels(0, 2, 150);
    auto marked = [] {
        std::vector<int> levels;
        for (LevelSelectBox* box : nodesOf<LevelSelectBox>()) {
            if (box->isVisibleInTree() && box->hasNextMark()) {
                levels.push_back(box->getLevel());
            }
        }
        return levels;
    };
    ASSERT_TRUE(shownAt(57).has_value());
    EXPECT_EQ(marked(), std::vector<int>{57});
    // Rows scrolled out and back keep the mark on its own level only.
    wheel(100);
    EXPECT_EQ(marked(), std::vector<int>{});
    wheel(-11 * 150 / engine::TableView::kWheelStep);
    EXPECT_EQ(marked(), std::vector<int>{57});
    // Every level solved: nothing to mark; a level beyond the full rows gets no box to mark.
    clear(0, 2, 57);
    for (int level = 100; level < 150; ++level) {
        clear(0, 2, level);
    }
    openLevels(0, 2, 150);
    wheel(-11 * 150 / engine::TableView::kWheelStep);
    EXPECT_EQ(marked(), std::vector<int>{});
    openLevels(0, 2, 153);
    wheel(-100);
    EXPECT_EQ(marked(), std::vector<int>{});
    // A fresh grid marks its first level.
    openLevels(1, 7, 150);
    EXPECT_EQ(marked(), std::vector<int>{0});
}

TEST_F(LevelSelectTest, ATapWhileTheListOnlyCreepsOpensTheLevel) {
    openLevels(0, 3, 150);
    drag(boxPoint(5, 2), 300, 5);
    touch(Phase::Ended, boxPoint(5, 2) + engine::Vec2(0, 300));
    // A second and a half later the fling still runs, too slowly for the eye to follow.
    frames(90);
    float before = table()->getScrollOffset();
    frames(1);
    ASSERT_GT(table()->getScrollOffset(), before);
    ASSERT_LT((table()->getScrollOffset() - before) * 60, 100);
    // The box showing in the middle of the screen.
    LevelSelectBox* aimed = nullptr;
    engine::Vec2 point;
    for (LevelSelectBox* box : nodesOf<LevelSelectBox>()) {
        engine::Vec2 where = box->getParent()->convertToWorldSpace(box->getPosition());
        if (box->isVisibleInTree() && std::fabs(where.y - 0.5f * kH) < 75) {
            aimed = box;
            point = where;
        }
    }
    ASSERT_NE(aimed, nullptr);
    const int level = aimed->getLevel();
    touch(Phase::Began, point);
    EXPECT_FLOAT_EQ(aimed->getBoxImage()->getScale(), LevelSelectBox::kPressedScale);
    touch(Phase::Ended, point);
    EXPECT_EQ(settings().getInt("Level_Select", -1), level);
    EXPECT_NE(screen<GamePlayScene>(), nullptr);
}

class LevelSelectDrawnTest : public LevelSelectTest {
protected:
    bool drawn() const override { return true; }
    void SetUp() override {
        LevelSelectTest::SetUp();
        if (!runner().isRenderingEnabled()) {
            GTEST_SKIP() << "no offscreen GL view";
        }
    }
    static engine::Picture frame(const char* name) {
        std::string path = engine::headlessDataDir() + name;
        EXPECT_TRUE(runner().screenshot(path));
        return engine::readPicture(path);
    }
    // Pixels that differ between two frames in a band of design heights (y up).
    static size_t changedBetween(const engine::Picture& a, const engine::Picture& b, int yLow,
                                 int yHigh) {
        size_t changed = 0;
        for (int y = yLow; y <= yHigh; ++y) {
            for (int x = 0; x < a.width; ++x) {
                std::vector<uint8_t> pa = a.at(x, a.height - 1 - y);
                std::vector<uint8_t> pb = b.at(x, b.height - 1 - y);
                for (size_t c = 0; c < 3; ++c) {
                    if (std::abs(int(pa[c]) - int(pb[c])) > 8) {
                        ++changed;
                        break;
                    }
                }
            }
        }
        return changed;
    }
};

TEST_F(LevelSelectDrawnTest, ScrolledBoxesStayBelowTheTitle) {
    openLevels(0, 0, 150);
    engine::Picture atTop = frame("top.png");
    ASSERT_EQ(atTop.width, int(kW));
    // Half a row up, held still: the top row now reaches 75 units past the table's top edge.
    drag(boxPoint(3, 0), 75, 5);
    frames(10);
    touch(Phase::Ended, boxPoint(3, 0) + engine::Vec2(0, 75));
    frames(10);
    ASSERT_NEAR(table()->getScrollOffset(), 75, 1);
    engine::Picture scrolled = frame("scrolled.png");

    const int tableTop = int(kH) - 185;
    EXPECT_GT(changedBetween(atTop, scrolled, tableTop - 80, tableTop - 5), 1000u);
    EXPECT_EQ(changedBetween(atTop, scrolled, tableTop + 2, tableTop + 80), 0u);
}

TEST_F(LevelSelectTest, StarsShowClearedLevelsAfterReentering) {
    clear(1, 0, 7);
    openLevels(1, 0, 10);
    clear(1, 0, 3);  // cleared while this screen is up
    EXPECT_FALSE(boxOf(3)->getStar()->isVisible());
    EXPECT_TRUE(boxOf(7)->getStar()->isVisible());

    key();  // back to stage selection, then in again
    ASSERT_NE(screen<StageSelectScene>(), nullptr);
    tap({0.5f * kW, kH - 150 - 50});
    ASSERT_NE(screen<LevelSelectScene>(), nullptr);
    for (int level = 0; level < 10; ++level) {
        EXPECT_EQ(boxOf(level)->getStar()->isVisible(), level == 3 || level == 7) << level;
    }
    // A cleared level opens like any other.
    tap(boxPoint(0, 3));
    EXPECT_EQ(settings().getInt("Level_Select", -1), 3);
    EXPECT_NE(screen<GamePlayScene>(), nullptr);
}

TEST_F(LevelSelectTest, BoxesIgnoringSelectionKeepTheirSize) {
    LevelSelectBox* box = LevelSelectBox::create(0);
    box->setLevelType(-1);
    box->select(true);
    EXPECT_EQ(box->getBoxImage()->getScale(), 1.0f);
    box->setLevelType(0);
    box->select(true);
    EXPECT_EQ(box->getBoxImage()->getScale(), LevelSelectBox::kPressedScale);
}

TEST_F(LevelSelectTest, DamagedSelectionGivesAnEmptyList) {
    for (int grid : {42, -3, 15}) {
        SCOPED_TRACE(grid);
        Common::getInstance()->setLevelCount(15, 50);  // mode 1's grid 5, never mode 0's
        settings().setInt("Mode_Select", 0);
        settings().setInt("Grid_Select", grid);
        open(LevelSelectScene::createScene());
        EXPECT_TRUE(nodesOf<LevelSelectBox>().empty());
        tap(backButton(true));
        EXPECT_NE(screen<StageSelectScene>(), nullptr);
    }
}

}  // namespace
}  // namespace selectiontest
