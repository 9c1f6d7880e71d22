// The play screen: counters, clock, pause, moves, finishing and the way between levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "board/ball.h"
#include "engine/audio.h"
#include "engine/automation.h"
#include "engine/sprite.h"
#include "play/game_finish_layer.h"
#include "play/pause_layer.h"
#include "play_fixture.h"
#include "screens/main_menu_scene.h"
#include "store/data_helper.h"

namespace playtest {
namespace {

using PlayScreen = PlayTest;

// Looks only at the screen's direct children and returns the first sprite whose file name starts
// with "bg_", so sprites nested deeper, such as those of the board, don't count.
std::string backgroundFile() {
    for (engine::Node* child : PlayTest::play()->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        if (sprite && sprite->getFile().rfind("bg_", 0) == 0) {
            return sprite->getFile();
        }
    }
    return "";
}

// The picture folder every dot of the board shows ("" when they differ or there are none).
std::string dotFolder() {
    // Stays empty until the first dot has been read, so the comparison below starts with the
    // second one.
    std::string folder;
    for (Ball* ball : PlayTest::board()->getBalls()) {
        std::string file = ball->getThemePicture()->getFile();
        // Everything before the first slash. A name without a slash is kept whole, because find()
        // then gives npos and substr() runs to the end.
        std::string own = file.substr(0, file.find('/'));
        if (!folder.empty() && own != folder) {
            return "";
        }
        folder = own;
    }
    return folder;
}

// The stored selection counts from 0 while the title counts for the player: grid 9 is a board of 9
// + 5 = 14 cells a side, and level 41 is shown as Lv.42.
TEST_F(PlayScreen, OpensWithFreshCountersAndTheSelectionInItsTitle) {
    struct Case {
        int mode, grid, level;
        const char* modeTitle;
        const char* title;
    } cases[] = {
        {0, 0, 0, "Classic", "Grid 5x5 Lv.1"},
        {1, 9, 41, "Bridge", "Grid 14x14 Lv.42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_NE(openPlay(c.mode, c.grid, c.level), nullptr);
        ASSERT_NE(board(), nullptr);
        EXPECT_EQ(board()->getSize(), c.grid + 5);
        // playText() gives "" for a missing label, so the joined text equals the expected title
        // only when one of the two modes is shown and the other isn't.
        EXPECT_EQ(playText("Classic") + playText("Bridge"), c.modeTitle);
        EXPECT_EQ(playText("Grid "), c.title);
        EXPECT_EQ(playText("Move:"), "Move:0");
        EXPECT_EQ(playText("Time:"), "Time:000");
        EXPECT_EQ(playText("Best Move:"), "Best Move:0");
        EXPECT_EQ(playText("Best Time:"), "Best Time:000");
        EXPECT_FALSE(play()->isGamePaused());
    }
}

TEST_F(PlayScreen, ClockShowsWholeSecondsPaddedToThreeDigits) {
    openPlay();
    // openPlay() has already run one frame, which makes 474 frames or 7.9 s. Showing 007 means the
    // seconds are cut off, not rounded.
    frames(474 - 1);  // 7.9 s at 60 frames a second, the opening frame included
    EXPECT_EQ(playText("Time:"), "Time:007");
    // No minutes and no upper limit; long frames keep the float sum exact enough.
    runner().runFrame(0.5f);
    // 7.9 + 0.5 = 8.4 s so far, and 1226 more seconds make 1234.4. The 0.4 keeps small float
    // errors away from the next whole second.
    for (int i = 0; i < 1234 - 8; ++i) {
        runner().runFrame(1.0f);
    }
    EXPECT_EQ(playText("Time:"), "Time:1234");
}

TEST_F(PlayScreen, ClockStandsStillWhilePaused) {
    openPlay();
    frames(59);
    tap(kPauseButton);
    ASSERT_TRUE(play()->isGamePaused());
    ASSERT_NE(overlay<PauseLayer>(), nullptr);
    EXPECT_EQ(overlay<PauseLayer>()->getLocalZOrder(), 10);
    EXPECT_EQ(engine::Audio::instance().lastEffect(), "Button.mp3");
    // Read after the tap, since its two frames (finger down, finger up) may still move the clock
    // before the pause takes hold.
    std::string before = playText("Time:");
    float played = play()->getPlayTime();
    frames(600);
    EXPECT_EQ(playText("Time:"), before);
    EXPECT_FLOAT_EQ(play()->getPlayTime(), played);

    tap(overlayPanelPoint(1, 1));  // close
    EXPECT_FALSE(play()->isGamePaused());
    EXPECT_EQ(overlay<PauseLayer>(), nullptr);
    frames(120);
    // 120 frames are 2 s. The tolerance of 0.05 s is three frames, enough for the two frames of
    // the closing tap, whichever of them the clock counts.
    EXPECT_NEAR(play()->getPlayTime(), played + 2, 0.05);
}

TEST_F(PlayScreen, BackKeyPausesOnlyWhilePlaying) {
    openPlay();
    backKey();
    EXPECT_TRUE(play()->isGamePaused());
    EXPECT_EQ(engine::Audio::instance().lastEffect(), "sound/Button.mp3");
    // Taken after the first press, so the second press has to leave both the overlay and the
    // effect count as they are.
    int effects = engine::Audio::instance().effectsPlayed();
    backKey();
    EXPECT_EQ(nodesOf<PauseLayer>(play()).size(), 1u);
    EXPECT_EQ(engine::Audio::instance().effectsPlayed(), effects);

    tap(overlayPanelPoint(1, 1));
    solve();
    // The overlay comes one frame after the frame of the last lift, so the solved board needs
    // further frames here.
    frames(2);
    ASSERT_NE(overlay<GameFinishLayer>(), nullptr);
    // Counted afresh, because effects played while solving and finishing must not be blamed on the
    // back key.
    effects = engine::Audio::instance().effectsPlayed();
    backKey();
    EXPECT_EQ(overlay<PauseLayer>(), nullptr);
    EXPECT_EQ(engine::Audio::instance().effectsPlayed(), effects);
}

TEST_F(PlayScreen, OnlyGesturesTheBoardCountsAreMoves) {
    openPlay();
    auto paths = solution();
    // The gestures below index pair 2 and the third cell of pair 1, so a smaller level has to stop
    // the test here.
    ASSERT_GE(paths.size(), 2u);
    const std::vector<int>& first = paths[0];
    ASSERT_GE(first.size(), 3u);

    tap(cellPoint(first[1]));      // an empty cell starts nothing
    tap({kW * 0.5f, kH * 0.95f});  // off the board
    EXPECT_EQ(playText("Move:"), "Move:0");

    drag({first[0], first[1]});
    EXPECT_EQ(playText("Move:"), "Move:1");
    // The same pipe again, from where it ends: still the same dot.
    drag({first[1], first[2]});
    EXPECT_EQ(playText("Move:"), "Move:1");
    // Cutting the pipe back adds nothing.
    tap(cellPoint(first[0]));
    EXPECT_EQ(playText("Move:"), "Move:1");
    EXPECT_EQ(play()->getMoveCount(), 1);

    // Another dot's pipe grows, so this one counts. The number follows changes of pipe rather than
    // gestures: two drags and a tap on pair 1 made one move, this drag makes the second.
    drag(paths[1]);
    EXPECT_EQ(playText("Move:"), "Move:2");
}

TEST_F(PlayScreen, FinishingRunsOneFrameLaterAndRecordsOnce) {
    openPlay(0, 0, 3);
    ASSERT_FALSE(solution().empty()) << "is the level pack there?";
    // The last pair is drawn by hand below, so the finger can stay down while the clock runs.
    solveAllButLast();
    auto last = solution().back();
    using Phase = engine::EventDispatcher::TouchPhase;
    touch(Phase::Began, cellPoint(last.front()));
    for (size_t i = 1; i < last.size(); ++i) {
        touch(Phase::Moved, cellPoint(last[i]));
    }
    // Let the clock reach 59.9 s before the finger lifts.
    while (play()->getPlayTime() < 59.89f) {
        frames(1);
    }
    // A frame is about 0.017 s, so the loop stops just past 59.89. Below 59.95, the lifting frame
    // and the finishing frame still end before 60 s.
    ASSERT_LT(play()->getPlayTime(), 59.95f);
    touch(Phase::Ended, cellPoint(last.back()));

    // Each pair was drawn in a single gesture, so the moves equal the pairs.
    int moves = static_cast<int>(solution().size());
    EXPECT_EQ(playText("Move:"), "Move:" + std::to_string(moves));
    // The frame that handles the lift counts the move but neither shows the overlay nor writes the
    // record; both are due on the next frame.
    EXPECT_EQ(overlay<GameFinishLayer>(), nullptr);
    EXPECT_FALSE(DataHelper::LevelComplate(0, 0, 3));

    frames(1);
    ASSERT_NE(overlay<GameFinishLayer>(), nullptr);
    EXPECT_EQ(overlay<GameFinishLayer>()->getLocalZOrder(), 100);
    Row record = DataHelper::Get(0, 0, 3);
    EXPECT_EQ(record["move"].asInt(), moves);
    // About 59.9 s is stored as 59; rounding would give 60.
    EXPECT_EQ(record["time"].asInt(), 59);
    std::vector<std::string> shown;
    // Searched inside the overlay only, as the play screen has Time and Move labels of its own.
    for (engine::Label* label : nodesOf<engine::Label>(overlay<GameFinishLayer>())) {
        shown.push_back(label->getString());
    }
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Time:059"), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Move:" + std::to_string(moves)), 1);

