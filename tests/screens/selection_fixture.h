// The selection screens under test: real settings and a real progress database in a fresh
// data folder, level counts set per test, touches at design coordinates.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "common/common.h"
#include "engine/audio.h"
#include "engine/files.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "store/data_helper.h"
#include "store/sqlite_helper.h"
#include "support/node_search.h"
#include "support/stage_schema.h"

namespace selectiontest {

using Phase = engine::EventDispatcher::TouchPhase;

constexpr float kW = 768, kH = 1366;
constexpr float kDt = 1.0f / 60;

using testsupport::nodesOf;

// The screen of the running scene when it is a T, else null.
template <class T>
T* screen() {
    engine::Scene* scene = engine::SceneRunner::instance().getRunningScene();
    if (scene == nullptr || scene->getChildrenCount() == 0) {
        return nullptr;
    }
    return dynamic_cast<T*>(scene->getChildren().front());
}

// Visible labels of the running scene with exactly this text.
inline std::vector<engine::Label*> labelsReading(const std::string& text) {
    std::vector<engine::Label*> out;
    for (engine::Label* label : nodesOf<engine::Label>()) {
        if (label->getString() == text && label->isVisibleInTree()) {
            out.push_back(label);
        }
    }
    return out;
}

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::HeadlessOptions options;
        options.render = drawn();
        options.searchPaths = {"data", "res", "fonts", "sound"};
        engine::startHeadless(options);
        openDatabase();
        for (int entry = 0; entry < Common::kCountEntries; ++entry) {
            Common::getInstance()->setLevelCount(entry, 0);
        }
    }

    void TearDown() override {
        engine::SceneRunner::instance().reset();
        if (database_ != nullptr) {
            database_->release();
            database_ = nullptr;
        }
        engine::stopHeadless();
    }

    // Tests that look at the drawn frame turn on real drawing (slower).
    virtual bool drawn() const { return false; }

    // The working database: the shipped schema, empty.
    void openDatabase() {
        std::string path = engine::headlessDataDir() + "stage";
        ASSERT_NO_FATAL_FAILURE(testsupport::createStageSchema(path));
        database_ = new SQLiteHelper(path);
    }

    static void clear(int mode, int grid, int level) {
        DataHelper::updateLeveLComplate(mode, grid, level, 10, 20);
    }

    static engine::Settings& settings() { return engine::Settings::instance(); }
    static engine::SceneRunner& runner() { return engine::SceneRunner::instance(); }
    static engine::Audio& audio() { return engine::Audio::instance(); }

    static void open(engine::Scene* scene) {
        runner().runWithScene(scene);
        frames(1);
    }
    static void frames(int count) {
        for (int i = 0; i < count; ++i) {
            runner().runFrame(kDt);
        }
    }
    // One input event, delivered in the next frame, which then runs whole.
    static void touch(Phase phase, engine::Vec2 point) {
        runner().queueTouch(phase, 0, point);
        frames(1);
    }
    static void tap(engine::Vec2 point) {
        touch(Phase::Began, point);
        touch(Phase::Ended, point);
    }
    // A finger put down at `from` and moved by `dy` in steps, still down.
    static void drag(engine::Vec2 from, float dy, int steps = 10) {
        touch(Phase::Began, from);
        for (int i = 1; i <= steps; ++i) {
            touch(Phase::Moved, {from.x, from.y + dy * i / steps});
        }
    }
    static void key(engine::KeyCode code = engine::KeyCode::Back) {
        runner().queueKeyReleased(code);
        frames(1);
    }

    // The back button's centre: (0.6 w, 0.6 h) from the bottom-left or the top-left corner.
    static engine::Vec2 backButton(bool top) {
        std::vector<engine::ImageButton*> buttons = nodesOf<engine::ImageButton>();
        EXPECT_EQ(buttons.size(), 1u);
        engine::Size size = buttons.empty() ? engine::Size() : buttons.front()->getContentSize();
        return {0.6f * size.width, top ? kH - 0.6f * size.height : 0.6f * size.height};
    }

    SQLiteHelper* database_ = nullptr;
};

}  // namespace selectiontest
