// GameBot: a player that runs the whole game in this process, headless, and plays it by touches
// at design coordinates, watching it through the state dump. Every check it makes that fails is
// kept as a line in faults(), so long runs report everything they saw instead of stopping.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/swipe_samples.h"
#include "board/board_dump.h"
#include "board/game_layer.h"
#include "engine/automation.h"
#include "engine/files.h"
#include "engine/headless.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "level/game_option.h"
#include "level/load_level_data.h"
#include "play/game_finish_layer.h"
#include "play/game_play_scene.h"
#include "screens/app_delegate.h"
#include "store/setting_keys.h"
#include "store/sqlite_helper.h"

namespace e2e {

using Json = nlohmann::json;

constexpr int kModes = 2;  // the playable ones
constexpr int kGrids = 10;

inline std::string packPath(int mode, int grid) {
    return std::to_string(mode + 1) + "/levelpack_" + std::to_string(grid) + ".txt";
}

// A level's board size and the solution path of each pair, read with the game's own reader.
struct LevelSolution {
    int size = 0;
    std::vector<std::vector<int>> paths;
    bool empty() const { return paths.empty(); }
};

inline LevelSolution readSolution(int mode, int grid, int level) {
    LevelSolution solution;
    LevelRecord record = LoadLevelData::LoadLevelMap(packPath(mode, grid), level);
    if (record.empty() || record[0].empty()) {
        return solution;
    }
    solution.size = LoadLevelData::toInt(record[0][0]);
    for (const auto& [field, items] : record) {
        if (field == 0) {
            continue;
        }
        std::vector<int> path;
        for (const std::string& item : items) {
            path.push_back(LoadLevelData::toInt(item));
        }
        solution.paths.push_back(std::move(path));
    }
    return solution;
}

// What the real SQLite file "stage" holds for one level.
struct StoredRecord {
    bool found = false;
    int move = 0;
    int time = 0;
    int star = 0;
};

class ProgressFile {
public:
    explicit ProgressFile(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~ProgressFile() { sqlite3_close(db_); }
    ProgressFile(const ProgressFile&) = delete;
    ProgressFile& operator=(const ProgressFile&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    StoredRecord record(int mode, int grid, int level) const {
        StoredRecord result;
        sqlite3_stmt* statement =
            prepare("SELECT move, time, star FROM info WHERE mode = ? AND grid = ? AND level = ?");
        if (!statement) {
            return result;
        }
        sqlite3_bind_int(statement, 1, mode);
        sqlite3_bind_int(statement, 2, grid);
        sqlite3_bind_int(statement, 3, level);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            result.found = true;
            result.move = sqlite3_column_int(statement, 0);
            result.time = sqlite3_column_int(statement, 1);
            result.star = sqlite3_column_int(statement, 2);
        }
        sqlite3_finalize(statement);
        return result;
    }
    int rowCount() const {
        sqlite3_stmt* statement = prepare("SELECT COUNT(*) FROM info");
        if (!statement) {
            return -1;
        }
        int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        return count;
    }

private:
    sqlite3_stmt* prepare(const char* sql) const {
        sqlite3_stmt* statement = nullptr;
        if (!db_ || sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
            return nullptr;
        }
        return statement;
    }
    sqlite3* db_ = nullptr;
};

// A node of the state dump that the bot looks for.
struct Found {
    bool ok = false;
    engine::Vec2 at;
    std::string text;
};

class GameBot {
public:
    // Starts the game on `dataDir` (kept; the caller owns it) as the native entry would, with
    // `firstAssetRoot` (if any) searched before the shipped assets; drawing off unless `render`;
    // in a window of `window` pixels.
    explicit GameBot(const std::string& dataDir, const std::string& firstAssetRoot = "",
                     bool render = false, engine::Size window = {768, 1366}) {
        engine::HeadlessOptions options;
        options.dataDir = dataDir;
        options.render = render;
        options.windowWidth = static_cast<int>(window.width);
        options.windowHeight = static_cast<int>(window.height);
        engine::startHeadless(options);
        if (!firstAssetRoot.empty()) {
            std::vector<std::string> roots = engine::Files::instance().getAssetRoots();
            roots.insert(roots.begin(), firstAssetRoot);
            engine::Files::instance().setAssetRoots(roots);
        }
        // What a real process would start without: the long-lived objects of an earlier run.
        delete SQLiteHelper::getInstance();
        delete GameOption::getInstance();
        app_ = std::make_unique<AppDelegate>();
        launched_ = app_->didFinishLaunching();
        if (!launched_) {
            fault("the launch failed");
            return;
        }
        if (!waitForScene("MainMenuScene", 30)) {
            fault("no main menu after start, scene " + sceneName());
        }
    }
    ~GameBot() {
        engine::stopHeadless();
        delete SQLiteHelper::getInstance();
        delete GameOption::getInstance();
    }
    GameBot(const GameBot&) = delete;
    GameBot& operator=(const GameBot&) = delete;

