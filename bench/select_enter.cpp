// Entering level selection of a 150-level pack from stage selection, as a tap on a stage row
// does: the scene built and its first frame drawn (stage selection's release included).
#include "engine/settings.h"
#include "screens/stage_select_scene.h"
#include "select_fixture.h"
#include "store/setting_keys.h"

namespace {

// Stage selection shown and fully drawn, so none of its drawing is charged to the entry.
void showStageSelection(const selectbench::DrawingFence& fence) {
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    runner.replaceScene(StageSelectScene::createScene());
    runner.runFrames(2);
    fence.wait();
}

void enterLevelSelection() {
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    runner.replaceScene(LevelSelectScene::createScene());
    runner.runFrame(selectbench::kDt);
}

// The game's own part of the entry: the screen and its rows, the progress queries included.
void buildLevelSelection() {
    engine::SceneRunner::instance().replaceScene(LevelSelectScene::createScene());
}

}  // namespace

int main() {
    using namespace selectbench;
    LevelSelection setUp;
    printMachine("before");
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    runner.runWithScene(engine::Scene::create());
    runner.runFrame(kDt);

    DrawingFence fence;
    showStageSelection(fence);
    FrameTimes first;
    first.time(enterLevelSelection);
    first.print("first entry (box pictures not loaded yet)", 0);

    FrameTimes entries;
    for (int i = 0; i < 200; ++i) {
        showStageSelection(fence);
        entries.time(enterLevelSelection);
    }
    entries.print("entering level selection of 150 levels", 8);

    // A player coming back to level 121: the list opens scrolled to it.
    engine::Settings::instance().setInt(setting::lastLevelKey(0, 0), 120);
    FrameTimes deep;
    for (int i = 0; i < 200; ++i) {
        showStageSelection(fence);
        deep.time(enterLevelSelection);
    }
    deep.print("entering it back at level 121, scrolled there", 8);

    FrameTimes builds;
    for (int i = 0; i < 200; ++i) {
        showStageSelection(fence);
        builds.time(buildLevelSelection);
        runner.runFrame(kDt);
    }
    builds.print("the screen built, before its first frame", 0);
    printFloor();
    printMachine("after");
    return 0;
}
