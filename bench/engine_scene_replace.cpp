// Replacing a running scene of 500 nodes by another (goal: under 2 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/actions.h"
#include "engine/events.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/object.h"
#include "engine/scene_runner.h"
#include "engine/sprite.h"

using namespace engine;

namespace {

constexpr int kNodes = 500;

// A selection screen's worth of nodes: 20 rows of a background, a picture, a label and a
// two-button menu, each row with a running action and its own listener, plus plain nodes up to
// 500, and a per-frame update on the screen layer.
Scene* buildScene(int* count) {
    auto* scene = Scene::create();
    auto* screen = Layer::create();
    screen->scheduleUpdate();
    scene->addChild(screen);
    int nodes = 2;
    for (int row = 0; row < 20; ++row) {
        auto* cell = ColorLayer::create(Rgba(255, 255, 255, 40), 700, 60);
        cell->setPosition(34, 60.0f * row);
        screen->addChild(cell);
        auto* star = Sprite::create("level_1_star.png");
        star->setPosition(40, 30);
        star->runAction(RepeatForever::create(
            Sequence::create({RotateTo::create(1, 180), RotateTo::create(1, 360)})));
        cell->addChild(star);
        auto* title = Label::create("Level " + std::to_string(row + 1), "Roboto-Regular.ttf", 30);
        title->setPosition(200, 30);
        cell->addChild(title);
        auto* menu = Menu::create();
        for (int b = 0; b < 2; ++b) {
            auto* button = NodeButton::create(ColorLayer::create(Rgba(200, 0, 0, 255), 40, 40),
                                              ColorLayer::create(Rgba(0, 200, 0, 255), 40, 40));
            button->setPosition(500 + 60.0f * b, 30);
            menu->addItem(button);
        }
        cell->addChild(menu);
        auto* touches = MultiTouchListener::create();
        touches->onTouchesBegan = [](const std::vector<Touch*>&, Event*) {};
        SceneRunner::instance().getEventDispatcher().addListener(touches, cell);
        nodes += 4 + 2 * 3;
    }
    for (; nodes < kNodes; ++nodes) {
        screen->addChild(Node::create());
    }
    *count = nodes;
    return scene;
}

// A headless runner already showing one 500-node scene, one frame in.
SceneRunner& startWithScene(int* count) {
    HeadlessOptions options;
    options.searchPaths = {"data", "res", "fonts", "sound"};
    startHeadless(options);
    SceneRunner& runner = SceneRunner::instance();
    runner.runWithScene(buildScene(count));
    runner.runFrame(1.0f / 60);
    return runner;
}

// The replacement itself: the old scene leaves (exit, clean-up of its actions, updates and
// listeners) and is released at the end of the frame; the next scene was built beforehand.
void BM_ReplaceScene(benchmark::State& state) {
    int count = 0;
    SceneRunner& runner = startWithScene(&count);
    for (auto _ : state) {
        state.PauseTiming();
        Scene* next = buildScene(&count);
        next->retain();  // keep it alive through the drain below
        state.ResumeTiming();
        runner.replaceScene(next);
        ReleasePool::instance().drain();
        state.PauseTiming();
        next->release();
        runner.runFrame(1.0f / 60);
        state.ResumeTiming();
    }
    state.counters["nodes"] = count;
    stopHeadless();
}
BENCHMARK(BM_ReplaceScene)->Unit(benchmark::kMicrosecond);

// The whole frame in which a screen opens: building 500 nodes, replacing, one frame.
void BM_BuildAndReplaceInOneFrame(benchmark::State& state) {
    int count = 0;
    SceneRunner& runner = startWithScene(&count);
    for (auto _ : state) {
        runner.replaceScene(buildScene(&count));
        runner.runFrame(1.0f / 60);
    }
    state.counters["nodes"] = count;
    stopHeadless();
}
BENCHMARK(BM_BuildAndReplaceInOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