    bool launched() const { return launched_; }
    const std::vector<std::string>& faults() const { return faults_; }
    void fault(const std::string& what) {
        if (faults_.size() < 200) {
            faults_.push_back(where_ + what);
        }
    }
    // Prefix of later fault lines (the level being played).
    void setWhere(const std::string& where) { where_ = where.empty() ? "" : where + ": "; }
    unsigned long frameCount() const { return engine::SceneRunner::instance().getFrameCount(); }

    // --- input and frames ------------------------------------------------------------------

    void frames(int count) {
        engine::SceneRunner& runner = engine::SceneRunner::instance();
        for (int i = 0; i < count; ++i) {
            if (!frameSeconds) {
                runner.runFrame(runner.getFrameInterval());
                continue;
            }
            auto start = std::chrono::steady_clock::now();
            runner.runFrame(runner.getFrameInterval());
            frameSeconds->push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    // When set, the wall time of every frame run is appended here (benchmarks).
    std::vector<double>* frameSeconds = nullptr;
    void touch(engine::EventDispatcher::TouchPhase phase, engine::Vec2 at) {
        engine::SceneRunner::instance().queueTouch(phase, 0, at);
        frames(1);
    }
    void tap(engine::Vec2 at) {
        touch(engine::EventDispatcher::TouchPhase::Began, at);
        touch(engine::EventDispatcher::TouchPhase::Ended, at);
    }
    void key(int code) {
        engine::SceneRunner::instance().queueKeyReleased(static_cast<engine::KeyCode>(code));
        frames(1);
    }
    // How the bot draws a pair: a move event on every cell, or a quick swipe.
    enum class Stroke { EveryCell, Swipe };
    Stroke stroke = Stroke::EveryCell;

    // Finger down on the first point, one move event per later point, up on the last.
    void drag(const std::vector<engine::Vec2>& points) {
        using Phase = engine::EventDispatcher::TouchPhase;
        if (points.empty()) {
            return;
        }
        touch(Phase::Began, points.front());
        for (size_t i = 1; i < points.size(); ++i) {
            touch(Phase::Moved, points[i]);
        }
        touch(Phase::Ended, points.back());
    }
    // A quick finger along the cells: down on the first, one sample at each turn, up on the
    // last; the board fills in the cells between.
    void swipe(const std::vector<int>& cells) {
        using Phase = engine::EventDispatcher::TouchPhase;
        const std::vector<int> samples = testsupport::swipeSamples(cells, 0);
        if (samples.empty()) {
            return;
        }
        touch(Phase::Began, cellPoint(samples.front()));
        for (size_t i = 1; i + 1 < samples.size(); ++i) {
            touch(Phase::Moved, cellPoint(samples[i]));
        }
        touch(Phase::Ended, cellPoint(samples.back()));
    }

    // --- observing -------------------------------------------------------------------------

    Json dump() const { return Json::parse(engine::Automation::instance().stateDumpJson()); }
    std::string sceneName() const {
        engine::Scene* scene = engine::SceneRunner::instance().getRunningScene();
        if (!scene) {
            return "";
        }
        const auto& children = scene->getChildren();
        return children.empty() ? scene->kind() : children.front()->kind();
    }
    bool waitForScene(const std::string& name, int maxFrames) {
        for (int i = 0; i <= maxFrames; ++i) {
            if (sceneName() == name) {
                return true;
            }
            frames(1);
        }
        return false;
    }
    // A visible node of the running scene of this kind (and picture or text, when given).
    static Found find(const Json& dump, const std::string& kind, const std::string& file = "",
                      const std::string& text = "") {
        for (const Json& node : dump["nodes"]) {
            if (!node.value("visible", false) || node.value("kind", "") != kind) {
                continue;
            }
            if (!file.empty() && node.value("file", "") != file) {
                continue;
            }
            if (!text.empty() && node.value("text", "") != text) {
                continue;
            }
            return {true, {node["x"].get<float>(), node["y"].get<float>()}, node.value("text", "")};
        }
        return {};
    }
    // Every visible node of a kind, in draw order.
    static std::vector<Found> findAll(const Json& dump, const std::string& kind) {
        std::vector<Found> all;
        for (const Json& node : dump["nodes"]) {
            if (node.value("visible", false) && node.value("kind", "") == kind) {
                all.push_back({true,
                               {node["x"].get<float>(), node["y"].get<float>()},
                               node.value("text", "")});
            }
        }
        return all;
    }
    static bool has(const Json& dump, const std::string& kind) { return find(dump, kind).ok; }
    // The text of the first visible label starting with `prefix`.
    static std::string labelText(const Json& dump, const std::string& prefix) {
        for (const Json& node : dump["nodes"]) {
            if (node.value("visible", false) && node.value("kind", "") == "Label") {
                std::string text = node.value("text", "");
                if (text.compare(0, prefix.size(), prefix) == 0) {
                    return text;
                }
            }
        }
        return "";
    }
    // The same question asked of the running scene directly: cheap enough for every frame.
    template <class T>
    bool shows() const {
        engine::Scene* scene = engine::SceneRunner::instance().getRunningScene();
        return scene && showsIn<T>(scene);
    }
    // Presses the visible button showing this picture.
    bool tapPicture(const std::string& file) {
        Found button = find(dump(), "Sprite", file);
        if (!button.ok) {
            fault("no visible " + file + " on " + sceneName());
            return false;
        }
        tap(button.at);
        return true;
    }
    Json board() const {
        GameLayer* layer = GameLayer::getInstance();
        return layer ? Json::parse(boardStateJson(layer, -1)) : Json();
    }
    int setting(const char* key, int fallback = 0) const {
        return engine::Settings::instance().getInt(key, fallback);
    }
    std::string stagePath() const { return engine::Files::instance().getWritablePath() + "stage"; }

    // --- menus -----------------------------------------------------------------------------

    // The progress figure ("done/total") of each row of the mode or stage list on screen.
    static std::vector<std::string> rowFigures(const Json& dump) {
        std::vector<std::string> figures;
        for (const Found& label : findAll(dump, "Label")) {
            size_t slash = label.text.find('/');
            if (slash != std::string::npos && slash > 0 &&
                label.text.find_first_not_of("0123456789/") == std::string::npos) {
                figures.push_back(label.text);
            }
        }
        return figures;
    }

    // Main menu -> mode selection.
    bool openModes() {
        if (sceneName() != "MainMenuScene" || !tapPicture("icon_play_1.png")) {
            fault("cannot leave the main menu from " + sceneName());
            return false;
        }
        return expectScene("ModeSelectScene", 10);
    }
    bool openStages(int mode) {
        std::vector<Found> rows = findAll(dump(), "ModeSelectCell");
        if (static_cast<int>(rows.size()) <= mode) {
            fault("mode row " + std::to_string(mode) + " not shown");
            return false;
        }
        tap({384, rows[mode].at.y + 70});
        return expectScene("StageSelectScene", 10);
    }
    bool openLevels(int grid) {
        std::vector<Found> rows = findAll(dump(), "StageSelectCell");
        if (static_cast<int>(rows.size()) <= grid) {
            fault("grid row " + std::to_string(grid) + " not shown");
            return false;
        }
        tap({384, rows[grid].at.y + 50});
        return expectScene("LevelSelectScene", 10);
    }
    // A level box shown without scrolling (the first rows of the list).
    bool openLevelBox(int level) {
        Json shown = dump();
        std::string number = std::to_string(level + 1);
        std::vector<Found> boxes = findAll(shown, "LevelSelectBox");
        std::vector<Found> labels = findAll(shown, "Label");
        for (const Found& box : boxes) {
            for (const Found& label : labels) {
                if (label.text == number && std::fabs(label.at.x - box.at.x) < 1 &&
                    std::fabs(label.at.y - box.at.y) < 1) {
                    tap(box.at);
                    return expectScene("GamePlayScene", 30);
                }
            }
        }
        fault("level box " + number + " not shown");
        return false;
    }
    // Main menu -> mode -> grid -> level, all by touches.
    bool openLevel(int mode, int grid, int level) {
        return openModes() && openStages(mode) && openLevels(grid) && openLevelBox(level);
    }
    bool expectScene(const std::string& name, int maxFrames) {
        if (!waitForScene(name, maxFrames)) {
            fault("expected " + name + ", still on " + sceneName());
            return false;
        }
        return true;
    }

    // --- play ------------------------------------------------------------------------------

    // Design point of a cell's centre on the board being played.
    engine::Vec2 cellPoint(int cell) const {
        GameLayer* layer = GameLayer::getInstance();
        return layer->convertToWorldSpace(GameOption::getInstance()->getPoint(cell));
    }
    std::vector<engine::Vec2> route(const std::vector<int>& cells) const {
        std::vector<engine::Vec2> points;
        for (int cell : cells) {
            points.push_back(cellPoint(cell));
        }
        return points;
    }

    struct Cleared {
        bool ok = false;
        int moves = 0;    // as the overlay shows them
        int seconds = 0;  // as the overlay shows them
        bool ratePopup = false;
    };

    // Draws every pair of `solution` in order on the play screen, checking that the level is
    // reported finished exactly with the last pair, then waits for the level-cleared overlay.
    // `pausedFrames`: frames the bot spent on the pause overlay (not counted as play time).
    Cleared solve(const LevelSolution& solution, unsigned long enteredAt, int pausedFrames = 0) {
        Cleared cleared;
        GameLayer* layer = GameLayer::getInstance();
        if (!layer || sceneName() != "GamePlayScene") {
            fault("no board to play on " + sceneName());
            return cleared;
        }
        if (layer->getSize() != solution.size) {
            fault("board size " + std::to_string(layer->getSize()) + ", level says " +
                  std::to_string(solution.size));
            return cleared;
        }
        unsigned long lastUp = 0;
        for (size_t k = 0; k < solution.paths.size(); ++k) {
            if (stroke == Stroke::Swipe) {
                swipe(solution.paths[k]);
            } else {
                drag(route(solution.paths[k]));
            }
            lastUp = frameCount();
            bool last = k + 1 == solution.paths.size();
            if (board().value("finished", false) != last) {
                fault(std::string(last ? "not finished after the last pair"
                                       : "finished before the last pair") +
                      " (pair " + std::to_string(k + 1) + ")");
                return cleared;
            }
            if (!last) {
                frames(2);
                if (shows<GameFinishLayer>()) {
                    fault("level-cleared overlay before the last pair");
                    return cleared;
                }
            }
        }
        // The finishing step runs on a later frame than the touch that finished the level.
        if (shows<GameFinishLayer>()) {
            fault("level-cleared overlay in the frame of the last touch");
        }
        for (int i = 0; i < 5 && !shows<GameFinishLayer>(); ++i) {
            frames(1);
        }
        Json shown = dump();
        if (!has(shown, "GameFinishLayer")) {
            fault("no level-cleared overlay");
            return cleared;
        }
        cleared.ok = true;
        cleared.moves = numberAfter(labelText(shown, "Move:"), "Move:");
        cleared.seconds = numberAfter(labelText(shown, "Time:"), "Time:");
        cleared.ratePopup = has(shown, "RatePopupLayer");
        // Play time runs from the frame after the play screen was built to the last touch.
        long played = static_cast<long>(lastUp - enteredAt) - pausedFrames;
        bool timeFits = false;
        for (long f = played - 2; f <= played + 1; ++f) {
            timeFits = timeFits || static_cast<int>(f / 60) == cleared.seconds;
        }
        if (!timeFits) {
            fault("overlay shows " + std::to_string(cleared.seconds) + " s after " +
                  std::to_string(played) + " frames of play");
        }
        return cleared;
    }

    // Checks the stored record of a level just cleared against what the overlay showed.
    void expectRecord(int mode, int grid, int level, const Cleared& cleared) {
        ProgressFile file(stagePath());
        StoredRecord record = file.record(mode, grid, level);
        if (!record.found) {
            fault("no progress record");
        } else if (record.move != cleared.moves || record.time != cleared.seconds ||
                   record.star != 1) {
            fault("record move " + std::to_string(record.move) + " time " +
                  std::to_string(record.time) + " star " + std::to_string(record.star) +
                  ", overlay showed " + std::to_string(cleared.moves) + " moves, " +
                  std::to_string(cleared.seconds) + " s");
        }
    }

    // Closes the rate popup when it is up.
    void closeRatePopup() {
        Found close = find(dump(), "Label", "", "Close");
        if (close.ok) {
            tap(close.at);
            frames(1);
            if (has(dump(), "RatePopupLayer")) {
                fault("rate popup still up after Close");
            }
        }
    }

    static int numberAfter(const std::string& text, const std::string& prefix) {
        if (text.compare(0, prefix.size(), prefix) != 0) {
            return -1;
        }
        return std::atoi(text.c_str() + prefix.size());
    }

private:
    template <class T>
    static bool showsIn(const engine::Node* node) {
        if (!node->isVisible()) {
            return false;
        }
        if (dynamic_cast<const T*>(node)) {
            return true;
        }
        for (const engine::Node* child : node->getChildren()) {
            if (showsIn<T>(child)) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<AppDelegate> app_;
    bool launched_ = false;
    std::vector<std::string> faults_;
    std::string where_;
};

}  // namespace e2e
