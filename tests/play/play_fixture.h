// The play screen under test: real settings, a real progress database, the real level packs,
// touches at design coordinates and a settable calendar day.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/game_layer.h"
#include "common/common.h"
#include "engine/audio.h"
#include "engine/automation.h"
#include "engine/files.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "level/game_option.h"
#include "level/load_level_data.h"
#include "play/game_play_scene.h"
#include "screens/loading_scene.h"
#include "store/sqlite_helper.h"
#include "support/node_search.h"
#include "support/stage_schema.h"

namespace playtest {

// Design points of the buttons, from the layout fractions of the 768 x 1366 frame.
constexpr float kW = 768, kH = 1366;
inline const engine::Vec2 kPauseButton{0.1f * kW, 0.1f * kH};
inline const engine::Vec2 kPreviousButton{0.35f * kW, 0.1f * kH};
inline const engine::Vec2 kReplayButton{0.5f * kW, 0.1f * kH};
inline const engine::Vec2 kNextButton{0.65f * kW, 0.1f * kH};
inline const engine::Vec2 kHintButton{0.9f * kW, 0.1f * kH};
inline const engine::Vec2 kUndoButton{0.9f * kW, 0.91f * kH};
// Overlay panels (pause and level-cleared): 0.8 W x 0.5 H centred in the window.
inline engine::Vec2 overlayPanelPoint(float fx, float fy) {
    return {0.1f * kW + fx * 0.8f * kW, 0.25f * kH + fy * 0.5f * kH};
}
// The rate popup's panel: 0.7 W x 0.4 W centred in the window.
inline engine::Vec2 ratePanelPoint(float fx, float fy) {
    return {0.15f * kW + fx * 0.7f * kW, 0.5f * kH - 0.2f * kW + fy * 0.4f * kW};
}

// Local midday of a calendar day, as the device clock would give it.
inline std::time_t localDay(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

inline std::time_t gNow = 0;
inline std::time_t testClock() {
    return gNow;
}

using testsupport::nodesOf;

class PlayTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        if (GameOption::getInstance() == nullptr) {
            new GameOption();  // process-wide, as at launch
        }
    }

    // render: draw through the offscreen window (screenshots); otherwise nothing is drawn.
    void SetUp() override { start(false); }

