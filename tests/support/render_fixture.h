// A scene running in the headless GL view, for tests that look at the pixels it draws.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/headless.h"
#include "engine/layer.h"
#include "engine/scene_runner.h"

namespace test_support {

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::HeadlessOptions options;
        options.render = true;
        engine::startHeadless(options);
        ASSERT_NE(runner().renderer(), nullptr) << "no offscreen GL view";
        scene = engine::Scene::create();
        runner().runWithScene(scene);
        shot = engine::headlessDataDir() + "shot.png";
    }
    void TearDown() override { engine::stopHeadless(); }

    static engine::SceneRunner& runner() { return engine::SceneRunner::instance(); }
    // What the window shows now; the file stays at `shot`.
    engine::Picture screenshot() {
        EXPECT_TRUE(runner().screenshot(shot));
        return engine::readPicture(shot);
    }

    engine::Scene* scene = nullptr;
    std::string shot;
};

}  // namespace test_support