    std::string clock = playText("Time:");
    // Two more seconds on a board that is still solved: a finish that ran again would add a second
    // overlay, and a running clock would change its label.
    frames(120);
    EXPECT_EQ(nodesOf<GameFinishLayer>(play()).size(), 1u);
    EXPECT_EQ(settings().getInt("skejhiq3ng"), 1);
    EXPECT_EQ(playText("Time:"), clock);
    EXPECT_EQ(DataHelper::totalComleteGrid(0, 0), 1);
}

TEST_F(PlayScreen, ShowsTheStoredBestOfAClearedLevel) {
    // Stored before the screen opens, moves first and then seconds: 12 moves and 75 s, the latter
    // padded to 075.
    DataHelper::updateLeveLComplate(0, 0, 2, 12, 75);
    openPlay(0, 0, 2);
    EXPECT_EQ(playText("Best Move:"), "Best Move:12");
    EXPECT_EQ(playText("Best Time:"), "Best Time:075");
}

TEST_F(PlayScreen, LevelButtonsStartAfreshAndStayInsideThePack) {
    const int count = Common::getInstance()->getLevelCount(0);
    // With three levels or more, level 1 has a neighbour on both sides and the first level is
    // never also the last.
    ASSERT_GE(count, 3);
    struct Case {
        const char* name;
        int level;
        engine::Vec2 button;
        int expected;  // the level shown afterwards
    } cases[] = {
        {"replay", 1, kReplayButton, 1},
        {"previous", 1, kPreviousButton, 0},
        {"next", 1, kNextButton, 2},
        {"previous at the first level", 0, kPreviousButton, 0},
        {"next at the last level", count - 1, kNextButton, count - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openPlay(0, 0, c.level);
        // A stroke, a hint and half a second of play leave something behind that a fresh screen
        // must not show.
        drag(firstPipe(2));
        tap(kHintButton);
        frames(30);
        // Kept for its address alone. The screen may be gone after the tap, so it must not be
        // dereferenced.
        GamePlayScene* before = play();
        // Read after the hint tap, so the later comparison covers the level button alone.
        int hints = settings().getInt("lkdfjgha");
        // Replay opens a new screen although the level stays the same, hence the second condition.
        // Previous on the first level and next on the last open nothing.
        bool opensLevel = c.level != c.expected || c.button == kReplayButton;

        tap(c.button);
        frames(1);
        EXPECT_EQ(settings().getInt("Level_Select"), c.expected);
        EXPECT_EQ(playText("Grid "), "Grid 5x5 Lv." + std::to_string(c.expected + 1));
        EXPECT_EQ(settings().getInt("lkdfjgha"), hints);
        if (opensLevel) {
            EXPECT_NE(play(), before);
            EXPECT_EQ(playText("Move:"), "Move:0");
            EXPECT_EQ(playText("Time:"), "Time:000");
            EXPECT_FALSE(board()->isHintShown());
            for (Ball* ball : board()->getBalls()) {
                EXPECT_TRUE(ball->linesDrawn().empty());
            }
        } else {
            EXPECT_EQ(play(), before);
            EXPECT_EQ(playText("Move:"), "Move:1");
        }
        // Only a button that would leave the pack is disabled, and drawn at half opacity (undo
        // has a rule of its own).
        int disabled = 0;
        for (auto* button : nodesOf<engine::ImageButton>(play())) {
            if (!button->isEnabled() && button != play()->getUndoButton()) {
                ++disabled;
                EXPECT_EQ(button->getNormalNode()->getOpacity(), 128);
            }
        }
        // Each comparison adds 0 or 1: one disabled button at either end of the pack, none in
        // between. In a pack of three, next from level 1 lands on the last level and gives 1.
        EXPECT_EQ(disabled, (c.expected == 0) + (c.expected == count - 1));
    }
}

TEST_F(PlayScreen, ThemeRestylesAtOnceAndOutlivesARestart) {
    settings().setInt("kStyle", 2);
    openPlay();
    EXPECT_EQ(backgroundFile(), "bg_3.jpg");
    EXPECT_EQ(dotFolder(), "Halloween");

    tap(kPauseButton);
    // Taken once the pause is on, so any time added by the theme tap would show.
    float played = play()->getPlayTime();
    tap(overlayPanelPoint(0.5f, 0.5f));  // the "Noel" sample
    EXPECT_EQ(settings().getInt("kStyle"), 1);
    EXPECT_EQ(backgroundFile(), "bg_2.jpg");
    EXPECT_EQ(dotFolder(), "Noel");
    EXPECT_TRUE(play()->isGamePaused());
    EXPECT_FLOAT_EQ(play()->getPlayTime(), played);

    // The path is fetched before closing, so the same store can be opened again and the theme has
    // to come from what was saved.
    std::string store = settings().path();
    settings().close();
    settings().open(store);
    openPlay();
    EXPECT_EQ(backgroundFile(), "bg_2.jpg");
    EXPECT_EQ(dotFolder(), "Noel");

    // One value above the themes used here and one below zero, so both ends of the range are
    // covered.
    for (int stored : {7, -1}) {  // never written by the game: the default theme
        settings().setInt("kStyle", stored);
        openPlay();
        EXPECT_EQ(backgroundFile(), "bg_1.jpg");
        EXPECT_EQ(dotFolder(), "Orchard");
    }
}

TEST_F(PlayScreen, StateDumpCarriesTheBoardAndTheMoveCount) {
    openPlay();
    auto path = firstPipe(2);
    // firstPipe() reports a missing level without ending the test, so this stops it before path[1]
    // is read.
    ASSERT_EQ(path.size(), 2u);
    drag(path);
    auto dump = nlohmann::json::parse(engine::Automation::instance().stateDumpJson());
    EXPECT_EQ(dump["scene"], "GamePlayScene");
    ASSERT_TRUE(dump["board"].is_object());
    EXPECT_EQ(dump["board"]["size"], 5);
    EXPECT_EQ(dump["board"]["moves"], 1);
    // The cells come in the order they were drawn, starting at the dot the finger went down on.
    EXPECT_EQ(dump["board"]["pipes"][0]["cells"], nlohmann::json::array({path[0], path[1]}));

    tap(kPauseButton);
    tap(overlayPanelPoint(0.4f, 0.2f));  // home
    frames(1);
    dump = nlohmann::json::parse(engine::Automation::instance().stateDumpJson());
    // Indexing a non-const json object creates a null for an absent key, so this holds for a null
    // board and for a dump without one.
    EXPECT_TRUE(dump["board"].is_null());
}

}  // namespace
}  // namespace playtest
