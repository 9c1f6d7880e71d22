// Scrolling level selection of a 150-level pack: every frame of drags down the whole list and
// back, and of the flings that follow, with the frame drawn.
#include "select_fixture.h"

namespace {

using Phase = engine::EventDispatcher::TouchPhase;

// A finger moving `dy` a frame for `moves` frames, then lifted (a fling follows) and left
// alone until the list has settled.
void swipe(const selectbench::DrawingFence& fence, std::vector<double>& samples, float fromY,
           float dy, int moves) {
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    engine::Vec2 finger{384, fromY};
    auto frame = [&](Phase phase) {
        auto start = std::chrono::steady_clock::now();
        runner.queueTouch(phase, 0, finger);
        runner.runFrame(selectbench::kDt);
        fence.wait();
        samples.push_back(selectbench::millisecondsSince(start));
    };
    frame(Phase::Began);
    for (int i = 0; i < moves; ++i) {
        finger.y += dy;
        frame(Phase::Moved);
    }
    frame(Phase::Ended);
    for (int i = 0; i < 90; ++i) {
        auto start = std::chrono::steady_clock::now();
        runner.runFrame(selectbench::kDt);
        fence.wait();
        samples.push_back(selectbench::millisecondsSince(start));
    }
}

}  // namespace

int main() {
    using namespace selectbench;
    LevelSelection setUp;
    DrawingFence fence;
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    runner.runWithScene(LevelSelectScene::createScene());
    runner.runFrames(5);

    std::vector<double> samples;
    for (int round = 0; round < 2; ++round) {
        // Up through the list in short strokes, then back down.
        for (int stroke = 0; stroke < 4; ++stroke) {
            swipe(fence, samples, 200, 25, 40);
        }
        for (int stroke = 0; stroke < 4; ++stroke) {
            swipe(fence, samples, 1100, -25, 40);
        }
    }
    printFigures("scrolling level selection, per frame", samples, 4);
    return 0;
}
