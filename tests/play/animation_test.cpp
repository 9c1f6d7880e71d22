// The animated background: fruit groups in two chains, upwards or sideways.
#include <gtest/gtest.h>

#include <set>

#include "engine/random.h"
#include "engine/sprite.h"
#include "play/animation_layer.h"
#include "play_fixture.h"

namespace playtest {
namespace {

using Animation = PlayTest;

// The fruit groups of the running animated background.
std::vector<engine::Node*> groups(AnimationLayer* layer) {
    // Returned by value: a snapshot that stays the same while the layer adds and removes groups,
    // but does not keep them alive.
    return layer->getChildren();
}

AnimationLayer* startBackground() {
    auto* scene = engine::Scene::create();
    auto* layer = AnimationLayer::create();
    scene->addChild(layer);
    PlayTest::runner().runWithScene(scene);
    return layer;
}

TEST_F(Animation, GroupsHoldThreeDifferentFruitsAndCrossBothWays) {
    engine::Random::setFixedSeed(7);
    AnimationLayer* layer = startBackground();
    // No frame runs after this, so the groups still stand at their starting points and exact
    // positions can be checked. The fixed seed makes the split between the two directions
    // repeatable.
    for (int i = 0; i < 60; ++i) {
        layer->randomNew();
    }
    int upwards = 0, sideways = 0;
    std::set<std::string> seen;
    for (engine::Node* group : groups(layer)) {
        ASSERT_EQ(group->getChildrenCount(), 3u);
        // A set drops repeats, so a size of 3 further down proves that the three pictures differ.
        std::set<std::string> files;
        for (engine::Node* child : group->getChildren()) {
            auto* fruit = dynamic_cast<engine::Sprite*>(child);
            ASSERT_NE(fruit, nullptr);
            files.insert(fruit->getFile());
            seen.insert(fruit->getFile());
            EXPECT_EQ(fruit->getOpacity(), 100);
            EXPECT_EQ(fruit->getNumberOfRunningActions(), 1u);
        }
        EXPECT_EQ(files.size(), 3u);
        EXPECT_EQ(group->getContentSize(), engine::Size(300, 0));
        engine::Vec2 at = group->getPosition();
        // A group turned by -90 degrees climbs from the bottom edge at a random x. An unturned one
        // starts at x -300, its own width left of the screen, at a random height.
        if (group->getRotation() == -90) {
            ++upwards;
            EXPECT_EQ(at.y, 0);
            EXPECT_GE(at.x, 0);
            EXPECT_LT(at.x, kW);
        } else {
            ++sideways;
            EXPECT_EQ(group->getRotation(), 0);
            EXPECT_EQ(at.x, -300);
            EXPECT_GE(at.y, 0);
            EXPECT_LT(at.y, kW);  // the width scales it: the lower part of the screen
        }
    }
    EXPECT_GT(upwards, 10);
    EXPECT_GT(sideways, 10);
    for (const std::string& file : seen) {
        EXPECT_EQ(file.rfind("Orchard/", 0), 0u) << file;
    }
    EXPECT_GT(seen.size(), 3u);  // pictures repeat across groups, but not only three of them
    engine::Random::clearFixedSeed();
}

TEST_F(Animation, TwoChainsKeepReplacingThemselves) {
    engine::Random::setFixedSeed(11);
    AnimationLayer* layer = startBackground();
    frames(1);
    EXPECT_EQ(groups(layer).size(), 1u);
    // That makes 58 frames, just short of a second at 60 a second; the next 5 bring it to 63, just
    // past it.
    frames(57);
    EXPECT_EQ(groups(layer).size(), 1u);
    frames(5);  // the second chain a second after the first
    ASSERT_EQ(groups(layer).size(), 2u);

    // An upward group crosses in 10 s, a sideways one in 15 s; each then starts the next.
    engine::Node* first = groups(layer)[0];
    // The layer drops the group once it has crossed; this reference keeps the pointer usable for
    // the getParent check.
    first->retain();
    engine::Vec2 start = first->getPosition();
    bool upward = first->getRotation() == -90;
    // Five seconds are half of an upward crossing, so half the height. They are a third of a
    // sideways one, which runs from -300 to 300 past the right edge: kW + 600 in all.
    frames(5 * 60);
    engine::Vec2 moved = first->getPosition() - start;
    if (upward) {
        EXPECT_NEAR(moved.y, kH / 2, 1);
        EXPECT_EQ(moved.x, 0);
    } else {
        EXPECT_NEAR(moved.x, (kW + 600) / 3, 1);
        EXPECT_EQ(moved.y, 0);
    }
    // Sixteen seconds in all, past the slower crossing of 15.
    frames(11 * 60);
    EXPECT_EQ(first->getParent(), nullptr);
    first->release();
    // A minute covers several crossings in either direction. A chain that stopped, or started two
    // groups at once, would change the count.
    for (int second = 0; second < 60; ++second) {
        frames(60);
        EXPECT_EQ(groups(layer).size(), 2u) << second;
    }
    engine::Random::clearFixedSeed();
}

TEST_F(Animation, FixedSeedRepeatsTheBackground) {
    // The seed is set before the layer is built, so draws made during its setup repeat as well.
    auto layout = [] {
        engine::Random::setFixedSeed(3);
        AnimationLayer* layer = startBackground();
        for (int i = 0; i < 5; ++i) {
            layer->randomNew();
        }
        std::vector<std::string> out;
        for (engine::Node* group : groups(layer)) {
            std::string line =
                std::to_string(group->getPositionX()) + "," + std::to_string(group->getPositionY());
            for (engine::Node* fruit : group->getChildren()) {
                // The plain cast relies on the groups holding only sprites, which the first test
                // checks.
                line += " " + static_cast<engine::Sprite*>(fruit)->getFile();
            }
            out.push_back(line);
        }
        engine::Random::clearFixedSeed();
        return out;
    };
    EXPECT_EQ(layout(), layout());
}

}  // namespace
}  // namespace playtest