    void start(bool render) {
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("dotweave-play-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir_);
        engine::HeadlessOptions options;
        options.render = render;
        options.dataDir = dataDir_.string();
        options.searchPaths = {"data", "res", "fonts", "sound"};
        engine::startHeadless(options);
        openDatabase();
        gNow = localDay(2016, 3, 5);
        Common::setTimeSource(&testClock);
        LoadingScene::countLevels();
    }

    void TearDown() override {
        engine::stopHeadless();
        Common::setTimeSource(nullptr);
        if (database_ != nullptr) {
            database_->release();
            database_ = nullptr;
        }
        std::filesystem::remove_all(dataDir_);
    }

    // The working database: the shipped schema, empty.
    void openDatabase() {
        std::string path = (dataDir_ / "stage").string();
        ASSERT_NO_FATAL_FAILURE(testsupport::createStageSchema(path));
        database_ = new SQLiteHelper(path);
    }

    static engine::Settings& settings() { return engine::Settings::instance(); }
    static engine::SceneRunner& runner() { return engine::SceneRunner::instance(); }

    // Opens the play screen of the stored selection, as level selection does.
    static GamePlayScene* openPlay(int mode = 0, int grid = 0, int level = 0) {
        settings().setInt("Mode_Select", mode);
        settings().setInt("Grid_Select", grid);
        settings().setInt("Level_Select", level);
        runner().runWithScene(GamePlayScene::createScene());
        runner().runFrame(kDt);
        return play();
    }

    // The play screen of the running scene.
    static GamePlayScene* play() {
        auto found = nodesOf<GamePlayScene>(runner().getRunningScene());
        return found.empty() ? nullptr : found.front();
    }

    static GameLayer* board() {
        GamePlayScene* screen = play();
        return screen ? screen->getGameLayer() : nullptr;
    }

    // Every label text of the running scene that starts with `prefix`.
    static std::vector<std::string> texts(const std::string& prefix) {
        std::vector<std::string> out;
        for (engine::Label* label : nodesOf<engine::Label>(runner().getRunningScene())) {
            if (label->getString().rfind(prefix, 0) == 0 && label->isVisibleInTree()) {
                out.push_back(label->getString());
            }
        }
        return out;
    }
    // The one label of the play screen itself starting with `prefix` ("" when none).
    static std::string playText(const std::string& prefix) {
        for (engine::Node* child : play()->getChildren()) {
            auto* label = dynamic_cast<engine::Label*>(child);
            if (label && label->getString().rfind(prefix, 0) == 0) {
                return label->getString();
            }
        }
        return "";
    }

    template <class T>
    static T* overlay() {
        auto found = nodesOf<T>(runner().getRunningScene());
        return found.empty() ? nullptr : found.front();
    }

    static void frames(int count) {
        for (int i = 0; i < count; ++i) {
            runner().runFrame(kDt);
        }
    }
    static void touch(engine::EventDispatcher::TouchPhase phase, engine::Vec2 point,
                      int finger = 0) {
        runner().queueTouch(phase, finger, point);
        runner().runFrame(kDt);
    }
    static void tap(engine::Vec2 point) {
        touch(engine::EventDispatcher::TouchPhase::Began, point);
        touch(engine::EventDispatcher::TouchPhase::Ended, point);
    }
    static void backKey() {
        runner().queueKeyReleased(engine::KeyCode::Back);
        runner().runFrame(kDt);
    }

    // The board of the state dump, as the automation interface writes it.
    static nlohmann::json boardDump() {
        return nlohmann::json::parse(engine::Automation::instance().stateDumpJson())["board"];
    }

    // Where a cell of the board shows on screen (through its rotation and scale).
    static engine::Vec2 cellPoint(int cell) {
        return board()->convertToWorldSpace(GameOption::getInstance()->getPoint(cell));
    }
    // One gesture through the cells, finger lifted on the last.
    static void drag(const std::vector<int>& cells) {
        using Phase = engine::EventDispatcher::TouchPhase;
        ASSERT_FALSE(cells.empty()) << "no cells to drag through (is the level pack there?)";
        touch(Phase::Began, cellPoint(cells.front()));
        for (size_t i = 1; i < cells.size(); ++i) {
            touch(Phase::Moved, cellPoint(cells[i]));
        }
        touch(Phase::Ended, cellPoint(cells.back()));
    }
    // The stored solution path of every pair; none for a damaged level.
    static std::vector<std::vector<int>> solution() {
        std::vector<std::vector<int>> paths;
        for (const auto& [field, items] : GameOption::getInstance()->getLevelData()) {
            if (field == 0) {
                continue;
            }
            std::vector<int> path;
            for (const std::string& item : items) {
                path.push_back(LoadLevelData::toInt(item));
            }
            paths.push_back(path);
        }
        return paths;
    }
    // The first `cells` cells of pair 1's solution; empty, and a failure, without pairs.
    static std::vector<int> firstPipe(size_t cells = SIZE_MAX) {
        auto paths = solution();
        if (paths.empty() || paths[0].size() < std::min<size_t>(cells, 2)) {
            ADD_FAILURE() << "the level has no pairs (is the level pack there?)";
            return {};
        }
        auto& path = paths[0];
        path.resize(std::min(cells, path.size()));
        return path;
    }
    // Draws every pair but the last along its solution.
    static void solveAllButLast() {
        auto paths = solution();
        for (size_t i = 0; i + 1 < paths.size(); ++i) {
            drag(paths[i]);
        }
    }
    static void solve() {
        for (const auto& path : solution()) {
            drag(path);
        }
    }

    static constexpr float kDt = 1.0f / 60;
    std::filesystem::path dataDir_;
    SQLiteHelper* database_ = nullptr;
};

}  // namespace playtest
