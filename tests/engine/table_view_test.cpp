// Table view: layout, recycling, press / release / tap, drag, fling and bounce.
#include "engine/table_view.h"

#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/events.h"
#include "scene_fixture.h"

using namespace engine;

namespace {

// Plays both the data source and the delegate of the table under test. The table asks it for the
// row count, slot sizes and cells, and the three delegate calls become lines such as "press 1" in
// `events`, which tests clear and compare. The slot height is what the table lays out by, while
// the cell height is the cell's own size, so the two can differ. A test that changes the count
// while a table exists has to call reloadData() afterwards.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    long count = 20;
    float slotHeight = 100;
    float cellHeight = 100;
    int created = 0;
    std::vector<std::string> events;

    long numberOfCellsInTableView(TableView*) override { return count; }
    Size tableCellSizeForIndex(TableView*, long) override { return {768, slotHeight}; }
    TableViewCell* tableCellAtIndex(TableView* table, long) override {
        // A parked cell is preferred and a new one made only when there is none, so `created`
        // measures how well the table recycles.
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = Counted<TableViewCell>::create();
            cell->setContentSize({768, cellHeight});
            ++created;
        }
        return cell;
    }
    void tableCellPressed(TableView*, TableViewCell* cell, Vec2) override { record("press", cell); }
    void tableCellReleased(TableView*, TableViewCell* cell, Vec2) override {
        record("release", cell);
    }
    void tableCellTapped(TableView*, TableViewCell* cell, Vec2) override { record("tap", cell); }

private:
    void record(const char* what, TableViewCell* cell) {
        events.push_back(std::string(what) + " " + std::to_string(cell->getIdx()));
    }
};

using Events = std::vector<std::string>;

}  // namespace

// A 768 x 600 table whose view spans y = 100 to 700 on screen.
class TableViewTest : public SceneFixture {
protected:
    void build(long count, float slotHeight = 100, float cellHeight = 100) {
        rows.count = count;
        rows.slotHeight = slotHeight;
        rows.cellHeight = cellHeight;
        table = TableView::create(&rows, {768, 600});
        table->setDelegate(&rows);
        table->setPosition(0, 100);
        scene->addChild(table);
        frames();
    }
    // World y of the lower-left corner of the row showing idx.
    float rowBottom(long idx) const {
        TableViewCell* cell = table->cellAtIndex(idx);
        // A row without a cell gives a value no expectation here can match, so the test fails
        // instead of following a null pointer.
        return cell ? cell->convertToWorldSpace({0, 0}).y : -1e9f;
    }
    void drag(Vec2 from, Vec2 to, int steps) {
        touch(Phase::Began, from);
        for (int i = 1; i <= steps; ++i) {
            // Evenly spaced, the last move landing on `to`: from y = 200 to 400 in 5 steps gives
            // 240, 280, 320, 360, 400. The cast keeps i / steps from being an integer division.
            touch(Phase::Moved, from + (to - from) * (static_cast<float>(i) / steps));
        }
        touch(Phase::Ended, to);
    }

    Rows rows;
    TableView* table = nullptr;
};

TEST_F(TableViewTest, RowsFillTheViewFromTheTopDown) {
    build(3);
    EXPECT_FLOAT_EQ(rowBottom(0), 600);
    EXPECT_FLOAT_EQ(rowBottom(1), 500);
    EXPECT_FLOAT_EQ(rowBottom(2), 400);
    EXPECT_FLOAT_EQ(table->getMaxScrollOffset(), 0);
}

TEST_F(TableViewTest, RowTallerThanItsSlotSitsOnTheSlotsLowerLeftCorner) {
    build(5, 150, 180);
    // Slots end at 700 - 150 = 550 and 550 - 150 = 400; the extra 30 of each cell reach up over
    // the slot's top edge.
    EXPECT_FLOAT_EQ(rowBottom(0), 550);
    EXPECT_FLOAT_EQ(rowBottom(1), 400);
}

TEST_F(TableViewTest, OnlyRowsInViewExistAndTheyAreReusedWhileScrolling) {
    build(100);
    EXPECT_LE(table->visibleCells().size(), 8u);
    for (float offset = 0; offset <= table->getMaxScrollOffset(); offset += 37) {
        table->setScrollOffset(offset);
        frames();
        ASSERT_LE(table->visibleCells().size(), 8u);
        for (TableViewCell* cell : table->visibleCells()) {
            long idx = cell->getIdx();
            // At offset 37 row 2 must be at 700 + 37 - 300 = 437.
            ASSERT_FLOAT_EQ(rowBottom(idx), 700 + offset - (idx + 1) * 100) << idx;
        }
    }
    EXPECT_LE(rows.created, 9);
    table->setScrollOffset(1e6f);
    EXPECT_FLOAT_EQ(table->getScrollOffset(), 9400);
    EXPECT_NE(table->cellAtIndex(99), nullptr);
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
}

