// Touch and key dispatch: order, claiming, visibility and changes made during a dispatch.
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/headless.h"
#include "engine/menu.h"
#include "scene_fixture.h"

using namespace engine;

namespace {

// Records what a multi-touch listener on `node` hears, as "began x,y" etc.
struct TouchLog {
    // Holds one entry per callback, not per touch: the phase word, then the ids of the touches
    // delivered together, so fingers 2 and 3 starting in one call give "began 2 3".
    std::vector<std::string> lines;

    // The callbacks keep this log's address, so the log must stay where it is and outlive any
    // dispatch that can still reach the listener. The listener is registered with `node`, which is
    // what ties its hearing to that node's place in the scene.
    void listen(Node* node) {
        auto* listener = MultiTouchListener::create();
        // Builds one callback per phase. `what` is captured as a pointer, which holds because the
        // callers below pass string literals.
        auto record = [this](const char* what) {
            return [this, what](const std::vector<Touch*>& touches, Event*) {
                std::string line = what;
                for (Touch* t : touches) {
                    line += " " + std::to_string(t->getId());
                }
                lines.push_back(line);
            };
        };
        listener->onTouchesBegan = record("began");
        listener->onTouchesMoved = record("moved");
        listener->onTouchesEnded = record("ended");
        listener->onTouchesCancelled = record("cancelled");
        runner().getEventDispatcher().addListener(listener, node);
    }
    static SceneRunner& runner() { return SceneRunner::instance(); }
};

// A window-sized pair of transparent layers as a button: it takes every touch.
NodeButton* fullWindowCatcher() {
    // The null callback means a press here has no effect of its own; the tests look at what the
    // button keeps from reaching others.
    return NodeButton::create(ColorLayer::create(Rgba(0, 0, 0, 0)),
                              ColorLayer::create(Rgba(0, 0, 0, 0)), nullptr);
}

// A 100 x 100 button centred at `centre`, counting its presses.
NodeButton* squareButton(Vec2 centre, int* fired) {
    // The callback writes through `fired`, so the counter has to live as long as the button can be
    // pressed.
    auto* button = NodeButton::create(ColorLayer::create(Rgba(255, 0, 0, 255), 100, 100),
                                      ColorLayer::create(Rgba(0, 255, 0, 255), 100, 100),
                                      [fired](Node*) { ++*fired; });
    // Centred at (200, 200), the button spans 150 to 250 on both axes. The tests pick their points
    // by this: (210, 190) is on it, (400, 400) and (500, 500) are off it.
    button->setPosition(centre);
    return button;
}

}  // namespace

class DispatchTest : public SceneFixture {};

// Ownership of a touch is settled where it begins and does not change as the finger moves. The two
// halves check this from both sides: a touch that starts on the button, then one that starts off
// it.
TEST_F(DispatchTest, MenuClaimsTouchesOnItsButtonsAndLeavesTheRestToMultiTouch) {
    auto* board = Layer::create();
    scene->addChild(board);
    TouchLog log;
    log.listen(board);
    int fired = 0;
    scene->addChild(Menu::create({squareButton({200, 200}, &fired)}));

    touch(Phase::Began, {210, 190});
    touch(Phase::Moved, {400, 400});  // off the button: still the menu's touch
    touch(Phase::Moved, {205, 205});
    touch(Phase::Ended, {205, 205});
    // The finger left the button and came back before lifting, which still counts as one press.
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(log.lines.empty());

    touch(Phase::Began, {500, 500});
    touch(Phase::Moved, {200, 200});  // onto the button: not the menu's touch
    touch(Phase::Ended, {200, 200});
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"began 0", "moved 0", "ended 0"}));
}

