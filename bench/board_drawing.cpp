// The board's costs: one drawing step, one quick sample across 13 cells, undoing a gesture,
// building a 14 × 14 board, drawing a frame of it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "board/ball.h"
#include "board/game_layer.h"
#include "board/line.h"
#include "engine/headless.h"
#include "engine/layer.h"
#include "engine/object.h"
#include "engine/scene_runner.h"
#include "level/game_option.h"

namespace {

using Phase = engine::EventDispatcher::TouchPhase;
constexpr int kSize = 14;

// Fourteen pairs, one per row, filling the board.
LevelRecord fullBoard() {
    LevelRecord record;
    record[0] = {std::to_string(kSize), "0", "0", std::to_string(kSize * kSize)};
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            record[row + 1].push_back(std::to_string(row * kSize + column));
        }
    }
    return record;
}

void loadFullBoard() {
    static GameOption* option = new GameOption();
    option->setLevel(fullBoard(), kSize);
}

engine::SceneRunner& runner() {
    return engine::SceneRunner::instance();
}

// A running scene with the board placed as the play screen places it, touches forwarded.
GameLayer* openBoard() {
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* screen = engine::Layer::create();
    scene->addChild(screen);
    GameLayer* board = GameLayer::create();
    board->setScale(0.99f);
    const engine::Size window = runner().getWindowSize();
    const engine::Size size = board->getContentSize();
    board->setPosition(0.5f * (window.width - size.width), 0.5f * (window.height - size.height));
    screen->addChild(board, 2);
    auto* listener = engine::MultiTouchListener::create();
    listener->onTouchesBegan = [board](const auto& t, auto* e) { board->onTouchesBegan(t, e); };
    listener->onTouchesMoved = [board](const auto& t, auto* e) { board->onTouchesMoved(t, e); };
    listener->onTouchesEnded = [board](const auto& t, auto* e) { board->onTouchesEnded(t, e); };
    runner().getEventDispatcher().addListener(listener, screen);
    if (runner().getRunningScene() == nullptr) {
        runner().runWithScene(scene);
    } else {
        runner().replaceScene(scene);
    }
    runner().runFrame(runner().getFrameInterval());
    return board;
}

void touch(GameLayer* board, Phase phase, int cell) {
    runner().queueTouch(phase, 0,
                        board->convertToWorldSpace(GameOption::getInstance()->getPoint(cell)));
}

// Every pair drawn along its row; the last lift leaves the board idle.
void drawEveryPipe(GameLayer* board) {
    for (int row = 0; row < kSize; ++row) {
        touch(board, Phase::Began, row * kSize);
        for (int column = 1; column < kSize; ++column) {
            touch(board, Phase::Moved, row * kSize + column);
        }
        touch(board, Phase::Ended, row * kSize + kSize - 1);
    }
    runner().runFrame(runner().getFrameInterval());
}

