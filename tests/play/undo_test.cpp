// Undo on the play screen, by touches: every kind of stroke taken back to the exact pipes of the
// dump taken before it, all the way to the start, a replay taken back, and the button's look
// and limits.
#include <gtest/gtest.h>

#include <fstream>

#include "board/ball.h"
#include "board/line.h"
#include "level/xor_helper.h"
#include "pack_key.h"
#include "play/game_finish_layer.h"
#include "play/pause_layer.h"
#include "play_fixture.h"
#include "support/board_invariants.h"

namespace playtest {
namespace {

using Phase = engine::EventDispatcher::TouchPhase;

// A Bridge 5 x 5 level of our own: pair 1 along row 0, pair 2 along row 2 over the bridge on
// cell 12, pair 3 down column 2 through it (7-12-17), pair 4 along row 4. Level 2 of the pack,
// so that no guide shows.
const char* const kPack =
    "5,4,0,25,12;0,1,2,3,4;10,11,12,13,14;7,12,17;20,21,22,23,24\n"
    "5,4,0,25,12;0,1,2,3,4;10,11,12,13,14;7,12,17;20,21,22,23,24";

class Undo : public PlayTest {
public:
    void SetUp() override {
        PlayTest::SetUp();
        const std::filesystem::path root = dataDir_ / "packs";
        std::filesystem::create_directories(root / "2");
        std::ofstream(root / "2" / "levelpack_0.txt", std::ios::binary)
            << XORHelper::XOR(kPack, std::string(dotweave::kPackKey));
        std::vector<std::string> roots = engine::Files::instance().getAssetRoots();
        roots.insert(roots.begin(), root.string() + "/");
        engine::Files::instance().setAssetRoots(roots);
        LoadingScene::countLevels();
    }

