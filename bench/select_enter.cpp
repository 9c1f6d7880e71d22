// Entering level selection of a 150-level pack: the scene built and its first frame drawn
// (the previous screen's release included).
#include "select_fixture.h"

int main() {
    using namespace selectbench;
    LevelSelection setUp;
    DrawingFence fence;
    engine::SceneRunner& runner = engine::SceneRunner::instance();

    auto start = std::chrono::steady_clock::now();
    runner.runWithScene(LevelSelectScene::createScene());
    runner.runFrame(kDt);
    fence.wait();
    std::printf("first entry (pictures and text not cached yet): %.3f ms\n",
                millisecondsSince(start));

    std::vector<double> samples;
    for (int i = 0; i < 200; ++i) {
        start = std::chrono::steady_clock::now();
        runner.replaceScene(LevelSelectScene::createScene());
        runner.runFrame(kDt);
        fence.wait();
        samples.push_back(millisecondsSince(start));
    }
    printFigures("enter level selection", samples, 16);
    return 0;
}