TEST_F(TableViewTest, DelegateHearsPressReleaseAndTap) {
    struct Case {
        const char* name;
        std::vector<std::pair<Phase, Vec2>> touches;
        Events expected;
    };
    // At offset 0 the row under y = 550 is row 1, from 500 to 600, and y = 695 is in row 0. Every
    // press is matched by a release, and a tap follows only if the finger neither scrolled, nor
    // was cancelled, nor lifted outside the view, whose top is at 700.
    const Case cases[] = {
        {"tap",
         {{Phase::Began, {300, 550}}, {Phase::Ended, {305, 545}}},
         {"press 1", "release 1", "tap 1"}},
        {"scroll",
         {{Phase::Began, {300, 550}}, {Phase::Moved, {300, 580}}, {Phase::Ended, {300, 580}}},
         {"press 1", "release 1"}},
        {"small wobble is no scroll",
         {{Phase::Began, {300, 550}}, {Phase::Moved, {306, 556}}, {Phase::Ended, {300, 550}}},
         {"press 1", "release 1", "tap 1"}},
        {"cancel",
         {{Phase::Began, {300, 550}}, {Phase::Cancelled, {300, 550}}},
         {"press 1", "release 1"}},
        {"lift just outside the table",
         {{Phase::Began, {300, 695}}, {Phase::Ended, {300, 703}}},
         {"press 0", "release 0"}},
        {"begins outside the table", {{Phase::Began, {300, 50}}, {Phase::Ended, {300, 150}}}, {}},
    };
    build(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scroll case moves the list, which would put the rows elsewhere under the finger for
        // the cases after it.
        table->setScrollOffset(0);
        rows.events.clear();
        for (const auto& [phase, point] : c.touches) {
            touch(phase, point);
        }
        EXPECT_EQ(rows.events, c.expected);
        frames(120);  // any fling dies out
    }
}

TEST_F(TableViewTest, TableClaimsTouchesInsideItsViewOnly) {
    int heardBelow = 0;
    auto* listener = MultiTouchListener::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++heardBelow; };
    runner().getEventDispatcher().addListener(listener, scene);
    build(3);  // rows cover y = 400 to 700; the rest of the view is empty
    // Inside the view but below the last row: the table takes the touch although there is no row
    // to press.
    tap({300, 200});
    EXPECT_EQ(heardBelow, 0);
    EXPECT_TRUE(rows.events.empty());
    tap({300, 50});
    EXPECT_EQ(heardBelow, 1);
}

TEST_F(TableViewTest, DragScrollsByTheFingersTravel) {
    build(100);
    touch(Phase::Began, {384, 300});
    for (float y = 320; y <= 600; y += 20) {
        touch(Phase::Moved, {384, y});
    }
    // From 300 to 600 in moves of 20: the whole travel counts, including whatever was needed
    // before the touch became a drag.
    EXPECT_FLOAT_EQ(table->getScrollOffset(), 300);
    EXPECT_TRUE(table->isDragging());
    EXPECT_FLOAT_EQ(rowBottom(3), 700 + 300 - 400);
    touch(Phase::Cancelled, {384, 600});
}

TEST_F(TableViewTest, FlingCarriesOnAfterTheLiftAndComesToRest) {
    build(100);
    drag({384, 200}, {384, 400}, 5);
    float atLift = table->getScrollOffset();
    frames(10);
    EXPECT_GT(table->getScrollOffset(), atLift + 100);
    frames(600);
    EXPECT_FALSE(table->isScrolling());
    EXPECT_LE(table->getScrollOffset(), table->getMaxScrollOffset());
}

TEST_F(TableViewTest, TapThatStopsAFlingOpensNothing) {
    build(100);
    drag({384, 200}, {384, 400}, 5);
    frames(3);
    ASSERT_TRUE(table->isScrolling());
    rows.events.clear();
    touch(Phase::Began, {384, 500});
    touch(Phase::Ended, {384, 500});
    // Stopping the list uses the touch up, so not even a press is reported.
    EXPECT_EQ(rows.events, Events{});
    EXPECT_FALSE(table->isScrolling());
    touch(Phase::Began, {384, 500});  // the list at rest: a tap again
    touch(Phase::Ended, {384, 500});
    ASSERT_EQ(rows.events.size(), 3u);
    EXPECT_EQ(rows.events[2].substr(0, 3), "tap");
}

TEST_F(TableViewTest, BouncesBackFromBothEnds) {
    build(20);
    // Pulls the list down past its start, so the offset has to turn negative before it springs
    // back to 0.
    drag({384, 600}, {384, 300}, 6);
    EXPECT_FALSE(rows.events.empty());
    frames(5);
    EXPECT_LT(table->getScrollOffset(), 0);
    frames(120);
    EXPECT_FLOAT_EQ(table->getScrollOffset(), 0);
    EXPECT_FALSE(table->isScrolling());

    table->setScrollOffset(table->getMaxScrollOffset());
    drag({384, 300}, {384, 600}, 6);
    EXPECT_GT(table->getScrollOffset(), table->getMaxScrollOffset());
    frames(120);
    EXPECT_FLOAT_EQ(table->getScrollOffset(), table->getMaxScrollOffset());
}

