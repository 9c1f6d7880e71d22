// A careless player with several fingers, seeded: quick strokes along the solutions and
// anywhere else, stray fingers on the board and the buttons (undo too), cancels, pauses, the
// background, on a level of every grid of both modes. After every event the board must be
// sound, the move count must be what the player would count, and a solved board must be
// cleared.
//
// DOTWEAVE_FINGER_GESTURES (per grid; default 150) and DOTWEAVE_FINGER_SEED make it bigger or
// different, for runs by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "board/ball.h"
#include "play/game_finish_layer.h"
#include "play/pause_layer.h"
#include "play_fixture.h"
#include "store/data_helper.h"
#include "support/board_invariants.h"
#include "support/swipe_samples.h"

namespace playtest {
namespace {

using Phase = engine::EventDispatcher::TouchPhase;

int fromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

class CarelessPlayer {
public:
    explicit CarelessPlayer(unsigned seed) : random_(seed) {}

    int events = 0;
    int gesturesEnded = 0;  // of those that drew
    int cleared = 0;

    // Plays `gestures` gestures on levels of this grid; returns the faults seen, with where.
    std::vector<std::string> play(int mode, int grid, int gestures) {
        faults_.clear();
        mode_ = mode;
        grid_ = grid;
        openLevel();
        for (gesture_ = 0; gesture_ < gestures && faults_.empty(); ++gesture_) {
            if (chance(0.75)) {
                stroke();
            } else {
                scribble();
            }
            liftStrays();
            if (PlayTest::overlay<GameFinishLayer>() != nullptr) {
                ++cleared;
                openLevel();
            }
        }
        return faults_;
    }

private:
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

    void openLevel() {
        const int levels = Common::getInstance()->getLevelCount(10 * mode_ + grid_);
        level_ = levels > 0 ? pick(levels) : 0;
        PlayTest::openPlay(mode_, grid_, level_);
        paths_ = PlayTest::solution();
        lastBallAtStart_ = nullptr;
        expectedMoves_ = 0;
        cell_ = (PlayTest::cellPoint(0) - PlayTest::cellPoint(1)).length();
    }

    // Near a cell's centre on screen, as a finger would be.
    engine::Vec2 near(int cell) {
        std::uniform_real_distribution<float> jitter(-0.35f, 0.35f);
        return PlayTest::cellPoint(cell) + engine::Vec2(jitter(random_), jitter(random_)) * cell_;
    }
    int anyCell() {
        const int n = PlayTest::board()->getSize();
        return pick(n * n);
    }
    engine::Vec2 anywhere() {
        if (chance(0.8)) {
            return near(anyCell());
        }
        // Off the board, between the buttons and the board or above it.
        std::uniform_real_distribution<float> x(0, 768);
        return {x(random_), chance(0.5) ? 250.0f : 1200.0f};
    }

    // Down near a dot (or a pipe), quick samples along a solution path from it, then an end.
    void stroke() {
        if (paths_.empty()) {
            scribble();
            return;
        }
        std::vector<int> path = paths_[unsolvedPair()];
        if (chance(0.5)) {
            path.assign(path.rbegin(), path.rend());
        }
        if (chance(0.3)) {
            path.resize(1 + pick(static_cast<int>(path.size())));  // gives up half way
        }
        std::vector<int> samples = testsupport::swipeSamples(path, static_cast<size_t>(pick(8)));
        if (chance(0.3)) {  // quicker still: some turns fall between samples
            std::vector<int> fewer{samples.front()};
            for (size_t i = 1; i + 1 < samples.size(); ++i) {
                if (chance(0.6)) {
                    fewer.push_back(samples[i]);
                }
            }
            fewer.push_back(samples.back());
            samples = fewer;
        }
        event(Phase::Began, near(samples.front()), 0);
        for (size_t i = 1; i < samples.size(); ++i) {
            stray();
            event(Phase::Moved, near(samples[i]), 0);
        }
        end(near(samples.back()));
    }

    // Anywhere, a few wild samples, an end.
    void scribble() {
        event(Phase::Began, anywhere(), 0);
        for (int i = pick(5); i > 0; --i) {
            stray();
            event(Phase::Moved, anywhere(), 0);
        }
        end(anywhere());
    }

    void end(engine::Vec2 at) {
        const double how = std::uniform_real_distribution<double>(0, 1)(random_);
        if (how < 0.8) {
            event(Phase::Ended, at, 0);
        } else if (how < 0.88) {
            event(Phase::Cancelled, at, 0);
        } else if (how < 0.93) {
            event(Phase::Began, kPauseButton, 1);
            event(Phase::Ended, kPauseButton, 1);
        } else if (how < 0.98) {
            PlayTest::runner().queueKeyReleased(engine::KeyCode::Back);
            frame();
        } else {
            PlayTest::runner().stopLoop();
            PlayTest::runner().startLoop();
            frame();
        }
        // The finger lifts in the end, whatever took its gesture away.
        event(Phase::Ended, at, 0);
    }

    // Now and then another finger lands, moves or lifts: on the board, off it, on a button.
    void stray() {
        if (!chance(0.15)) {
            return;
        }
        const int finger = 1 + pick(2);
        bool& down = strayDown_[finger - 1];
        if (!down) {
            const engine::Vec2 buttons[] = {kHintButton, kPauseButton, kUndoButton};
            const engine::Vec2 at = chance(0.2) ? buttons[pick(3)] : anywhere();
            event(Phase::Began, at, finger);
            strayAt_[finger - 1] = at;
            down = true;
        } else if (chance(0.5)) {
            event(Phase::Moved, anywhere(), finger);
        } else {
            event(Phase::Ended, strayAt_[finger - 1], finger);
            down = false;
        }
    }
    void liftStrays() {
        for (int finger = 1; finger <= 2; ++finger) {
            if (strayDown_[finger - 1]) {
                event(Phase::Ended, strayAt_[finger - 1], finger);
                strayDown_[finger - 1] = false;
            }
        }
    }

