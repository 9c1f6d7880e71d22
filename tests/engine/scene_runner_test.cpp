// The frame loop: event delivery, order of work within a frame, scene replacement, time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/events.h"
#include "engine/headless.h"
#include "engine/layer.h"
#include "engine/scene_runner.h"
#include "scene_fixture.h"

using namespace engine;

namespace {

class SceneRunnerTest : public SceneFixture {
protected:
    // Writes one line to the log for each event: the phase, then for each touch its id, position,
    // previous x and start x. "moved 0@110,210<100,100" is touch 0 now at (110, 210), with x = 100
    // both before this move and at its start.
    MultiTouchListener* listenTouches(Node* node, std::vector<std::string>* log) {
        auto* listener = MultiTouchListener::create();
        auto record = [log](const char* what) {
            // Captures by value, because record and its argument are gone by the time an event
            // arrives. The log itself is only pointed to and belongs to the test.
            return [log, what](const std::vector<Touch*>& touches, Event*) {
                std::string line = what;
                for (Touch* t : touches) {
                    line += " " + std::to_string(t->getId()) + "@" +
                            std::to_string(static_cast<int>(t->getLocation().x)) + "," +
                            std::to_string(static_cast<int>(t->getLocation().y)) + "<" +
                            std::to_string(static_cast<int>(t->getPreviousLocation().x)) + "," +
                            std::to_string(static_cast<int>(t->getStartLocation().x));
                }
                log->push_back(line);
            };
        };
        listener->onTouchesBegan = record("began");
        listener->onTouchesMoved = record("moved");
        listener->onTouchesEnded = record("ended");
        listener->onTouchesCancelled = record("cancelled");
        runner().getEventDispatcher().addListener(listener, node);
        return listener;
    }
};

}  // namespace

TEST_F(SceneRunnerTest, OneFrameRunsEventsThenUpdatesThenActionsThenReleases) {
    std::vector<std::string> order;
    auto* layer = Layer::create();
    scene->addChild(layer);
    frames(1);
    auto* listener = MultiTouchListener::create();
    listener->onTouchesBegan = [&order](const std::vector<Touch*>&, Event*) {
        order.push_back("touch");
    };
    runner().getEventDispatcher().addListener(listener, layer);
    // The counter is static and shared by all tests that count this type, so it is set to zero
    // before use.
    Counted<Node>::alive() = 0;
    layer->schedule(
        [&order](float dt) {
            order.push_back("update " + std::to_string(static_cast<int>(dt * 600)));
            Counted<Node>::create();  // nobody adopts it: gone when the frame ends
        },
        "update");
    layer->runAction(RepeatForever::create(Sequence::create({Call::create([&order] {
        order.push_back("action alive " + std::to_string(Counted<Node>::alive()));
    })})));
    // Runs the update and the action once before the frame that counts, and clear() then drops
    // what they wrote.
    frames(1);
    order.clear();
    runner().queueTouch(Phase::Began, 0, {10, 10});
    // A frame time unlike the fixed one shows that it reaches the update unchanged: 0.1 * 600 =
    // 60. The action sees one live node because the update has made it and the release comes last.
    runner().runFrame(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"touch", "update 60", "action alive 1"}));
    EXPECT_EQ(Counted<Node>::alive(), 0);
    EXPECT_EQ(runner().getFrameCount(), 3u);
}

// Two events are queued for three touches. The pair queued together arrives in one call and so
// makes a single log line.
TEST_F(SceneRunnerTest, TouchesKeepTheirHistoryAndTouchesOfOneEventArriveTogether) {
    std::vector<std::string> log;
    listenTouches(scene, &log);
    runner().queueTouch(Phase::Began, 0, {100, 200});
    runner().queueTouches(Phase::Began, {{1, {300, 400}}, {2, {500, 600}}});
    EXPECT_EQ(runner().queuedEventCount(), 2u);
    frames(1);
    touch(Phase::Moved, {110, 210});
    // The previous position is that of the last move, x = 110, while the start stays at 100.
    touch(Phase::Ended, {120, 220});
    // A move of a touch that never began (or already ended) is not delivered.
    touch(Phase::Moved, {1, 1}, 7);
    touch(Phase::Moved, {1, 1}, 0);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "began 0@100,200<100,100", "began 1@300,400<300,300 2@500,600<500,500",
                       "moved 0@110,210<100,100", "ended 0@120,220<110,100"}));
}

