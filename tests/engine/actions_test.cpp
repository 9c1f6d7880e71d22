// Actions and per-frame callbacks at the fixed frame time.
#include "engine/actions.h"

#include <cmath>
#include <vector>

#include "engine/events.h"
#include "scene_fixture.h"

using namespace engine;

// Runs actions and per-frame callbacks on nodes and checks the exact frame in which each step
// takes effect. A test adds its node to the fixture's `scene`, starts an action or callback, then
// advances time with `frames(n)` at 1/60 s a frame. An action started between frames takes its
// first step in the second frame, so counts here are one frame longer than the action's duration.
// Later tests remove nodes, replace the scene or stop actions from inside a running callback,
// which the engine has to survive in the middle of a step.
class ActionsTest : public SceneFixture {
protected:
    static unsigned long frame() { return runner().getFrameCount(); }
};

namespace {

// Signed difference of two angles, in (-180, 180].
float angleBetween(float a, float b) {
    // `remainder` rounds the quotient to the nearest whole turn, so a rotation of 0 against an
    // expected 360 gives 0, and 359 against 1 gives -2 instead of 358.
    return std::remainder(a - b, 360.0f);
}

}  // namespace

TEST_F(ActionsTest, ZeroDelayThenCallRunsOnTheFrameAfterTheEventThatStartedIt) {
    auto* node = Node::create();
    scene->addChild(node);
    // A value no frame counter reaches here, so "has not run" can't be confused with frame 0.
    const unsigned long never = ~0ul;
    unsigned long startedIn = never, calledIn = never;
    auto* listener = MultiTouchListener::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) {
        startedIn = frame();
        node->runAction(
            Sequence::create({Delay::create(0), Call::create([&] { calledIn = frame(); })}));
    };
    runner().getEventDispatcher().addListener(listener, node);

    touch(Phase::Began, {1, 1});
    // Stops the test here if the listener never ran: `never + 1` wraps to 0 and would make the
    // comparison below meaningless.
    ASSERT_NE(startedIn, never);
    // Even a zero delay must not run the call inside the event's own dispatch.
    EXPECT_EQ(calledIn, never);
    frames();
    EXPECT_EQ(calledIn, startedIn + 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceOfMoveAndCallKeepsPace) {
    auto* node = Node::create();
    scene->addChild(node);
    int calls = 0;
    Vec2 whenCalled;
    // Half a second is 30 steps, so each step moves 10 in x and 2 in y. The tolerances below are
    // far smaller than one step, so a pace that is off by a single frame fails.
    node->runAction(Sequence::create({MoveTo::create(0.5f, {300, 60}), Call::create([&] {
                                          ++calls;
                                          whenCalled = node->getPosition();
                                      })}));
    frames();  // started this frame, first step next frame
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    // 15 of 30 steps are done, which puts the node half way, at (150, 30).
    frames(15);
    EXPECT_NEAR(node->getPositionX(), 150, 0.5f);
    EXPECT_NEAR(node->getPositionY(), 30, 0.2f);
    // That makes 29 steps, one short of the end, so the call must still be waiting.
    frames(14);
    EXPECT_EQ(calls, 0);
    frames(2);  // 30 steps of 1/60 s, give or take rounding
    EXPECT_EQ(calls, 1);
    // Compared exactly: the move has to land on its target before the sequence goes on to the
    // call.
    EXPECT_EQ(whenCalled, Vec2(300, 60));
    frames(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionsTest, EasedScaleRisesFastThenSettlesExactlyOnTime) {
    auto* node = Node::create();
    // The axes start at different scales, so each must cover its own distance to reach 1 together.
    node->setScaleX(0.5f);
    node->setScaleY(0.25f);
    scene->addChild(node);
    node->runAction(EaseOut::create(ScaleTo::create(0.25f, 1)));
    frames();  // started this frame, first step next frame
    std::vector<float> scales;
    // Sample i is the scale after i + 1 of the 15 steps. `scales[6]` is therefore at 7/15 of the
    // time, where the cubic curve gives about 0.848 and the scale is about 0.924.
    for (int i = 0; i < 15; ++i) {
        frames();
        scales.push_back(node->getScaleX());
    }
    // Half way through the time it has done 7/8 of the way; each frame adds less than the one
    // before, and it ends on the target on the 15th frame (0.25 s), both axes alike.
    EXPECT_NEAR(scales[6], 0.5f + 0.5f * (1 - std::pow(1 - 7 / 15.0f, 3)), 1e-4);
    for (size_t i = 1; i < scales.size(); ++i) {
        // The first difference has none before it to compare with, so i == 1 gets a loose limit of
        // 1 instead of reading before the start of the vector.
        EXPECT_LE(scales[i] - scales[i - 1], i == 1 ? 1.0f : scales[i - 1] - scales[i - 2]) << i;
    }
    EXPECT_EQ(scales.back(), 1.0f);
    EXPECT_EQ(node->getScaleY(), 1.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatedTurnsToHalfAndFullSpinOneWayWithoutStopping) {
    auto* wheel = Node::create();
    scene->addChild(wheel);
    wheel->runAction(RepeatForever::create(
        Sequence::create({RotateTo::create(1, 180), RotateTo::create(1, 360)})));
    frames();
    float previous = wheel->getRotation();
    // Each leg turns 180 degrees in 60 steps, 3 degrees a frame. 600 frames are ten legs, so the
    // joins inside the sequence and between repeats are both crossed several times.
    for (int i = 0; i < 600; ++i) {
        frames();
        // `fmod` keeps the sign of its argument, so 720 is added first. A rotation going from 357
        // to 0 gives -357 + 720 = 363, which comes out as a step of 3.
        float step = std::fmod(wheel->getRotation() - previous + 720, 360.0f);
        ASSERT_NEAR(step, 3.0f, 0.05f) << "frame " << i;
        previous = wheel->getRotation();
    }
}

TEST_F(ActionsTest, RotateToTakesTheShorterWayAndAHalfTurnForward) {
    struct Case {
        float from, to, halfway;
    };
    // The third number tells the direction: 180 to 0 passes 270, not 90, because an exact half
    // turn goes forward. From 720 to 90 it passes 45, so whole turns in the starting angle are not
    // unwound.
    const Case cases[] = {
        {350, 10, 360}, {10, 350, 0},  {0, 180, 90}, {180, 0, 270},
        {-90, 90, 360}, {720, 90, 45}, {45, -45, 0}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        auto* node = Node::create();
        scene->addChild(node);
        node->setRotation(c.from);
        node->runAction(RotateTo::create(1, c.to));
        // One frame to start and 30 of the 60 steps, which is half way. The next 31 frames leave
        // one spare for rounding.
        frames(31);
        EXPECT_NEAR(angleBetween(node->getRotation(), c.halfway), 0, 0.01f);
        frames(31);
        EXPECT_NEAR(angleBetween(node->getRotation(), c.to), 0, 0.01f);
    }
}

TEST_F(ActionsTest, ActionsWaitWhileTheirNodeIsNotInTheRunningScene) {
    auto* node = Node::create();
    // No parent owns the node during the first 20 frames, so the test holds its own reference
    // until the end.
    node->retain();
    node->runAction(MoveTo::create(0.1f, {100, 0}));
    frames(20);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    // The move lasts only 6 frames, so after 20 it would have finished if it had been stepped.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    scene->addChild(node);
    frames(20);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
    node->release();
}

TEST_F(ActionsTest, NodeCanRemoveItselfFromItsOwnActionsCall) {
    // The call that removes the node is followed by another one in the same step, directly
    // or inside a repeat: the clean-up stops it at once.
    struct Case {
        const char* name;
        // The lambdas in the table capture nothing, which is what lets them convert to this plain
        // function pointer.
        Action* (*wrap)(Sequence* sequence);
    };
    const Case cases[] = {
        {"sequence", [](Sequence* sequence) -> Action* { return sequence; }},
        {"repeated sequence",
         [](Sequence* sequence) -> Action* { return RepeatForever::create(sequence); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is shared by all uses of `Counted<Node>`, so each case starts it again from
        // zero.
        Counted<Node>::alive() = 0;
        auto* node = Counted<Node>::create();
        scene->addChild(node);
        int after = 0;
        node->runAction(c.wrap(Sequence::create(
            {Call::create([node] { node->removeFromParent(); }), Call::create([&] { ++after; })})));
        frames(2);  // started between frames: first step in the second
        // Released at the end of the frame its call ran in.
        EXPECT_EQ(Counted<Node>::alive(), 0);
        // Neither call takes any time, so the second would have run in the same step had the
        // removal not stopped the sequence.
        EXPECT_EQ(after, 0);
    }
}

TEST_F(ActionsTest, ActionCallCanReplaceTheScene) {
    Counted<Node>::alive() = 0;
    auto* node = Counted<Node>::create();
    scene->addChild(node);
    int calls = 0;
    Scene* next = nullptr;
    // The delay is 3 frames, so a repeat that outlived its scene would call again within the 10
    // frames below.
    node->runAction(RepeatForever::create(Sequence::create({Delay::create(0.05f), Call::create([&] {
                                                                ++calls;
                                                                next = Scene::create();
                                                                runner().replaceScene(next);
                                                            })})));
    frames(10);
    EXPECT_EQ(calls, 1);  // the old scene's actions stopped with it
    EXPECT_EQ(runner().getRunningScene(), next);
    EXPECT_EQ(Counted<Node>::alive(), 0);
}

TEST_F(ActionsTest, StoppingActionsFromTheirOwnCallIsSafe) {
    auto* node = Node::create();
    scene->addChild(node);
    int calls = 0;
    // The repeat is still being stepped when its call clears the node's actions, so it must not
    // start another round.
    node->runAction(RepeatForever::create(Call::create([&] {
        ++calls;
        node->stopAllActions();
    })));
    frames(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

namespace {

// Counts its own updates; can schedule another node or unschedule itself from update().
class Ticker : public Node {
public:
    static Ticker* create() { return createNode<Ticker>(); }
    void update(float dt) override {
        ++ticks;
        lastDt = dt;
        // Calling an empty `std::function` throws, and `second` below never gets an `onTick`.
        if (onTick) {
            onTick();
        }
    }
    int ticks = 0;
    float lastDt = 0;
    std::function<void()> onTick;
};

}  // namespace

TEST_F(ActionsTest, PerFrameUpdatesStartNextFrameWhenScheduledDuringAnUpdate) {
    auto* first = Ticker::create();
    auto* second = Ticker::create();
    scene->addChild(first);
    scene->addChild(second);
    // `first` starts `second` in its first tick and stops itself in its third, both while updates
    // are being delivered.
    first->onTick = [&] {
        if (first->ticks == 1) {
            second->scheduleUpdate();
        }
        if (first->ticks == 3) {
            first->unscheduleUpdate();
        }
    };
    first->scheduleUpdate();
    frames();
    EXPECT_EQ(first->ticks, 1);
    EXPECT_EQ(second->ticks, 0);
    // Over five frames `first` ticks in frames 1 to 3, and `second` in frames 2 to 5, which gives
    // 3 and 4.
    frames(4);
    EXPECT_EQ(first->ticks, 3);
    EXPECT_EQ(second->ticks, 4);
    EXPECT_FLOAT_EQ(second->lastDt, runner().getFrameInterval());
}

TEST_F(ActionsTest, NamedCallbacksStopWithTheNodeAndCanUnscheduleThemselves) {
    auto* node = Node::create();
    scene->addChild(node);
    int once = 0, every = 0;
    node->schedule(
        [&](float) {
            ++once;
            // The callback removes its own entry while it is running; "every" must still be called
            // in the same and later frames.
            node->unschedule("once");
        },
        "once");
    node->schedule([&](float) { ++every; }, "every");
    frames(3);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(every, 3);
    // Nothing unschedules "every" by name: leaving the scene is what stops it.
    node->removeFromParent();
    frames(3);
    EXPECT_EQ(every, 3);
}
