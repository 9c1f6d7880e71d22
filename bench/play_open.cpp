// Opening the play screen of a 14 x 14 level: the scene built and its first frame drawn.
#include "play_scene.h"

int main() {
    SQLiteHelper* database = playbench::startPlayBench();
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    runner.runWithScene(GamePlayScene::createScene());
    runner.runFrames(3);  // pictures and fonts loaded once, as after the menus
    if (!playbench::levelLoaded()) {
        engine::stopHeadless();
        return 1;
    }

    std::vector<double> samples;
    for (int run = 0; run < 200; ++run) {
        auto begin = std::chrono::steady_clock::now();
        runner.replaceScene(GamePlayScene::createScene());
        runner.runFrame(runner.getFrameInterval());
        samples.push_back(playbench::millisecondsSince(begin));
    }
    playbench::printFigures("open a 14x14 play screen", samples, 16);
    engine::stopHeadless();
    database->release();
    return 0;
}
