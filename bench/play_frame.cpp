// One frame of the play screen during play: animated background, 14 x 14 board with pipes;
// with a stroke in progress and with the clear's glow, each against plain frames.
#include "board/clear_glow.h"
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

void measureFrames(int count, std::vector<double>& samples, std::vector<double>& cpu,
                   std::vector<double>* own = nullptr) {
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    for (int frame = 0; frame < count; ++frame) {
        auto begin = std::chrono::steady_clock::now();
        double cpuBegin = playbench::processCpuMilliseconds();
        double ownBegin = playbench::threadCpuMilliseconds();
        runner.runFrame(runner.getFrameInterval());
        if (own != nullptr) {
            own->push_back(playbench::threadCpuMilliseconds() - ownBegin);
        }
        playbench::finishDrawing();
        samples.push_back(playbench::millisecondsSince(begin));
        cpu.push_back(playbench::processCpuMilliseconds() - cpuBegin);
    }
}

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// The last pair's dots and solution, on screen.
std::vector<engine::Vec2> lastPairPath() {
    GameOption* option = GameOption::getInstance();
    GameLayer* board = GameLayer::getInstance();
    std::vector<engine::Vec2> path;
    const auto record = option->getLevelData();  // a copy: the loop below reads into it
    for (const std::string& item : std::prev(record.end())->second) {
        path.push_back(board->convertToWorldSpace(option->getPoint(LoadLevelData::toInt(item))));
    }
    return path;
}

// Play frames with a stroke in progress (the last pair's pipe half drawn, the finger on the
// move along it, the circle under it) against plain play frames, in alternating blocks, so
// that the machine's drift falls on both alike. The plain frames are those measured above:
// every pair but the last drawn. Undo takes each stroke back before the next plain block.
void strokeAgainstPlain() {
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    GameLayer* board = GameLayer::getInstance();
    const std::vector<engine::Vec2> path = lastPairPath();
    const size_t half = std::max<size_t>(2, path.size() / 2);
    using Phase = engine::EventDispatcher::TouchPhase;
    std::vector<double> plain, plainCpu, plainOwn, stroke, strokeCpu, strokeOwn;
    for (int block = 0; block < 6; ++block) {
        measureFrames(100, plain, plainCpu, &plainOwn);
        runner.queueTouch(Phase::Began, 0, path[0]);
        runner.runFrame(runner.getFrameInterval());
        // A quarter of a cell a frame, out along the path and back, so cells are entered and
        // left as a drawing finger does.
        int at = 0;
        int direction = 1;
        for (int frame = 0; frame < 100; ++frame) {
            at += direction;
            if (at == 0 || at == static_cast<int>(4 * (half - 1))) {
                direction = -direction;
            }
            const size_t cell = static_cast<size_t>(at / 4);
            const float part = static_cast<float>(at % 4) / 4;
            const engine::Vec2 next = path[std::min(cell + 1, path.size() - 1)];
            runner.queueTouch(Phase::Moved, 0, path[cell] + (next - path[cell]) * part);
            std::vector<double> one, oneCpu, oneOwn;
            measureFrames(1, one, oneCpu, &oneOwn);
            stroke.push_back(one[0]);
            strokeCpu.push_back(oneCpu[0]);
            strokeOwn.push_back(oneOwn[0]);
        }
        runner.queueTouch(Phase::Ended, 0, path[0]);
        runner.runFrame(runner.getFrameInterval());
        board->undo();
        runner.runFrame(runner.getFrameInterval());
    }
    playbench::printFigures("  plain play frames, in blocks between the strokes", plain, 0);
    playbench::printFigures("  frames with a stroke in progress and the finger circle", stroke, 0);
    const double clock = median(stroke) / median(plain);
    const double cpu = median(strokeCpu) / median(plainCpu);
    const double own = median(strokeOwn) / median(plainOwn);
    std::printf(
        "  stroke frame / plain frame: %.3f on the clock, %.3f in CPU time (goal <= 1.05 both): "
        "%s; %.3f in the game's own thread\n",
        clock, cpu, clock <= 1.05 && cpu <= 1.05 ? "met" : "MISSED", own);
}

