// The daily hint refill, the hint button and its badge.
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/label.h"
#include "play_fixture.h"

namespace playtest {
namespace {

using Hints = PlayTest;

// The badge texts of the hint button's normal and pressed pictures.
std::vector<std::string> badges() {
    // Neither visibility nor picture is checked here, so the hidden pressed picture's label counts
    // too. That is why the tests expect each badge text twice.
    std::vector<std::string> found;
    for (engine::Label* label : nodesOf<engine::Label>(PlayTest::play())) {
        if (label->getString().rfind("x", 0) == 0) {
            found.push_back(label->getString());
        }
    }
    return found;
}

// A stored date that differs from today in any piece, even a later one, sets the stock to exactly
// 3. The same date keeps the stock but holds it within 0 to 3, so 9 becomes 3 and -2 becomes 0.
TEST_F(Hints, RefillHappensOncePerCalendarDay) {
    struct Case {
        const char* name;
        const char* storedDate;  // nullptr: never refilled
        int storedStock;
        int year, month, day;  // today
        int expectedStock;
        const char* expectedDate;
    } cases[] = {
        {"first ever", nullptr, 0, 2016, 3, 5, 3, "2016:3:5"},
        {"same day keeps a used stock", "2016:3:5", 1, 2016, 3, 5, 1, "2016:3:5"},
        {"new day gives 3, not 4", "2016:3:5", 1, 2016, 3, 6, 3, "2016:3:6"},
        {"new day from 0", "2016:3:5", 0, 2016, 3, 6, 3, "2016:3:6"},
        {"clock set back a day", "2016:3:5", 0, 2016, 3, 4, 3, "2016:3:4"},
        {"same day of another month", "2016:2:5", 0, 2016, 3, 5, 3, "2016:3:5"},
        {"same day of another year", "2015:3:5", 2, 2016, 3, 5, 3, "2016:3:5"},
        {"a date that is not three numbers", "2016:3", 0, 2016, 3, 5, 3, "2016:3:5"},
        {"a date with junk in it", "2016:x:5", 1, 2016, 3, 5, 3, "2016:3:5"},
        {"a date with a fourth piece", "2016:3:5:1", 1, 2016, 3, 5, 3, "2016:3:5"},
        {"double digits", "2016:12:31", 2, 2016, 12, 31, 2, "2016:12:31"},
        {"a stock no refill leaves, too high", "2016:3:5", 9, 2016, 3, 5, 3, "2016:3:5"},
        {"a stock below zero", "2016:3:5", -2, 2016, 3, 5, 0, "2016:3:5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own empty settings. SetUp also puts the clock back to 5 March 2016,
        // so the case's day has to be set after it.
        TearDown();
        SetUp();
        // With no stored date neither key is written, so the first case also covers a missing
        // stock.
        if (c.storedDate != nullptr) {
            settings().setString("lkjolsw", c.storedDate);
            settings().setInt("lkdfjgha", c.storedStock);
        }
        gNow = localDay(c.year, c.month, c.day);
        openPlay();
        // Reading the settings rather than the screen shows that a corrected stock is written
        // back, not just displayed.
        EXPECT_EQ(settings().getInt("lkdfjgha"), c.expectedStock);
        EXPECT_EQ(settings().getString("lkjolsw"), c.expectedDate);
        std::string badge = "x" + std::to_string(c.expectedStock);
        EXPECT_EQ(badges(), (std::vector<std::string>{badge, badge}));
    }
}

TEST_F(Hints, SpendingShowsTheSolutionOncePerBoardUntilTheStockIsEmpty) {
    openPlay();
    ASSERT_EQ(settings().getInt("lkdfjgha"), 3);
    EXPECT_FALSE(board()->isHintShown());

    tap(kHintButton);
    EXPECT_TRUE(board()->isHintShown());
    EXPECT_EQ(settings().getInt("lkdfjgha"), 2);
    // The solution already shows: further presses on this board spend nothing.
    int effects = engine::Audio::instance().effectsPlayed();
    tap(kHintButton);
    tap(kHintButton);
    EXPECT_EQ(settings().getInt("lkdfjgha"), 2);
    EXPECT_EQ(badges(), (std::vector<std::string>{"x2", "x2"}));
    // The count was taken after the first hint, so equality means that neither extra press played
    // an effect.
    EXPECT_EQ(engine::Audio::instance().effectsPlayed(), effects);

    // A new board hides the solution again and gives nothing back: one hint for each.
    for (const char* badge : {"x1", "x0"}) {
        // Each round spends one hint on a new board, taking the stock from 2 to 1 and then to 0.
        tap(kReplayButton);
        EXPECT_FALSE(board()->isHintShown());
        tap(kHintButton);
        EXPECT_TRUE(board()->isHintShown());
        EXPECT_EQ(badges(), (std::vector<std::string>{badge, badge}));
    }

    // With none left a press shows nothing and changes nothing.
    tap(kReplayButton);
    tap(kHintButton);
    EXPECT_FALSE(board()->isHintShown());
    EXPECT_EQ(settings().getInt("lkdfjgha"), 0);
    EXPECT_EQ(badges(), (std::vector<std::string>{"x0", "x0"}));
    // This is still the count from the first board, so it also covers the replay taps, the two
    // later hints and the press with an empty stock.
    EXPECT_EQ(engine::Audio::instance().effectsPlayed(), effects);

    // The day changes while the game is running. Replay alone must notice it and refill from 0 to
    // 3.
    gNow = localDay(2016, 3, 6);
    tap(kReplayButton);
    EXPECT_EQ(badges(), (std::vector<std::string>{"x3", "x3"}));
}

TEST_F(Hints, BadgeLooksTheSameOnBothPictures) {
    openPlay();
    // One spent hint turns the badge into "x2", the text searched for below.
    tap(kHintButton);
    auto labels = nodesOf<engine::Label>(play());
    std::vector<engine::Label*> badgeLabels;
    for (engine::Label* label : labels) {
        if (label->getString() == "x2") {
            badgeLabels.push_back(label);
        }
    }
    // The lines below index both labels, so the test has to stop here if either is missing.
    ASSERT_EQ(badgeLabels.size(), 2u);
    // Positions are relative to the parent, and the parents differ, so equal values mean the same
    // place within each picture.
    EXPECT_EQ(badgeLabels[0]->getPosition(), badgeLabels[1]->getPosition());
    EXPECT_EQ(badgeLabels[0]->getFontSize(), 26);
    // Each picture holds exactly one dot and one label.
    EXPECT_EQ(badgeLabels[0]->getParent()->getChildrenCount(), 2u);
    EXPECT_EQ(badgeLabels[1]->getParent()->getChildrenCount(), 2u);
    EXPECT_NE(badgeLabels[0]->getParent(), badgeLabels[1]->getParent());
}

}  // namespace
}  // namespace playtest