TEST_F(DispatchTest, HiddenOrDisabledButtonsClaimNothing) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas in the table captures
        // anything; each gets the nodes it may change as arguments.
        void (*change)(Layer* holder, Menu* menu, MenuItem* item);
    };
    const Case cases[] = {
        {"menu hidden", [](Layer*, Menu* menu, MenuItem*) { menu->setVisible(false); }},
        {"ancestor hidden", [](Layer* holder, Menu*, MenuItem*) { holder->setVisible(false); }},
        {"item hidden", [](Layer*, Menu*, MenuItem* item) { item->setVisible(false); }},
        {"item disabled", [](Layer*, Menu*, MenuItem* item) { item->setEnabled(false); }},
        {"menu detached",
         [](Layer*, Menu* menu, MenuItem*) { menu->removeFromParentAndCleanup(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts the engine again with a scene of its own, so a node hidden or detached
        // in one case cannot affect what the next one logs.
        startHeadless({});
        scene = Scene::create();
        runner().runWithScene(scene);
        TouchLog log;
        log.listen(scene);
        auto* holder = Layer::create();
        scene->addChild(holder);
        int fired = 0;
        MenuItem* item = squareButton({200, 200}, &fired);
        auto* menu = Menu::create({item});
        holder->addChild(menu);
        // The "menu detached" case takes the menu away from its parent, so the test holds its own
        // reference through the tap and gives it back at the end of the round.
        menu->retain();
        c.change(holder, menu, item);
        tap({200, 200});
        EXPECT_EQ(fired, 0);
        // A count of zero alone would also fit a button that swallowed the tap silently. The log
        // on the scene shows that the touch was left unclaimed and passed on.
        EXPECT_EQ(log.lines, (std::vector<std::string>{"began 0", "ended 0"}));
        menu->release();
    }
}

TEST_F(DispatchTest, TransparentFullWindowCatcherShieldsEverythingBelow) {
    TouchLog log;
    log.listen(scene);
    int below = 0;
    scene->addChild(Menu::create({squareButton({200, 200}, &below)}));

    auto* overlay = ColorLayer::create(Rgba(0, 0, 0, 0));
    auto* catcher = fullWindowCatcher();
    // (384, 683) is the middle of a 768 x 1366 frame, so the catcher, placed by its centre, covers
    // all of it.
    catcher->setPosition(384, 683);
    overlay->addChild(Menu::create({catcher}));
    int close = 0;
    // Same z order as the catcher's menu but added later, so it is drawn over the catcher and gets
    // the first chance to claim a touch.
    overlay->addChild(Menu::create({squareButton({600, 600}, &close)}));
    scene->addChild(overlay, 10);

    // Two points, one over the covered button and one over empty space near a corner: neither the
    // button nor the multi-touch listener below may hear them.
    tap({200, 200});
    tap({10, 1300});
    EXPECT_EQ(below, 0);
    EXPECT_TRUE(log.lines.empty());
    tap({600, 600});  // the overlay's own button, above the catcher, still works
    EXPECT_EQ(close, 1);

    overlay->removeFromParent();
    frames();
    tap({200, 200});
    // The same tap that was swallowed before now reaches the button, so the shield lasts no longer
    // than the overlay is in the scene.
    EXPECT_EQ(below, 1);
}

TEST_F(DispatchTest, ScreenBuiltByBackKeyDoesNotHearThatPress) {
    int heardByNewScreen = 0;
    auto* keys = KeyListener::create();
    keys->onKeyReleased = [&](KeyCode code, Event*) {
        // ASSERT_EQ returns from the enclosing function, which here is the callback and not the
        // test; it works because the callback returns void.
        ASSERT_EQ(code, KeyCode::Back);
        auto* next = Scene::create();
        auto* nextKeys = KeyListener::create();
        // This callback runs long after the one that creates it has returned. It may use
        // `heardByNewScreen` by reference because that belongs to the test body; the locals `next`
        // and `nextKeys` would be gone.
        nextKeys->onKeyReleased = [&](KeyCode, Event*) { ++heardByNewScreen; };
        runner().getEventDispatcher().addListener(nextKeys, next);
        // The scene is replaced while the key event is still being delivered, and the new scene's
        // listener is already registered by then. The first press must still pass it by; the
        // second must reach it.
        runner().replaceScene(next);
    };
    runner().getEventDispatcher().addListener(keys, scene);

    key();
    EXPECT_EQ(heardByNewScreen, 0);
    key();
    EXPECT_EQ(heardByNewScreen, 1);
}

TEST_F(DispatchTest, LayerBuiltWhileATouchStartsDoesNotHearThatStart) {
    TouchLog lateLog;
    auto* builder = SingleTouchListener::create();
    builder->onTouchBegan = [&](Touch*, Event*) {
        // The later tap calls this again, and by then the scene has a child, so exactly one layer
        // is built and the log has one listener.
        if (scene->getChildrenCount() == 0) {
            auto* late = Layer::create();
            scene->addChild(late);
            lateLog.listen(late);
        }
        // Refusing the touch leaves it to the multi-touch listeners, without which the late layer
        // would hear nothing of it at all.
        return false;
    };
    runner().getEventDispatcher().addListener(builder, scene);

    touch(Phase::Began, {10, 10});
    EXPECT_TRUE(lateLog.lines.empty());
    touch(Phase::Ended, {10, 10});
    tap({10, 10});
    // The first "ended 0" has no "began" before it: the layer missed the start of that touch but
    // hears its lift. The tap that follows is heard whole.
    EXPECT_EQ(lateLog.lines, (std::vector<std::string>{"ended 0", "began 0", "ended 0"}));
}

// Listeners are asked in the reverse of draw order, so the node seen on top comes first. A child
// with a negative z is drawn before its parent and is therefore asked after it.
TEST_F(DispatchTest, SingleTouchListenersHearTopDrawnNodeFirst) {
    // Draw order of the scene below: c1 (z -1), parent, c2, grandchild of c2, c3, c4 (z 2).
    auto* parent = Node::create();
    scene->addChild(parent);
    auto* c4 = Node::create();
    parent->addChild(c4, 2);
    auto* c1 = Node::create();
    parent->addChild(c1, -1);
    auto* c2 = Node::create();
    parent->addChild(c2);
    auto* c3 = Node::create();
    parent->addChild(c3);
    auto* grandchild = Node::create();
    c2->addChild(grandchild);

    std::vector<std::string> heard;
    auto listen = [&](Node* node, const std::string& name) {
        auto* listener = SingleTouchListener::create();
        // `name` is copied because the parameter it comes from is gone once `listen` returns,
        // while `heard` stays in the test body and can be shared by reference.
        listener->onTouchBegan = [&heard, name](Touch*, Event*) {
            heard.push_back(name);
            // Claiming would end the round at the first listener; refusing lets one touch visit
            // all six and record the full order.
            return false;
        };
        runner().getEventDispatcher().addListener(listener, node);
    };
    // Registered in a scrambled order: registration must not decide.
    listen(c2, "c2");
    listen(grandchild, "grandchild");
    listen(c1, "c1");
    listen(parent, "parent");
    listen(c4, "c4");
    listen(c3, "c3");

    touch(Phase::Began, {1, 1});
    EXPECT_EQ(heard, (std::vector<std::string>{"c4", "c3", "grandchild", "c2", "parent", "c1"}));

    heard.clear();
    // Raising c1 from -1 to 5 puts it above c4 at 2. No listener is registered again, so the order
    // has to follow the scene as it is at the time of the touch.
    c1->setLocalZOrder(5);
    touch(Phase::Began, {1, 1});
    EXPECT_EQ(heard, (std::vector<std::string>{"c1", "c4", "c3", "grandchild", "c2", "parent"}));
}

// The upper listener is offered all three starts but claims finger 1 alone, at x = 50. From then
// on it hears the move and lift of finger 1, while 2 and 3, at x = 500 and 600, go on to the log.
TEST_F(DispatchTest, ClaimedTouchStaysWithItsClaimerWhileOtherFingersGoToMultiTouch) {
    TouchLog log;
    log.listen(scene);
    std::vector<std::string> claimer;
    auto* upper = Node::create();
    scene->addChild(upper, 1);
    auto* listener = SingleTouchListener::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        claimer.push_back("began " + std::to_string(t->getId()));
        return t->getLocation().x < 100;  // claims only touches on the left edge
    };
    listener->onTouchMoved = [&](Touch* t, Event*) {
        claimer.push_back("moved " + std::to_string(t->getId()));
    };
    listener->onTouchEnded = [&](Touch* t, Event*) {
        claimer.push_back("ended " + std::to_string(t->getId()));
    };
    runner().getEventDispatcher().addListener(listener, upper);

    // The three fingers are queued as one batch, which is why the log gets a single "began 2 3"
    // and not two entries. Running frames after each phase delivers it before the next is queued.
    runner().queueTouches(Phase::Began, {{1, {50, 50}}, {2, {500, 500}}, {3, {600, 600}}});
    frames();
    runner().queueTouches(Phase::Moved, {{1, {60, 60}}, {2, {510, 510}}, {3, {610, 610}}});
    frames();
    runner().queueTouches(Phase::Ended, {{1, {60, 60}}, {2, {510, 510}}, {3, {610, 610}}});
    frames();

    EXPECT_EQ(claimer,
              (std::vector<std::string>{"began 1", "began 2", "began 3", "moved 1", "ended 1"}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"began 2 3", "moved 2 3", "ended 2 3"}));
}

