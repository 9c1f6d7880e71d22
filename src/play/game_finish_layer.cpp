#include "play/game_finish_layer.h"

#include <climits>
#include <string>

#include "common/common.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "play/game_play_scene.h"
#include "play/popup_panel.h"
#include "screens/level_select_scene.h"
#include "screens/rate_popup_layer.h"
#include "screens/selection_screen.h"
#include "store/setting_keys.h"

namespace {

constexpr int kRateEvery = 3;
constexpr int kPopupZ = 100;
// A deep red-orange: 4.5:1 or more against the panel whatever shows through it (its white at
// 200 over the dimmed screen: from (200, 200, 200) over black to (223, 223, 223) over white).
constexpr engine::Rgba kMarkColor{160, 24, 0, 255};
// The figures' own size: a mark is never smaller than what it praises.
constexpr float kNewBestSize = 50;
constexpr float kPerfectSize = 30;

// Between the moves' right end (0.5 of the panel) and its trophy (0.7), shrunk if need be.
void addPerfectMark(engine::Node* panel, float row) {
    const float pw = panel->getContentSize().width;
    auto* mark = engine::Label::create("Perfect!", "Roboto-Bold.ttf", kPerfectSize);
    mark->setTextColor(kMarkColor);
    mark->setPosition(0.6f * pw, row);
    const float room = 0.18f * pw;
    const float width = mark->getContentSize().width;
    if (width > room) {
        mark->setScale(room / width);
    }
    panel->addChild(mark);
}

// A line of its own between the figures and the buttons, as large as the figures: there is no
// room that wide beside them.
void addNewBestMark(engine::Node* panel) {
    const engine::Size size = panel->getContentSize();
    auto* mark = engine::Label::create("New best!", "Roboto-Bold.ttf", kNewBestSize);
    mark->setTextColor(kMarkColor);
    mark->setPosition(0.5f * size.width, 0.33f * size.height);
    panel->addChild(mark);
}

}  // namespace

NewBest NewBest::over(const Row& stored, int move, int time) {
    auto status = stored.find("status");
    // A missing status or one of -1 means there is no record to beat, so both marks stay off.
    if (status == stored.end() || status->second.asInt() == -1) {
        return {};
    }
    // Strictly less, so equalling a record is no new best: 12 moves in 35 s against a stored 12
    // and 40 gives {false, true}.
    return {move < intColumn(stored, "move"), time < intColumn(stored, "time")};
}

GameFinishLayer::~GameFinishLayer() = default;

bool GameFinishLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    setCoversWhatIsBeneath(true);  // the cleared board stays still beneath
    return true;
}

void GameFinishLayer::addDesign(int move, int time, NewBest newBest, bool perfect) {
    engine::Node* panel =
        addPopupPanel(this, engine::Rgba{255, 255, 255, 200}, PanelEntrance::ScaleIn);
    const float pw = panel->getContentSize().width;
    const float ph = panel->getContentSize().height;
    addPopupTitle(panel, "CLEAR!");
    const std::string texts[] = {"Move:" + std::to_string(move),
                                 "Time:" + Common::timeToString(static_cast<float>(time))};
    const float rows[] = {0.6f * ph, 0.45f * ph};
    for (int i = 0; i < 2; ++i) {
        auto* label = engine::Label::create(texts[i], "Roboto-Regular.ttf", 50);
        label->setTextColor(kPanelGreen);
        label->setAnchorPoint({1, 0.5f});
        label->setPosition(0.5f * pw, rows[i]);
        panel->addChild(label);
    }
    for (float row : rows) {
        auto* best = engine::Sprite::create("icon_best.png");
        best->setAnchorPoint({0, 0.5f});
        best->setPosition(0.7f * pw, row);
        panel->addChild(best);
    }
    if (perfect) {
        addPerfectMark(panel, rows[0]);
    }
    if (newBest.move || newBest.time) {
        addNewBestMark(panel);
    }
    addButtons(panel);
    countClear();
}

void GameFinishLayer::addButtons(engine::Node* panel) {
    const engine::Size size = panel->getContentSize();
    auto* home = createHomeButton();
    home->setPosition(0.2f * size.width, 0.2f * size.height);
    auto* replay = createReplayButton();
    replay->setPosition(0.5f * size.width, 0.2f * size.height);
    auto* next = createContinueButton();
    next->setPosition(0.8f * size.width, 0.2f * size.height);
    auto* menu = engine::Menu::create({home, replay, next});
    // With the menu at the panel's origin, the buttons' positions count in the panel's own
    // coordinates.
    menu->setPosition(0, 0);
    panel->addChild(menu);
}

engine::ImageButton* GameFinishLayer::createContinueButton() {
    engine::Settings& settings = engine::Settings::instance();
    const int level = settings.getInt(setting::kLevelSelect, setting::kSelectDefault);
    // Levels count from zero: in a pack of 100, level 98 leads to 99, while at level 99 the sum
    // equals the count and the button moves on to another grid.
    if (level + 1 != GamePlayScene::levelCount()) {
        return GamePlayScene::createLevelButton("icon_continue_1.png", "icon_continue_2.png",
                                                level + 1);
    }
    // Past the last level of a pack: the first level of the next grid of the mode, or back to
    // the list after the largest grid.
    return engine::ImageButton::create(
        "icon_continue_1.png", "icon_continue_2.png", [](engine::Node*) {
            engine::Settings& stored = engine::Settings::instance();
            const int mode = stored.getInt(setting::kModeSelect, setting::kSelectDefault);
            const int grid = stored.getInt(setting::kGridSelect, setting::kSelectDefault) + 1;
            engine::SceneRunner& runner = engine::SceneRunner::instance();
            // A count of 0 means that there is no next grid to play. The stored grid is left
            // alone, so the list opens on the one just finished.
            if (selection::levelCount(mode, grid) == 0) {
                runner.replaceScene(LevelSelectScene::createScene());
                return;
            }
            // Both values must be stored before createScene(), because the new screen reads them
            // while it is being built.
            stored.setInt(setting::kGridSelect, grid);
            stored.setInt(setting::kLevelSelect, 0);
            runner.replaceScene(GamePlayScene::createScene());
        });
}

// Every third clear asks for a rating, until the player has answered.
void GameFinishLayer::countClear() {
    engine::Settings& settings = engine::Settings::instance();
    int cleared = settings.getInt(setting::kFinishCount, setting::kFinishCountDefault);
    // Stops at INT_MAX, since signed overflow is undefined.
    if (cleared < INT_MAX) {
        ++cleared;
    }
    settings.setInt(setting::kFinishCount, cleared);
    // Asks at clears 3, 6, 9 and so on. INT_MAX is not divisible by 3, so a count stuck there no
    // longer asks.
    if (cleared % kRateEvery == 0 && !settings.getBool(setting::kRated, setting::kRatedDefault)) {
        if (auto* popup = RatePopupLayer::create()) {
            addChild(popup, kPopupZ);
        }
    }
}
