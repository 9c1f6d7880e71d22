// One frame of the play screen during play: animated background, 14 x 14 board with pipes.
#include "board/game_layer.h"
#include "play_scene.h"

namespace {

// Lays every pair but the last along its solution, as a player would with a finger.
void drawPipes() {
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    GameOption* option = GameOption::getInstance();
    GameLayer* board = GameLayer::getInstance();
    auto record = option->getLevelData();
    using Phase = engine::EventDispatcher::TouchPhase;
    for (auto it = record.begin(); it != record.end(); ++it) {
        if (it->first == 0 || std::next(it) == record.end()) {
            continue;
        }
        const auto& path = it->second;
        for (size_t i = 0; i < path.size(); ++i) {
            auto at = board->convertToWorldSpace(option->getPoint(LoadLevelData::toInt(path[i])));
            runner.queueTouch(i == 0 ? Phase::Began : Phase::Moved, 0, at);
            runner.runFrame(runner.getFrameInterval());
            if (i + 1 == path.size()) {
                runner.queueTouch(Phase::Ended, 0, at);
                runner.runFrame(runner.getFrameInterval());
            }
        }
    }
}

}  // namespace

int main() {
    SQLiteHelper* database = playbench::startPlayBench();
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    runner.runWithScene(GamePlayScene::createScene());
    runner.runFrames(2);
    if (!playbench::levelLoaded()) {
        engine::stopHeadless();
        return 1;
    }
    drawPipes();
    runner.runFrames(120);  // both fruit chains on their way

    std::vector<double> samples;
    for (int frame = 0; frame < 1200; ++frame) {
        auto begin = std::chrono::steady_clock::now();
        runner.runFrame(runner.getFrameInterval());
        samples.push_back(playbench::millisecondsSince(begin));
    }
    playbench::printFigures("a 14x14 play screen frame", samples, 6);
    engine::stopHeadless();
    database->release();
    return 0;
}