void BM_DrawingStep(benchmark::State& state) {
    loadFullBoard();
    GameLayer* board = openBoard();
    drawEveryPipe(board);
    // Finger down on cell 12 of the first pipe; the steps then dip into the second pipe's
    // row (hiding its tail) and back (showing it again).
    touch(board, Phase::Began, 12);
    runner().runFrame(runner().getFrameInterval());
    Ball* ball = board->getCurrentBall();
    const int cells[2] = {12 + kSize, 12};
    long step = 0;
    for (auto _ : state) {
        board->addLine(ball, cells[step & 1]);
        if ((++step & 1023) == 0) {
            state.PauseTiming();
            engine::ReleasePool::instance().drain();  // the retreated segments
            state.ResumeTiming();
        }
    }
    engine::ReleasePool::instance().drain();
    touch(board, Phase::Ended, 12);
    runner().runFrame(runner().getFrameInterval());
}
BENCHMARK(BM_DrawingStep)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// One touch sample of a quick finger that crosses 13 cells of the 14 × 14 board at once: the
// walk along its track and the 13 drawing steps, each comparing the pipe with every other one.
// Goal: under 100 µs. Along the pipe's own row (13 additions), or down a column across the
// other 13 pipes (13 additions, each hiding another pipe's tail).
void BM_QuickSample(benchmark::State& state) {
    const bool acrossPipes = state.range(0) != 0;
    loadFullBoard();
    GameLayer* board = openBoard();
    drawEveryPipe(board);
    GameOption* option = GameOption::getInstance();
    auto at = [&](int cell) { return board->convertToWorldSpace(option->getPoint(cell)); };
    const int start = acrossPipes ? 12 : 0;
    const int end = acrossPipes ? 12 + 13 * kSize : 13;
    engine::Touch finger(0, at(start));
    std::vector<engine::Touch*> touches{&finger};
    board->onTouchesBegan(touches, nullptr);
    size_t drawn = 0;
    for (auto _ : state) {
        finger.moveTo(at(end));
        board->onTouchesMoved(touches, nullptr);
        state.PauseTiming();
        drawn = board->getCurrentBall()->linesDrawn().size();
        finger.moveTo(at(start));  // back along the pipe: the cells retreat
        board->onTouchesMoved(touches, nullptr);
        engine::ReleasePool::instance().drain();
        state.ResumeTiming();
    }
    state.counters["pipe"] = static_cast<double>(drawn);
    board->onTouchesEnded(touches, nullptr);
    engine::ReleasePool::instance().drain();
}
BENCHMARK(BM_QuickSample)
    ->ArgName("acrossPipes")
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// Undo of one gesture on the full 14 × 14 board. Goal: under 1 ms. The gesture takes up the
// first pipe at its second cell and runs down that column across the other 13 pipes, cutting
// each back to its dot: the undo lays 13 × 13 segments again and the first pipe's 12.
void BM_UndoGesture(benchmark::State& state) {
    loadFullBoard();
    GameLayer* board = openBoard();
    drawEveryPipe(board);
    GameOption* option = GameOption::getInstance();
    auto at = [&](int cell) { return board->convertToWorldSpace(option->getPoint(cell)); };
    engine::Touch finger(0, at(1));
    std::vector<engine::Touch*> touches{&finger};
    size_t laid = 0;
    for (auto _ : state) {
        state.PauseTiming();
        finger.moveTo(at(1));
        board->onTouchesBegan(touches, nullptr);
        finger.moveTo(at(1 + 13 * kSize));
        board->onTouchesMoved(touches, nullptr);
        board->onTouchesEnded(touches, nullptr);
        engine::ReleasePool::instance().drain();
        state.ResumeTiming();
        board->undo();
        state.PauseTiming();
        laid = 0;
        for (const Ball* ball : board->getBalls()) {
            laid += ball->linesDrawn().size();
        }
        engine::ReleasePool::instance().drain();
        state.ResumeTiming();
    }
    state.counters["segments"] = static_cast<double>(laid);
}
BENCHMARK(BM_UndoGesture)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_BuildBoard(benchmark::State& state) {
    loadFullBoard();
    openBoard();
    size_t dots = 0;
    for (auto _ : state) {
        GameLayer* board = GameLayer::create();
        benchmark::DoNotOptimize(board);
        state.PauseTiming();
        dots = board->getBalls().size();
        engine::ReleasePool::instance().drain();
        state.ResumeTiming();
    }
    state.counters["dots"] = static_cast<double>(dots);
}
BENCHMARK(BM_BuildBoard)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_DrawFrame(benchmark::State& state) {
    if (!runner().isRenderingEnabled()) {
        state.SkipWithError("no offscreen GL view");
        return;
    }
    loadFullBoard();
    GameLayer* board = openBoard();
    drawEveryPipe(board);
    size_t segments = 0;
    for (const Ball* ball : board->getBalls()) {
        segments += ball->linesDrawn().size();
    }
    for (auto _ : state) {
        runner().runFrame(runner().getFrameInterval());
    }
    state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_DrawFrame)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The same board before any pipe is drawn.
void BM_DrawFrameNoPipes(benchmark::State& state) {
    if (!runner().isRenderingEnabled()) {
        state.SkipWithError("no offscreen GL view");
        return;
    }
    loadFullBoard();
    openBoard();
    for (auto _ : state) {
        runner().runFrame(runner().getFrameInterval());
    }
}
BENCHMARK(BM_DrawFrameNoPipes)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// What a frame costs with nothing on it: the floor under BM_DrawFrame on this machine.
void BM_EmptyFrame(benchmark::State& state) {
    if (!runner().isRenderingEnabled()) {
        state.SkipWithError("no offscreen GL view");
        return;
    }
    runner().replaceScene(engine::Scene::create());
    for (auto _ : state) {
        runner().runFrame(runner().getFrameInterval());
    }
}
BENCHMARK(BM_EmptyFrame)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    engine::HeadlessOptions options;
    options.render = true;
    options.searchPaths = {"data", "res", "fonts", "sound"};  // as the game sets them
    engine::startHeadless(options);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    engine::stopHeadless();
    return 0;
}
