// Entering level selection of a 150-level pack: the scene built and its first frame drawn
// (the previous screen's release included).
#include "select_fixture.h"

int main() {
    using namespace selectbench;
    LevelSelection setUp;
    printMachine("before");
    engine::SceneRunner& runner = engine::SceneRunner::instance();

    FrameTimes first;
    first.time([&] {
        runner.runWithScene(LevelSelectScene::createScene());
        runner.runFrame(kDt);
    });
    first.print("first entry, nothing cached yet", 0);

    FrameTimes entries;
    for (int i = 0; i < 200; ++i) {
        entries.time([&] {
            runner.replaceScene(LevelSelectScene::createScene());
            runner.runFrame(kDt);
        });
    }
    entries.print("entering level selection of 150 levels", 16);
    printFloor();
    printMachine("after");
    return 0;
}