// Play frames with the clear's glow running over the board (started again as each one ends)
// against plain play frames, in alternating blocks as above.
void glowAgainstPlain() {
    GameLayer* board = GameLayer::getInstance();
    std::vector<double> plain, plainCpu, glow, glowCpu;
    for (int block = 0; block < 6; ++block) {
        measureFrames(100, plain, plainCpu);
        for (int frame = 0; frame < 100; ++frame) {
            for (engine::Node* child : board->getChildren()) {
                auto* ended = dynamic_cast<ClearGlow*>(child);
                if (ended != nullptr && ended->isDone()) {
                    ended->removeFromParent();
                }
            }
            if (frame % 40 == 0) {
                board->playClearGlow();
            }
            measureFrames(1, glow, glowCpu);
        }
        engine::SceneRunner::instance().runFrames(40);  // the last glow ends
    }
    playbench::printFigures("  plain play frames, in blocks between the glows", plain, 0);
    playbench::printFigures("  frames with the clear's glow running", glow, 0);
    const double clock = median(glow) / median(plain);
    const double cpu = median(glowCpu) / median(plainCpu);
    std::printf(
        "  glow frame / plain frame: %.3f on the clock, %.3f in CPU time (goal <= 1.05 both): "
        "%s\n",
        clock, cpu, clock <= 1.05 && cpu <= 1.05 ? "met" : "MISSED");
}

// Hides everything of the play screen but its first child, the background picture.
void showOnlyBackground() {
    engine::Node* screen = GameLayer::getInstance()->getParent();
    bool first = true;
    for (engine::Node* child : screen->getChildren()) {
        child->setVisible(first);
        first = false;
    }
}

struct Medians {
    double clock = -1;
    double cpu = -1;
    double own = -1;
};

// The median frame of a 14x14 play screen being played in a window of `window` pixels.
Medians playFrames(const char* packRoot, engine::Size window, bool withBaseline) {
    SQLiteHelper* database = playbench::startPlayBench(packRoot, window);
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    runner.runWithScene(GamePlayScene::createScene());
    runner.runFrames(2);
    if (!playbench::levelLoaded()) {
        engine::stopHeadless();
        database->release();
        return {};
    }
    drawPipes();
    runner.runFrames(120);  // both fruit chains on their way

    playbench::finishDrawing();
    std::vector<double> samples;
    std::vector<double> cpu;
    std::vector<double> own;
    measureFrames(1200, samples, cpu, &own);
    const engine::Size frame = runner.getWindowSize();
    std::printf("%.0fx%.0f window pixels, a %.0f x %.0f frame; machine load %s\n", window.width,
                window.height, frame.width, frame.height, playbench::machineLoad().c_str());
    playbench::printFigures("a 14x14 play screen frame", samples, 6);
    playbench::printFigures("  the same frames in CPU time of all threads", cpu, 0);
    playbench::printFigures("  the game's own thread, up to handing the frame over", own, 0);

    if (withBaseline && window.height == 1366) {
        strokeAgainstPlain();
        glowAgainstPlain();
    }
    if (withBaseline) {
        // Baseline in the same run: the background picture alone, one full-window fill. On a
        // busy machine the ratio says more than the clock.
        std::vector<double> baseSamples;
        std::vector<double> baseCpu;
        showOnlyBackground();
        measureFrames(300, baseSamples, baseCpu);
        playbench::printFigures("  baseline: the background picture alone", baseSamples, 0);
        std::printf("  play frame / baseline: %.2f on the clock, %.2f in CPU time\n",
                    median(samples) / median(baseSamples), median(cpu) / median(baseCpu));
    }
    engine::stopHeadless();
    database->release();
    return {median(samples), median(cpu), median(own)};
}

}  // namespace

int main(int argc, char** argv) {
    const char* packRoot = argc > 1 ? argv[1] : nullptr;
    const Medians before = playFrames(packRoot, {768, 1366}, true);
    // A 19.5:9 phone: a taller frame, and a quarter more pixels than the 9:16 window.
    const Medians tall = playFrames(packRoot, {780, 1688}, true);
    // The 9:16 window again: the load of a shared machine drifts; the ratio is to both runs.
    const Medians after = playFrames(packRoot, {768, 1366}, false);
    if (before.clock <= 0 || tall.clock <= 0 || after.clock <= 0) {
        return 1;
    }
    const double clock = tall.clock / ((before.clock + after.clock) / 2);
    const double cpu = tall.cpu / ((before.cpu + after.cpu) / 2);
    const double own = tall.own / ((before.own + after.own) / 2);
    // The clock waits for cores other programs hold; the CPU time is the work itself, most of it
    // the software rasteriser's, which grows with the pixels (a quarter more here).
    std::printf(
        "780x1688 frame / 768x1366 frame: %.2f on the clock, %.2f in CPU time, %.2f in "
        "the game's own thread (goal <= 1.15): %s\n",
        clock, cpu, own, cpu <= 1.15 ? "met" : "MISSED");
    return 0;
}
