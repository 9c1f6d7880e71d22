// Scrolling level selection of a 150-level pack: every frame of drags down the whole list and
// back, and of the flings that follow, with the frame drawn.
#include "select_fixture.h"

namespace {

using Phase = engine::EventDispatcher::TouchPhase;

// A finger moving `dy` a frame for `moves` frames, then lifted (a fling follows) and left
// alone until the list has settled.
void swipe(selectbench::FrameTimes& times, float fromY, float dy, int moves) {
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    engine::Vec2 finger{384, fromY};
    auto frame = [&](Phase phase) {
        times.time([&] {
            runner.queueTouch(phase, 0, finger);
            runner.runFrame(selectbench::kDt);
        });
    };
    frame(Phase::Began);
    for (int i = 0; i < moves; ++i) {
        finger.y += dy;
        frame(Phase::Moved);
    }
    frame(Phase::Ended);
    for (int i = 0; i < 90; ++i) {
        times.time([&] { runner.runFrame(selectbench::kDt); });
    }
}

}  // namespace

int main() {
    using namespace selectbench;
    LevelSelection setUp;
    printMachine("before");
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    runner.runWithScene(LevelSelectScene::createScene());
    runner.runFrames(5);

    FrameTimes times;
    for (int round = 0; round < 2; ++round) {
        // Up through the list in short strokes, then back down.
        for (int stroke = 0; stroke < 4; ++stroke) {
            swipe(times, 200, 25, 40);
        }
        for (int stroke = 0; stroke < 4; ++stroke) {
            swipe(times, 1100, -25, 40);
        }
    }
    times.print("scrolling level selection of 150 levels, every frame", 4);
    printFloor();
    printMachine("after");
    return 0;
}