TEST_F(DispatchTest, ListenersOfNodesOutsideTheRunningSceneHearNothing) {
    auto* offstage = Node::create();
    // The node has no parent to keep it alive while the frames below run, so the test holds a
    // reference until the end.
    offstage->retain();
    TouchLog offstageLog;
    offstageLog.listen(offstage);
    int keys = 0;
    auto* keyListener = KeyListener::create();
    keyListener->onKeyReleased = [&](KeyCode, Event*) { ++keys; };
    runner().getEventDispatcher().addListener(keyListener, offstage);

    tap({10, 10});
    key();
    EXPECT_TRUE(offstageLog.lines.empty());
    EXPECT_EQ(keys, 0);

    // Joining the running scene is enough for both listeners to start hearing; nothing is
    // registered again. The two log lines checked below are the start and lift of the second tap,
    // so the first left no trace.
    scene->addChild(offstage);
    tap({10, 10});
    key();
    EXPECT_EQ(offstageLog.lines.size(), 2u);
    EXPECT_EQ(keys, 1);
    offstage->release();
}

TEST_F(DispatchTest, RemovingListenersAndNodesDuringDispatchIsSafe) {
    // The top listener removes the node of the one below it, and its own node, while the
    // event is being delivered; neither removed listener may hear anything more.
    auto* below = Layer::create();
    scene->addChild(below);
    TouchLog belowLog;
    belowLog.listen(below);
    auto* top = Layer::create();
    scene->addChild(top, 1);
    int began = 0;
    auto* listener = SingleTouchListener::create();
    // `below` and `top` are used without references of their own, and may be freed once removed.
    // This callback must therefore run once, which the check on `began` confirms.
    listener->onTouchBegan = [&](Touch*, Event*) {
        ++began;
        below->removeFromParent();
        top->removeFromParent();
        // The touch is claimed by a listener whose node has just left the scene, so its move and
        // lift have nowhere to go, and must not fall to the layer below either.
        return true;
    };
    runner().getEventDispatcher().addListener(listener, top);
    // Counted after both listeners are added, so the final check for two fewer shows that removing
    // the nodes also dropped their listeners.
    const size_t before = runner().getEventDispatcher().listenerCount();

    touch(Phase::Began, {10, 10});
    touch(Phase::Moved, {20, 20});
    touch(Phase::Ended, {20, 20});
    EXPECT_EQ(began, 1);
    EXPECT_TRUE(belowLog.lines.empty());
    EXPECT_EQ(runner().getEventDispatcher().listenerCount(), before - 2);
}

