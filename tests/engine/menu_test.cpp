// Menus and buttons: pressed look, hit testing in the item's space, changes from callbacks.
#include "engine/menu.h"

#include <string>

#include "engine/sprite.h"
#include "scene_fixture.h"

using namespace engine;

namespace {

// Both looks are the same size, so swapping them never changes the button's area. Each button
// needs its own pair, because it becomes the parent of the nodes it is given.
struct Looks {
    Node* normal = ColorLayer::create(Rgba(255, 0, 0, 255), 100, 60);
    Node* pressed = ColorLayer::create(Rgba(0, 255, 0, 255), 100, 60);
};

}  // namespace

class MenuTest : public SceneFixture {};

TEST_F(MenuTest, PressedLookFollowsTheFingerAndTheButtonFiresOnLiftOverIt) {
    Looks looks;
    int fired = 0;
    auto* button = NodeButton::create(looks.normal, looks.pressed, [&](Node*) { ++fired; });
    button->setPosition(300, 300);
    scene->addChild(Menu::create({button}));
    EXPECT_EQ(button->getContentSize(), Size(100, 60));
    EXPECT_EQ(looks.normal->getParent(), button);

    // Checks that exactly one look is visible and that it matches the selected state, then returns
    // that state, so every use below tests the look as well as the flag.
    auto showsPressed = [&] {
        EXPECT_EQ(looks.pressed->isVisible(), button->isSelected());
        EXPECT_NE(looks.normal->isVisible(), button->isSelected());
        return button->isSelected();
    };
    EXPECT_FALSE(showsPressed());
    touch(Phase::Began, {260, 280});  // near the lower-left corner (250, 270)
    EXPECT_TRUE(showsPressed());
    touch(Phase::Moved, {240, 280});  // off
    EXPECT_FALSE(showsPressed());
    // Placed by its centre, the button covers x 250 to 350 and y 270 to 330, so this point is
    // inside and the same touch selects it again.
    touch(Phase::Moved, {340, 320});  // back on
    EXPECT_TRUE(showsPressed());
    touch(Phase::Ended, {340, 320});
    EXPECT_FALSE(showsPressed());
    EXPECT_EQ(fired, 1);

    // No move comes between, so the button is still selected when the lift arrives; the place of
    // the lift must decide.
    touch(Phase::Began, {300, 300});
    touch(Phase::Ended, {500, 500});  // lifted elsewhere
    // A cancelled touch must not fire even though it ends over the button.
    touch(Phase::Began, {300, 300});
    touch(Phase::Cancelled, {300, 300});
    EXPECT_FALSE(showsPressed());
    EXPECT_EQ(fired, 1);
}

TEST_F(MenuTest, HitTestCountsTheRotationAndScaleOfAncestors) {
    // A holder turned a quarter turn clockwise about its centre and shrunk: the button at
    // (384, 900) of the holder shows at (384 + 0.5 * 217, 683) on screen.
    auto* holder = Layer::create();
    holder->setRotation(90);
    holder->setScale(0.5f);
    scene->addChild(holder);
    int fired = 0;
    Looks looks;
    auto* button = NodeButton::create(looks.normal, looks.pressed, [&](Node*) { ++fired; });
    button->setPosition(384, 900);
    holder->addChild(Menu::create({button}));

    // Where the button would be if the holder's transform were ignored.
    tap({384, 900});
    EXPECT_EQ(fired, 0);
    // The button sits 900 - 683 = 217 above the holder's centre; the clockwise turn sends up to
    // the right and the scale halves it, giving x = 492.5.
    tap({384 + 0.5f * 217, 683});
    EXPECT_EQ(fired, 1);
    // The button is 100 wide and 60 high before the turn: on screen it is 30 wide, 50 high.
    tap({384 + 0.5f * 217 + 20, 683});
    EXPECT_EQ(fired, 1);
    // 20 up is within the half height of 25. With the scale but no turn the half height would be
    // 15 and this tap would miss, while the one before would hit.
    tap({384 + 0.5f * 217, 683 + 20});
    EXPECT_EQ(fired, 2);
}

