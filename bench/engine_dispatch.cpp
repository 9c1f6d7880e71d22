// Dispatching one touch through a scene of 500 nodes with 20 listeners (goal: under 20 µs).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/events.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/scene_runner.h"

using namespace engine;

namespace {

using Phase = EventDispatcher::TouchPhase;

// 20 layers of 20 nodes each and 10 menus of 2 two-layer buttons, topped up to 500 nodes.
// Every other layer has a multi-touch listener (10) and every menu a single-touch one (10).
class DispatchScene {
public:
    // Resets the shared runner first, because benchmark functions in this program use the same
    // instance and Google Benchmark may call each one several times. All building happens here,
    // outside the timed loops.
    DispatchScene() {
        runner().reset();
        Scene* scene = Scene::create();
        runner().runWithScene(scene);
        int nodes = 1;
        for (int i = 0; i < 20; ++i) {
            auto* layer = Layer::create();
            scene->addChild(layer, i % 3);
            ++nodes;
            for (int j = 0; j < 20; ++j) {
                auto* child = Node::create();
                child->setPosition(j * 30.0f, i * 60.0f);
                // The z-order cycles through -1, 0, 1 and 2, so siblings are not added in sorted
                // order.
                layer->addChild(child, j % 4 - 1);
                ++nodes;
            }
            if (i % 2 == 0) {
                auto* listener = MultiTouchListener::create();
                // The lambda keeps this, so the object must stay in place for as long as the
                // listener can be called.
                listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event*) {
                    heard += static_cast<int>(t.size());
                };
                runner().getEventDispatcher().addListener(listener, layer);
            } else {
                auto* menu = Menu::create();
                for (int b = 0; b < 2; ++b) {
                    auto* button = NodeButton::create(ColorLayer::create(Rgba(), 40, 40),
                                                      ColorLayer::create(Rgba(), 40, 40));
                    // At x 700 the buttons lie beyond the 100 to 600 range that the moving touch
                    // sweeps.
                    button->setPosition(700, 100.0f * i + 50.0f * b);
                    menu->addItem(button);
                }
                layer->addChild(menu);
                // The menu itself plus two buttons of three nodes each, the button and its two
                // colour layers.
                nodes += 1 + 2 * 3;
            }
        }
        // The count stands at 1 + 20 × 21 + 10 × 7 = 491 here, so nine plain nodes are added.
        for (; nodes < 500; ++nodes) {
            scene->addChild(Node::create());
        }
        nodeCount = nodes;
        // Run one frame now so that first-frame work stays out of the measurements.
        runner().runFrame(1.0f / 60);
    }
    ~DispatchScene() { runner().reset(); }

    static SceneRunner& runner() { return SceneRunner::instance(); }
    int nodeCount = 0;
    int heard = 0;
};

// Only the Moved dispatch repeats in the timed loop; one Began before it and one Ended after it
// keep the gesture complete.
void BM_TouchMove(benchmark::State& state) {
    DispatchScene scene;
    EventDispatcher& dispatcher = DispatchScene::runner().getEventDispatcher();
    Touch touch(0, {100, 100});
    std::vector<Touch*> touches{&touch};
    dispatcher.dispatchTouches(Phase::Began, touches);
    float x = 100;
    for (auto _ : state) {
        // Steps 100, 101 and so on up to 600, then wraps to 100, so consecutive samples always
        // differ.
        x = x < 600 ? x + 1 : 100;
        touch.moveTo({x, 300});
        dispatcher.dispatchTouches(Phase::Moved, touches);
    }
    dispatcher.dispatchTouches(Phase::Ended, touches);
    state.counters["nodes"] = scene.nodeCount;
    state.counters["listeners"] = static_cast<double>(dispatcher.listenerCount());
    benchmark::DoNotOptimize(scene.heard);
}
BENCHMARK(BM_TouchMove)->Unit(benchmark::kMicrosecond);

// A touch start, which also asks every menu whether one of its buttons is under the finger.
void BM_TouchBeganAndEnded(benchmark::State& state) {
    DispatchScene scene;
    EventDispatcher& dispatcher = DispatchScene::runner().getEventDispatcher();
    // Each iteration times two dispatches plus making the touch and its vector. Ending the touch
    // every time lets the next pass begin a new gesture.
    for (auto _ : state) {
        Touch touch(0, {100, 100});
        std::vector<Touch*> touches{&touch};
        dispatcher.dispatchTouches(Phase::Began, touches);
        dispatcher.dispatchTouches(Phase::Ended, touches);
    }
    state.counters["nodes"] = scene.nodeCount;
}
BENCHMARK(BM_TouchBeganAndEnded)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
