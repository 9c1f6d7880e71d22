// A running scene driven frame by frame at the fixed frame time, with touches at design
// coordinates delivered through the engine's input queue.
#pragma once

#include <gtest/gtest.h>

#include "engine/headless.h"
#include "engine/layer.h"
#include "engine/scene_runner.h"

class SceneFixture : public ::testing::Test {
protected:
    using Phase = engine::EventDispatcher::TouchPhase;

    void SetUp() override {
        engine::startHeadless({});
        scene = engine::Scene::create();
        runner().runWithScene(scene);
    }
    void TearDown() override { engine::stopHeadless(); }

    static engine::SceneRunner& runner() { return engine::SceneRunner::instance(); }
    static void frames(int count = 1) { runner().runFrames(count); }

    // One input event, delivered in the next frame, which then runs whole.
    static void touch(Phase phase, engine::Vec2 point, int id = 0) {
        runner().queueTouch(phase, id, point);
        frames();
    }
    static void tap(engine::Vec2 point) {
        touch(Phase::Began, point);
        touch(Phase::Ended, point);
    }
    static void key(engine::KeyCode code = engine::KeyCode::Back) {
        runner().queueKeyReleased(code);
        frames();
    }

    engine::Scene* scene = nullptr;
};

// Counts live instances, so tests can see when the engine releases a node.
template <class Base>
class Counted : public Base {
public:
    static Counted* create() { return engine::createNode<Counted>(); }
    Counted() { ++alive(); }
    ~Counted() override { --alive(); }
    static int& alive() {
        static int count = 0;
        return count;
    }
};