TEST_F(SceneRunnerTest, ReplacingTheSceneFromAPerFrameUpdate) {
    Counted<Layer>::alive() = 0;
    auto* screen = Counted<Layer>::create();
    scene->addChild(screen);
    int updates = 0;
    Scene* next = nullptr;
    screen->schedule(
        [&](float) {
            if (++updates == 3) {
                next = Scene::create();
                next->addChild(Layer::create());
                // The new scene takes over at once, so screen has already stopped when this
                // returns. It must not be freed yet, as its own update is still running and goes
                // on using it.
                runner().replaceScene(next);
                // The old screen is still whole for the rest of this call.
                EXPECT_FALSE(screen->isRunning());
                screen->setPosition(5, 5);
            }
        },
        "count");
    frames(3);
    EXPECT_EQ(runner().getRunningScene(), next);
    EXPECT_TRUE(next->getChildren().front()->isRunning());
    EXPECT_EQ(Counted<Layer>::alive(), 0);  // released at the end of that frame
    frames(3);
    // Three more frames leave the count at 3, so the update ended together with its scene.
    EXPECT_EQ(updates, 3);
}

// Three scenes are replaced before any frame ends, the fixture's own and the two counted ones. If
// the runner kept only the latest old scene for release, first would stay alive and the count
// would be 1.
TEST_F(SceneRunnerTest, ReplacingTwiceInOneFrameReleasesBothOldScenes) {
    Counted<Scene>::alive() = 0;
    auto* first = Counted<Scene>::create();
    runner().replaceScene(first);
    auto* second = Counted<Scene>::create();
    runner().replaceScene(second);
    runner().replaceScene(Scene::create());
    frames(1);
    EXPECT_EQ(Counted<Scene>::alive(), 0);
}

TEST_F(SceneRunnerTest, FirstFrameAfterTheBackgroundIsOneFrame) {
    const float frame = runner().getFrameInterval();
    EXPECT_FLOAT_EQ(runner().frameTimeAfter(0.02f), 0.02f);
    runner().stopLoop();
    EXPECT_TRUE(runner().isLoopStopped());
    runner().startLoop();
    // The 42 seconds spent away are replaced by one frame interval, so nothing jumps ahead. This
    // holds for one call only: the next one returns the measured time again, so the order of these
    // calls matters.
    EXPECT_FLOAT_EQ(runner().frameTimeAfter(42.0f), frame);
    EXPECT_FLOAT_EQ(runner().frameTimeAfter(0.02f), 0.02f);
    // Starting a loop that never stopped changes nothing.
    runner().startLoop();
    EXPECT_FLOAT_EQ(runner().frameTimeAfter(0.03f), 0.03f);
}

// The first end() decides the exit status, and a later end(0) does not hide the 3. An event and a
// counted scene are then added so that reset() has something to clear.
TEST_F(SceneRunnerTest, EndKeepsTheFirstStatusAndResetClearsEverything) {
    runner().end(3);
    runner().end(0);
    EXPECT_TRUE(runner().isEnding());
    EXPECT_EQ(runner().exitStatus(), 3);

    runner().queueKeyReleased(KeyCode::Back);
    Counted<Scene>::alive() = 0;
    runner().replaceScene(Counted<Scene>::create());
    runner().reset();
    // No frame has run since the reset, so reset() itself must release the scene and not leave it
    // for the end of a frame.
    EXPECT_EQ(Counted<Scene>::alive(), 0);
    EXPECT_EQ(runner().getRunningScene(), nullptr);
    EXPECT_EQ(runner().queuedEventCount(), 0u);
    EXPECT_FALSE(runner().isEnding());
    EXPECT_EQ(runner().exitStatus(), 0);
    EXPECT_EQ(runner().getFrameCount(), 0u);
}

TEST_F(SceneRunnerTest, WindowPixelsMapToTheDesignFrameWithYUp) {
    const Size design = runner().getWindowSize();
    EXPECT_EQ(design, Size(768, 1366));
    // Without a window the design frame is the window.
    EXPECT_EQ(runner().windowToDesign(0, 0), Vec2(0, 1366));
    EXPECT_EQ(runner().windowToDesign(768, 1366), Vec2(768, 0));
}

// Both touches are cancelled in one event, which makes the third line after the two "began" lines.
// The move and the end that follow belong to touches that no longer exist and are dropped.
TEST_F(SceneRunnerTest, GoingToTheBackgroundCancelsEveryTouch) {
    std::vector<std::string> log;
    listenTouches(scene, &log);
    touch(Phase::Began, {100, 100});
    touch(Phase::Began, {300, 100}, 1);
    runner().stopLoop();
    runner().startLoop();
    touch(Phase::Moved, {110, 100});
    touch(Phase::Ended, {310, 100}, 1);
    ASSERT_EQ(log.size(), 3u);
    // The first 16 characters are the phase, the id and x. The second touch is looked for anywhere
    // later in the same line.
    EXPECT_EQ(log[2].substr(0, 16), "cancelled 0@100,");
    EXPECT_NE(log[2].find(" 1@300,"), std::string::npos);
    touch(Phase::Began, {120, 100});  // a new touch after the return is heard again
    EXPECT_EQ(log.size(), 4u);
}
