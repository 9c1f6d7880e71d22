// A test scene holding one board placed as the play screen places it, and a finger to drive it.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/ball.h"
#include "board/game_layer.h"
#include "board/line.h"
#include "engine/event_dispatcher.h"
#include "engine/headless.h"
#include "engine/layer.h"
#include "engine/scene_runner.h"
#include "level/game_option.h"
#include "level/load_level_data.h"

namespace board_test {

using Phase = engine::EventDispatcher::TouchPhase;

constexpr int kOffBoard = -1;  // a cell that stands for a point above the board

// One touch event of a test script.
struct ScriptedTouch {
    char phase;  // d(own), m(ove), u(p), c(ancel)
    int cell;    // or kOffBoard
    int finger = 0;
    float dy = 0;  // the point this far above the cell's centre on screen
};

// Header "N,0,0,N*N[,bridges]" and one path per pair.
inline LevelRecord makeLevel(int size, const std::vector<std::vector<int>>& paths,
                             const std::string& bridges = "") {
    LevelRecord record;
    record[0] = {std::to_string(size), "0", "0", std::to_string(size * size)};
    if (!bridges.empty()) {
        record[0].push_back(bridges);
    }
    for (size_t k = 0; k < paths.size(); ++k) {
        std::vector<std::string>& items = record[static_cast<int>(k) + 1];
        for (int cell : paths[k]) {
            items.push_back(std::to_string(cell));
        }
    }
    return record;
}

// 5 × 5, three pairs: 0-5 and 10-15 snake through two rows each (so 0 and 5 also touch
// directly), 20-24 runs along the bottom row. On screen cell 0 is the top-right corner, cells
// 1 to 4 run down the right edge and 20 to 24 down the left edge.
inline LevelRecord snakeLevel() {
    return makeLevel(5, {{0, 1, 2, 3, 4, 9, 8, 7, 6, 5},
                         {10, 11, 12, 13, 14, 19, 18, 17, 16, 15},
                         {20, 21, 22, 23, 24}});
}

inline GameOption& levelOptions() {
    static GameOption* option =
        GameOption::getInstance() ? GameOption::getInstance() : new GameOption();
    return *option;
}

// The board in a scene of its own: scale 0.99, centred in the window, touches forwarded by a
// screen layer as the play screen forwards them.
class BoardScene {
public:
    // Opens a fresh scene with a board for the level now in GameOption.
    void open() {
        engine::SceneRunner& runner = engine::SceneRunner::instance();
        engine::Scene* scene = engine::Scene::create();
        engine::Layer* screen = engine::Layer::create();
        scene->addChild(screen);
        board = GameLayer::create();
        board->setScale(0.99f);
        // As the play screen counts them.
        moves = 0;
        GameLayer* counted = board;
        board->setGestureEndedCallback([this, counted] { moves += counted->isIncMove() ? 1 : 0; });
        const engine::Size window = runner.getWindowSize();
        const engine::Size size = board->getContentSize();
        board->setPosition(0.5f * window.width - 0.5f * size.width,
                           0.5f * window.height - 0.5f * size.height);
        screen->addChild(board, 2);

        auto* listener = engine::MultiTouchListener::create();
        GameLayer* target = board;
        listener->onTouchesBegan = [target](const auto& t, auto* e) {
            target->onTouchesBegan(t, e);
        };
        listener->onTouchesMoved = [target](const auto& t, auto* e) {
            target->onTouchesMoved(t, e);
        };
        listener->onTouchesEnded = [target](const auto& t, auto* e) {
            target->onTouchesEnded(t, e);
        };
        listener->onTouchesCancelled = [target](const auto& t, auto* e) {
            target->onTouchesCancelled(t, e);
        };
        runner.getEventDispatcher().addListener(listener, screen);
        if (runner.getRunningScene() == nullptr) {
            runner.runWithScene(scene);
        } else {
            runner.replaceScene(scene);
        }
        runner.runFrame(runner.getFrameInterval());
    }

    void open(const LevelRecord& level) {
        levelOptions().setLevel(level, 5);
        open();
    }

    // Design coordinates of a cell's centre on screen.
    engine::Vec2 screenPoint(int cell) const {
        return board->convertToWorldSpace(GameOption::getInstance()->getPoint(cell));
    }

    void queue(Phase phase, int cell, int finger = 0) {
        queuePoint(phase, screenPoint(cell), finger);
    }
    void queuePoint(Phase phase, engine::Vec2 point, int finger = 0) {
        engine::SceneRunner::instance().queueTouch(phase, finger, point);
    }
    void frame() {
        engine::SceneRunner& runner = engine::SceneRunner::instance();
        runner.runFrame(runner.getFrameInterval());
    }
    void touch(Phase phase, int cell) {
        queue(phase, cell);
        frame();
    }
    void down(int cell) { touch(Phase::Began, cell); }
    void move(int cell) { touch(Phase::Moved, cell); }
    void up(int cell) { touch(Phase::Ended, cell); }

    // Down on the first cell, through the rest, up on the last; one frame for the lot.
    void drag(const std::vector<int>& cells, bool lift = true) {
        queue(Phase::Began, cells.front());
        for (size_t i = 1; i < cells.size(); ++i) {
            queue(Phase::Moved, cells[i]);
        }
        if (lift) {
            queue(Phase::Ended, cells.back());
        }
        frame();
    }

    // Each touch in a frame of its own.
    void play(const std::vector<ScriptedTouch>& touches) {
        for (const ScriptedTouch& t : touches) {
            const Phase phase = t.phase == 'd'   ? Phase::Began
                                : t.phase == 'm' ? Phase::Moved
                                : t.phase == 'u' ? Phase::Ended
                                                 : Phase::Cancelled;
            const engine::Vec2 point = t.cell == kOffBoard
                                           ? engine::Vec2(384, 1300)
                                           : screenPoint(t.cell) + engine::Vec2(0, t.dy);
            queuePoint(phase, point, t.finger);
            frame();
        }
    }

    Ball* dotOn(int cell) const { return board->ballWithIndex(cell); }

    // Cells of the pipe drawn from the dot on `cell`.
    std::vector<int> pipe(int cell) const {
        std::vector<int> cells;
        if (const Ball* ball = dotOn(cell)) {
            for (const Line* line : ball->linesDrawn()) {
                cells.push_back(line->getIndex());
            }
        }
        return cells;
    }
    std::vector<bool> hidden(int cell) const {
        std::vector<bool> flags;
        if (const Ball* ball = dotOn(cell)) {
            for (const Line* line : ball->linesDrawn()) {
                flags.push_back(line->isHideLine());
            }
        }
        return flags;
    }

    GameLayer* board = nullptr;
    int moves = 0;  // gestures that ended as moves
};

// Engine up without drawing for every test of a suite.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::HeadlessOptions options;
        options.searchPaths = {"data", "res", "fonts", "sound"};  // as the game sets them
        engine::startHeadless(options);
        levelOptions();
    }
    void TearDown() override { engine::stopHeadless(); }

    BoardScene scene;
};

}  // namespace board_test