TEST_F(DispatchTest, AModalMenuCancelsEveryTouchThatWasDownWhenItOpened) {
    TouchLog log;
    log.listen(scene);
    int held = 0;
    scene->addChild(Menu::create({squareButton({200, 200}, &held)}));
    // A button whose lift opens a full-window modal overlay, as a pause button does.
    auto* overlay = Layer::create();
    // The overlay stays out of the scene until the button opens it, so the test's reference is
    // what keeps it alive.
    overlay->retain();
    int shielded = 0;
    auto* catcher =
        NodeButton::create(ColorLayer::create(Rgba(0, 0, 0, 0)),
                           ColorLayer::create(Rgba(0, 0, 0, 0)), [&](Node*) { ++shielded; });
    catcher->setPosition(384, 683);
    auto* modal = Menu::create({catcher});
    modal->setModal(true);
    overlay->addChild(modal);
    int opened = 0;
    auto* opener = squareButton({600, 600}, &opened);
    // Replaces the callback given by `squareButton`, so the count has to be repeated here;
    // otherwise `opened` would stay at 0.
    opener->setCallback([&](Node*) {
        ++opened;
        // Runs during the lift of the third finger, while fingers 1 and 2 are still down. Adding
        // the modal menu at this moment is what cancels them.
        scene->addChild(overlay, 10);
    });
    scene->addChild(Menu::create({opener}));

    touch(Phase::Began, {200, 200}, 1);  // held on the button below
    touch(Phase::Began, {400, 100}, 2);  // drawing somewhere, heard by the multi-touch listener
    tap({600, 600});                     // the third finger opens the overlay
    EXPECT_EQ(opened, 1);
    // Finger 1 is absent because the button had claimed it from the start. The log shows the
    // cancelling for finger 2; for finger 1 it shows in `held` staying 0 when it lifts over the
    // button.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"began 2", "cancelled 2"}));
    // The held fingers lift: their touches are over, nothing fires and nothing is heard.
    touch(Phase::Moved, {410, 110}, 2);
    touch(Phase::Ended, {200, 200}, 1);
    touch(Phase::Ended, {410, 110}, 2);
    EXPECT_EQ(held, 0);
    // The lifts happen over the catcher too, but it never received their starts, so they are no
    // presses of it.
    EXPECT_EQ(shielded, 0);
    EXPECT_EQ(log.lines.size(), 2u);
    tap({200, 200});  // a new touch meets the overlay
    EXPECT_EQ(shielded, 1);
    EXPECT_EQ(held, 0);
    overlay->release();
}

TEST_F(DispatchTest, ATouchThatBeginsAgainWithoutEndingIsCancelledFirst) {
    TouchLog log;
    log.listen(scene);
    int held = 0;
    scene->addChild(Menu::create({squareButton({200, 200}, &held)}));
    touch(Phase::Began, {200, 200});
    touch(Phase::Began, {500, 500});  // the same id again: the button lets go of the old one
    // The lift is over the button, yet it belongs to the second start at (500, 500), which the
    // multi-touch listener got. Hence no press, and a log with one start and one end.
    touch(Phase::Ended, {200, 200});
    EXPECT_EQ(held, 0);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"began 0", "ended 0"}));
    // Shows that the button is not left waiting on the abandoned touch and takes a new one as
    // usual.
    tap({200, 200});
    EXPECT_EQ(held, 1);
}