TEST_F(MenuTest, ButtonCanReplaceTheRunningSceneFromItsCallback) {
    // The count is static and outlives a single test, so it starts from zero here.
    Counted<Scene>::alive() = 0;
    auto* first = Counted<Scene>::create();
    runner().replaceScene(first);
    Scene* second = nullptr;
    Looks looks;
    auto* button = NodeButton::create(looks.normal, looks.pressed, [&](Node* sender) {
        second = Scene::create();
        runner().replaceScene(second);
        // Still usable until the end of the frame.
        sender->setVisible(false);
    });
    button->setPosition(100, 100);
    first->addChild(Menu::create({button}));
    // Letting a frame end first shows that the running scene is kept alive beyond it.
    frames();
    EXPECT_EQ(Counted<Scene>::alive(), 1);

    tap({100, 100});
    EXPECT_EQ(runner().getRunningScene(), second);
    // The old scene owned the menu and the button whose callback replaced it, and all of it is
    // gone once the tap is over.
    EXPECT_EQ(Counted<Scene>::alive(), 0);
}

TEST_F(MenuTest, OverlayCanRemoveItselfFromItsOwnButton) {
    Counted<Layer>::alive() = 0;
    auto* overlay = Counted<Layer>::create();
    Looks looks;
    int fired = 0;
    auto* close = NodeButton::create(looks.normal, looks.pressed, [&](Node*) {
        ++fired;
        // Removes the button's own ancestor while its callback is still running.
        overlay->removeFromParent();
    });
    close->setPosition(384, 683);
    overlay->addChild(Menu::create({close}));
    scene->addChild(overlay, 10);
    frames();

    tap({384, 683});
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(Counted<Layer>::alive(), 0);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // A listener left behind by the removed menu would fire again here. The overlay pointer is
    // dangling by now.
    tap({384, 683});
    EXPECT_EQ(fired, 1);
}

TEST_F(MenuTest, ButtonDisabledByItsOwnCallbackFiresOnce) {
    int fired = 0;
    Looks looks;
    auto* button = NodeButton::create(looks.normal, looks.pressed, [&](Node* sender) {
        ++fired;
        // The callback receives a plain Node, but the sender is the button itself, so the cast
        // holds.
        static_cast<MenuItem*>(sender)->setEnabled(false);
    });
    button->setPosition(200, 200);
    scene->addChild(Menu::create({button}));
    tap({200, 200});
    tap({200, 200});
    EXPECT_EQ(fired, 1);
}

TEST_F(MenuTest, TopmostOfOverlappingButtonsTakesTheTouch) {
    std::string fired;
    Looks a, b;
    auto* lower = NodeButton::create(a.normal, a.pressed, [&](Node*) { fired += "lower"; });
    auto* upper = NodeButton::create(b.normal, b.pressed, [&](Node*) { fired += "upper"; });
    lower->setPosition(200, 200);
    upper->setPosition(220, 200);
    scene->addChild(Menu::create({lower, upper}));
    // Inside both: the lower button spans x 150 to 250, the upper 170 to 270. Collecting names
    // also shows if both fire.
    tap({210, 200});
    EXPECT_EQ(fired, "upper");
}

TEST_F(MenuTest, ImageButtonTakesTheSizeOfItsNormalPicture) {
    const std::string picture = DOTWEAVE_SOURCE_DIR "/tests/engine/data/quadrants.png";
    auto* button = ImageButton::create(picture, picture);
    ASSERT_NE(button, nullptr);
    Size size = Sprite::create(picture)->getContentSize();
    // Without this, two empty sizes would pass the comparison below.
    EXPECT_GT(size.width, 0);
    EXPECT_EQ(button->getContentSize(), size);
    EXPECT_EQ(static_cast<Sprite*>(button->getNormalNode())->getFile(), picture);
    // The look fills the button: its lower-left corner sits at the button's origin.
    EXPECT_EQ(button->getNormalNode()->convertToWorldSpace({0, 0}),
              button->convertToWorldSpace({0, 0}));
}
