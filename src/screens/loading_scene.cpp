/*
 * Reads the level packs while just a background is on screen, so that later screens can take level
 * counts from Common instead of opening files. init draws the background and schedules update; the
 * first update does the counting in one go and hands over to the main menu.
 */
#include "screens/loading_scene.h"

#include <string>

#include "common/common.h"
#include "engine/files.h"
#include "engine/scene_runner.h"
#include "level/load_level_data.h"
#include "screens/main_menu_scene.h"

namespace {

constexpr int kGridsPerMode = 10;

// Entry g of a mode's block in the level-count table; folder is the pack folder (mode + 1).
void countPacks(int folder) {
    for (int grid = 0; grid < kGridsPerMode; ++grid) {
        std::string pack = std::to_string(folder) + "/levelpack_" + std::to_string(grid) + ".txt";
        std::string raw = engine::Files::instance().getStringFromFile(pack);
        // Folder 2, grid 3 reads 2/levelpack_3.txt and fills entry (2 - 1) * 10 + 3 = 13, which
        // selection::levelCount looks up for mode 1, grid 3.
        Common::getInstance()->setLevelCount((folder - 1) * kGridsPerMode + grid,
                                             LoadLevelData::countLevels(raw, folder));
    }
}

}  // namespace

engine::Scene* LoadingScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(LoadingScene::create());
    return scene;
}

bool LoadingScene::init() {
    if (!Layer::init()) {
        return false;
    }
    addDesign();
    scheduleUpdate();
    return true;
}

void LoadingScene::addDesign() {
    Common::addScreenBackground(this, "bg_1.jpg");
}

void LoadingScene::countLevels() {
    countPacks(1);
    countPacks(2);
}

void LoadingScene::update(float dt) {
    (void)dt;
    countLevels();
    // Unscheduled before the switch, so that no later frame counts the packs again.
    unscheduleAllCallbacks();
    engine::SceneRunner::instance().replaceScene(MainMenuScene::createScene());
}