    // The first pair not yet joined, most of the time; any pair otherwise.
    int unsolvedPair() {
        const std::vector<Ball*>& balls = PlayTest::board()->getBalls();
        if (chance(0.8)) {
            for (size_t k = 0; k + 1 < balls.size(); k += 2) {
                if (!balls[k]->isFinish() && !balls[k + 1]->isFinish()) {
                    return static_cast<int>(k / 2);
                }
            }
        }
        return pick(static_cast<int>(paths_.size()));
    }

    void event(Phase phase, engine::Vec2 at, int finger) {
        PlayTest::runner().queueTouch(phase, finger, at);
        ++events;
        // Another finger than the drawing one, lifted on undo, takes back the stroke it ends.
        undoLift_ = phase == Phase::Ended && finger != 0 &&
                    PlayTest::play()->getUndoButton()->containsWorldPoint(at);
        frame();
        undoLift_ = false;
    }

    // One frame, then everything a player would notice is checked.
    void frame() {
        GameLayer* board = PlayTest::board();
        const bool wasDrawing = board->isDrawing();
        const Ball* lastBallBefore = board->getLastBall();
        PlayTest::frames(1);
        if (PlayTest::overlay<GameFinishLayer>() != nullptr) {
            return;  // checked when it came
        }
        if (PlayTest::overlay<PauseLayer>() != nullptr) {
            // The player closes it again, with a finger of its own.
            PlayTest::touch(Phase::Began, overlayPanelPoint(1, 1), 3);
            PlayTest::touch(Phase::Ended, overlayPanelPoint(1, 1), 3);
        }
        if (!wasDrawing && board->isDrawing()) {
            lastBallAtStart_ = lastBallBefore;
        }
        if (wasDrawing && !board->isDrawing()) {
            // A move: the gesture grew a pipe other than the one grown last. An undo takes it
            // back with the board's memory of that pipe, but the move was made.
            const Ball* grown = undoLift_ ? lastBallWhileDrawing_ : board->getLastBall();
            expectedMoves_ += grown != lastBallAtStart_ ? 1 : 0;
            ++gesturesEnded;
        }
        if (board->isDrawing()) {
            lastBallWhileDrawing_ = board->getLastBall();
        }
        for (const std::string& fault : testsupport::boardFaults(board)) {
            fail(fault);
        }
        if (PlayTest::play()->getMoveCount() != expectedMoves_) {
            fail("the counter shows " + std::to_string(PlayTest::play()->getMoveCount()) +
                 " moves, the player made " + std::to_string(expectedMoves_));
            expectedMoves_ = PlayTest::play()->getMoveCount();
        }
        if (!board->isDrawing() && board->isLevelFinish()) {
            expectCleared();
        }
    }

    void expectCleared() {
        PlayTest::frames(1);
        if (PlayTest::overlay<GameFinishLayer>() == nullptr) {
            fail("solved, but no level-cleared overlay");
            return;
        }
        // Every pair needs a gesture of its own.
        const int pairs = static_cast<int>(paths_.size());
        const int best = DataHelper::Get(mode_, grid_, level_)["move"].asInt();
        if (best > expectedMoves_ || best < pairs || expectedMoves_ < pairs) {
            fail("cleared in " + std::to_string(expectedMoves_) + " moves with " +
                 std::to_string(pairs) + " pairs, stored best " + std::to_string(best));
        }
    }

    void fail(const std::string& what) {
        faults_.push_back("mode " + std::to_string(mode_) + " grid " + std::to_string(grid_) +
                          " level " + std::to_string(level_) + " gesture " +
                          std::to_string(gesture_) + ": " + what);
    }

    std::mt19937 random_;
    int mode_ = 0, grid_ = 0, level_ = 0, gesture_ = 0;
    std::vector<std::vector<int>> paths_;
    float cell_ = 1;
    const Ball* lastBallAtStart_ = nullptr;
    const Ball* lastBallWhileDrawing_ = nullptr;
    bool undoLift_ = false;
    int expectedMoves_ = 0;
    bool strayDown_[2] = {false, false};
    engine::Vec2 strayAt_[2];
    std::vector<std::string> faults_;
};

using RandomFingers = PlayTest;

TEST_F(RandomFingers, EveryGridStaysSoundUnderACarelessPlayer) {
    const int gestures = fromEnvironment("DOTWEAVE_FINGER_GESTURES", 150);
    const unsigned seed = static_cast<unsigned>(fromEnvironment("DOTWEAVE_FINGER_SEED", 14));
    SCOPED_TRACE("seed " + std::to_string(seed));
    CarelessPlayer player(seed);
    for (int mode = 0; mode < 2; ++mode) {
        for (int grid = 0; grid < 10; ++grid) {
            for (const std::string& fault : player.play(mode, grid, gestures)) {
                ADD_FAILURE() << fault;
            }
        }
    }
    std::printf(
        "careless player, seed %u: %d touch events, %d drawing gestures, %d levels "
        "cleared\n",
        seed, player.events, player.gesturesEnded, player.cleared);
}

}  // namespace
}  // namespace playtest
