// Opening the play screen of a 14 x 14 level: the scene built and its first frame drawn.
#include "play_scene.h"

int main(int argc, char** argv) {
    SQLiteHelper* database = playbench::startPlayBench(argc > 1 ? argv[1] : nullptr);
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    runner.runWithScene(GamePlayScene::createScene());
    runner.runFrames(3);  // pictures and fonts loaded once, as after the menus
    // Checked once a scene has been created and run, because startPlayBench only stores the level
    // selection.
    if (!playbench::levelLoaded()) {
        engine::stopHeadless();
        return 1;
    }

    // Drains the drawing queued by the warm-up frames; otherwise the first sample would pay for
    // it.
    playbench::finishDrawing();
    std::vector<double> samples;
    std::vector<double> cpu;
    std::vector<double> building;
    for (int run = 0; run < 200; ++run) {
        auto begin = std::chrono::steady_clock::now();
        double cpuBegin = playbench::processCpuMilliseconds();
        engine::Scene* scene = GamePlayScene::createScene();
        // Shares its start with the full sample, so it is a part of that figure: 4 ms here within
        // a 10 ms opening leaves 6 ms for switching scenes and drawing.
        building.push_back(playbench::millisecondsSince(begin));
        runner.replaceScene(scene);
        runner.runFrame(runner.getFrameInterval());
        // Must precede both clock readings below, or the frame's rasterising would slip into the
        // next run.
        playbench::finishDrawing();
        samples.push_back(playbench::millisecondsSince(begin));
        cpu.push_back(playbench::processCpuMilliseconds() - cpuBegin);
    }
    std::printf("machine load %s\n", playbench::machineLoad().c_str());
    // The goal of 16 ms is held against the median, and a miss is printed without changing the
    // exit status.
    playbench::printFigures("open a 14x14 play screen", samples, 16);
    playbench::printFigures("  the same openings in CPU time of all threads", cpu, 0);
    playbench::printFigures("  of which building the scene (no drawing)", building, 0);
    engine::stopHeadless();
    database->release();
    return 0;
}