    static void openFixture() {
        ASSERT_NE(openPlay(1, 0, 1), nullptr);
        ASSERT_EQ(board()->getBalls().size(), 8u) << "the fixture level did not load";
    }
    static engine::ImageButton* undoButton() { return play()->getUndoButton(); }
    static uint8_t undoOpacity() { return undoButton()->getNormalNode()->getOpacity(); }
    static void expectUndoUsable(bool usable) {
        EXPECT_EQ(undoButton()->isEnabled(), usable);
        EXPECT_EQ(undoOpacity(), usable ? 255 : 128);
        EXPECT_EQ(undoButton()->getPressedNode()->getOpacity(), usable ? 255 : 128);
    }
    static nlohmann::json pipes() { return boardDump()["pipes"]; }
    // How every segment is drawn, beyond the dump's cells: its pass at a bridge and where its
    // picture points.
    static std::vector<std::string> looks() {
        std::vector<std::string> out;
        for (const Ball* ball : board()->getBalls()) {
            for (const Line* line : ball->linesDrawn()) {
                const engine::Sprite* picture = line->getDrawLine();
                out.push_back(
                    std::to_string(line->getIndex()) +
                    (line->isOverlayBrige() ? " upper" : " lower") + " turned " +
                    std::to_string(picture->getRotation()) +
                    (picture->isFlippedX() ? " mirrored" : "") +
                    (picture->isVisible() && picture->getOpacity() > 0 ? " drawn" : " not drawn"));
            }
        }
        return out;
    }
};

TEST_F(Undo, TakesBackEachKindOfStrokeToThePipesBeforeIt) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> before;  // strokes that set the board up
        std::vector<int> stroke;               // the one taken back
    } cases[] = {
        {"a first pipe", {}, {0, 1, 2}},
        {"the pipe grown from its end", {{0, 1, 2}}, {2, 3}},
        {"back along the pipe's own cells", {{0, 1, 2, 3}}, {3, 2, 1}},
        {"a cut in the middle of the pipe", {{0, 1, 2, 3}}, {1}},
        {"its partner dot starts the pair again", {{0, 1, 2, 3}}, {4}},
        {"over another pipe, whose tail goes", {{0, 1, 2, 3}, {20, 21}}, {7, 2}},
        {"across the bridge, both pipes stay", {{10, 11, 12, 13, 14}}, {7, 12, 17}},
        {"onto the bridge along the pipe there, which is cut", {{7, 12, 17}}, {17, 12}},
        {"the pair completed", {{0, 1, 2}}, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openFixture();
        for (const std::vector<int>& stroke : c.before) {
            drag(stroke);
        }
        const nlohmann::json before = boardDump();
        const std::vector<std::string> looksBefore = looks();
        drag(c.stroke);
        ASSERT_NE(pipes(), before["pipes"]) << "the stroke changed nothing";
        const std::string movesAfter = playText("Move:");
        expectUndoUsable(true);

        tap(kUndoButton);
        EXPECT_EQ(pipes(), before["pipes"]);
        EXPECT_EQ(looks(), looksBefore);
        EXPECT_EQ(boardDump()["finished"], before["finished"]);
        EXPECT_TRUE(testsupport::boardFaults(board()).empty());
        // The move was made: the count stays.
        EXPECT_EQ(playText("Move:"), movesAfter);
    }
}

TEST_F(Undo, GoesBackStrokeByStrokeToTheStartOfTheLevel) {
    openFixture();
    const std::vector<std::vector<int>> strokes = {{0, 1, 2}, {10, 11, 12, 13}, {7, 12, 17},
                                                   {1},       {4, 3, 2, 1, 0},  {20, 21, 22}};
    std::vector<nlohmann::json> dumps;
    for (const std::vector<int>& stroke : strokes) {
        dumps.push_back(pipes());
        drag(stroke);
    }
    // A tap that starts nothing and one that changes nothing (on a pipe's end) are no steps.
    tap(cellPoint(5));
    drag({22});
    const std::string moves = playText("Move:");
    const float time = play()->getPlayTime();
    for (size_t i = dumps.size(); i-- > 0;) {
        SCOPED_TRACE(i);
        expectUndoUsable(true);
        tap(kUndoButton);
        EXPECT_EQ(pipes(), dumps[i]);
    }
    EXPECT_TRUE(pipes().empty());
    expectUndoUsable(false);
    tap(kUndoButton);
    EXPECT_TRUE(pipes().empty());
    EXPECT_EQ(playText("Move:"), moves);
    EXPECT_GT(play()->getPlayTime(), time);  // the clock went on
}

TEST_F(Undo, AfterAnUndoTheMoveRuleSeesTheBoardAsItWas) {
    openFixture();
    drag({0, 1});
    drag({10, 11});
    EXPECT_EQ(playText("Move:"), "Move:2");
    tap(kUndoButton);
    // Pair 1 received the last segment again: going on with it is no new move.
    drag({1, 2});
    EXPECT_EQ(playText("Move:"), "Move:2");
}

TEST_F(Undo, IsHalfSeenAndDoesNothingWhenThereIsNothingToTakeBack) {
    openFixture();
    expectUndoUsable(false);
    // A hint is no gesture.
    tap(kHintButton);
    ASSERT_TRUE(boardDump()["hint"]);
    expectUndoUsable(false);
    drag({0, 1, 2});
    expectUndoUsable(true);
    tap(kUndoButton);
    EXPECT_TRUE(boardDump()["hint"]) << "undo takes back strokes, not the hint";
    expectUndoUsable(false);

    // Paused: the overlay covers the button, and the board stays as it is.
    drag({0, 1, 2});
    const nlohmann::json drawn = pipes();
    backKey();
    ASSERT_TRUE(play()->isGamePaused());
    tap(kUndoButton);
    EXPECT_EQ(pipes(), drawn);
    tap(overlayPanelPoint(1, 1));  // close
    ASSERT_FALSE(play()->isGamePaused());

    // A restart begins a new history: the restart itself can be taken back, to the whole
    // board it left, but not the old screen's strokes one by one.
    tap(kReplayButton);
    frames(1);
    EXPECT_TRUE(pipes().empty());
    tap(kUndoButton);
    EXPECT_EQ(pipes(), drawn);
    expectUndoUsable(false);
}

TEST_F(Undo, NothingToTakeBackOnceTheLevelIsCleared) {
    openFixture();
    solve();
    ASSERT_TRUE(boardDump()["finished"]);
    expectUndoUsable(false);
    const nlohmann::json solved = pipes();
    frames(30);
    ASSERT_NE(overlay<GameFinishLayer>(), nullptr);
    tap(kUndoButton);
    EXPECT_EQ(pipes(), solved);
}

TEST_F(Undo, ASecondFingerOnUndoTakesBackTheStrokeInProgress) {
    openFixture();
    drag({0, 1, 2});
    const nlohmann::json before = pipes();
    touch(Phase::Began, cellPoint(10));
    touch(Phase::Moved, cellPoint(11));
    touch(Phase::Moved, cellPoint(12));
    touch(Phase::Began, kUndoButton, 1);
    touch(Phase::Ended, kUndoButton, 1);
    EXPECT_EQ(pipes(), before);
    EXPECT_EQ(board()->getFingerCircle(), nullptr);
    // The first finger goes on and lifts: its gesture is over, nothing more is drawn.
    touch(Phase::Moved, cellPoint(13));
    touch(Phase::Ended, cellPoint(13));
    EXPECT_EQ(pipes(), before);
    // The stroke counted as a move when it ended; the next undo takes back the first one.
    EXPECT_EQ(playText("Move:"), "Move:2");
    tap(kUndoButton);
    EXPECT_TRUE(pipes().empty());
}

TEST_F(Undo, AReplayCanBeTakenBackToTheWholeBoardItLeft) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> strokes;
        bool fromPause;  // the pause overlay's replay, else the play screen's
    } cases[] = {
        {"pipes drawn", {{0, 1, 2}, {20, 21, 22}}, false},
        {"a pipe cut in its middle", {{0, 1, 2, 3}, {1}}, false},
        {"a pipe crossed, its tail gone", {{0, 1, 2, 3}, {7, 2}}, false},
        {"across the bridge, from the pause", {{10, 11, 12, 13, 14}, {7, 12, 17}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openFixture();
        for (const std::vector<int>& stroke : c.strokes) {
            drag(stroke);
        }
        frames(90);
        const nlohmann::json before = boardDump();
        const std::vector<std::string> looksBefore = looks();
        if (c.fromPause) {
            tap(kPauseButton);
            tap(overlayPanelPoint(0.6f, 0.2f));
        } else {
            tap(kReplayButton);
        }
        frames(1);
        ASSERT_TRUE(pipes().empty()) << "the replay kept the board";
        EXPECT_EQ(playText("Move:"), "Move:0");
        expectUndoUsable(true);

        tap(kUndoButton);
        EXPECT_EQ(pipes(), before["pipes"]);
        EXPECT_EQ(looks(), looksBefore);
        EXPECT_TRUE(testsupport::boardFaults(board()).empty());
        // Moves and time start again with the new screen; the board before it is one step.
        EXPECT_EQ(playText("Move:"), "Move:0");
        EXPECT_EQ(playText("Time:"), "Time:000");
        expectUndoUsable(false);
    }
}

TEST_F(Undo, AReplayOfAnEmptyOrClearedBoardLeavesNothingToTakeBack) {
    openFixture();
    tap(kReplayButton);
    frames(1);
    expectUndoUsable(false);
    // Cleared: the overlay's replay starts a board of its own.
    settings().setBool("Rated", true);
    for (const std::vector<int>& path : solution()) {
        drag(path);
    }
    frames(30);
    ASSERT_NE(overlay<GameFinishLayer>(), nullptr);
    tap(overlayPanelPoint(0.5f, 0.2f));
    frames(1);
    ASSERT_EQ(overlay<GameFinishLayer>(), nullptr);
    expectUndoUsable(false);
}

}  // namespace
}  // namespace playtest