TEST_F(TableViewTest, WheelUnderThePointerScrollsByNotchesWithinTheEnds) {
    build(20);  // 2000 tall in a 600 view
    // Returns the offset after the notch has been handled in a frame. Negative notches raise the
    // offset, positive ones lower it.
    auto wheel = [this](Vec2 at, float notches) {
        runner().queueWheel(at, notches);
        frames();
        return table->getScrollOffset();
    };
    const float step = TableView::kWheelStep;
    EXPECT_FLOAT_EQ(wheel({384, 400}, -2), 2 * step);       // towards the end
    EXPECT_FLOAT_EQ(wheel({384, 400}, 0.5f), 1.5f * step);  // a touchpad's part notch
    EXPECT_FLOAT_EQ(wheel({384, 50}, -1), 1.5f * step);     // below the table: not its turn
    EXPECT_FLOAT_EQ(rowBottom(2), 700 + 1.5f * step - 300);
    // Far too many notches stop exactly at the end: unlike a drag, the wheel causes no overshoot
    // and no bounce.
    EXPECT_FLOAT_EQ(wheel({384, 400}, -100), table->getMaxScrollOffset());
    EXPECT_FLOAT_EQ(wheel({384, 400}, 100), 0);
    EXPECT_FALSE(table->isScrolling());
    // A turn stops a fling where it is; no row was pressed by any of it.
    drag({384, 200}, {384, 400}, 5);
    rows.events.clear();
    frames(3);
    ASSERT_TRUE(table->isScrolling());
    const float flung = table->getScrollOffset();
    // Exactly one step back from where the fling stood, so the frame that handles the notch must
    // not move the fling on as well.
    EXPECT_FLOAT_EQ(wheel({384, 400}, 1), flung - step);
    frames(10);
    EXPECT_FLOAT_EQ(table->getScrollOffset(), flung - step);
    EXPECT_EQ(rows.events, Events{});
    // Hidden, the table hears no wheel.
    table->setVisible(false);
    EXPECT_FLOAT_EQ(wheel({384, 400}, 1), flung - step);
}

TEST_F(TableViewTest, ReloadWithFewerRowsKeepsTheOffsetInRange) {
    build(100);
    table->setScrollOffset(5000);
    rows.count = 3;
    table->reloadData();
    // Three rows fit into the view, so the largest offset is now 0 and the old 5000 must not
    // remain.
    EXPECT_FLOAT_EQ(table->getScrollOffset(), 0);
    EXPECT_EQ(table->visibleCells().size(), 3u);
    EXPECT_FLOAT_EQ(rowBottom(2), 400);
}

TEST_F(TableViewTest, RowParkedWhileAnActionRunsOnItIsFreedWithTheScreen) {
    // The count is shared by all tests of the process, so it starts from zero here.
    Counted<TableViewCell>::alive() = 0;
    build(10);
    // As a level row does after a release: its pressed look goes back a little later.
    table->cellAtIndex(0)->runAction(Sequence::create({Delay::create(0.1f), Call::create([] {})}));
    // With no rows left the cell of row 0 is parked while its action is still unfinished, and
    // nothing takes it out again before the screen goes.
    rows.count = 0;
    table->reloadData();  // every row parked, none shown again
    frames();
    runner().replaceScene(Scene::create());
    frames();
    EXPECT_EQ(Counted<TableViewCell>::alive(), 0);
}

TEST_F(TableViewTest, TapOnAListThatLooksStillIsATap) {
    build(100);
    drag({384, 200}, {384, 400}, 5);
    // Let the fling die down until the list creeps by less than 100 units a second.
    float before = table->getScrollOffset();
    for (int i = 0; i < 600 && table->isScrolling(); ++i) {
        frames();
        // frames() stands for a sixtieth of a second here, so 1.5 units per frame are 90 units per
        // second.
        const float speed = (table->getScrollOffset() - before) * 60;
        before = table->getScrollOffset();
        if (speed < 90) {
            break;
        }
    }
    // Makes sure the loop ended on the slow creep and not because the list had come to rest.
    ASSERT_TRUE(table->isScrolling());
    rows.events.clear();
    touch(Phase::Began, {384, 500});
    // The touch stops the list as in TapThatStopsAFlingOpensNothing, but at this speed it still
    // counts as a tap.
    EXPECT_FALSE(table->isScrolling());
    touch(Phase::Ended, {384, 500});
    ASSERT_EQ(rows.events.size(), 3u);
    EXPECT_EQ(rows.events[0].substr(0, 5), "press");
    EXPECT_EQ(rows.events[2].substr(0, 3), "tap");
}
