// Transforms, node-space conversion, draw order, running state and release timing of nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/draw_node.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/scene_runner.h"
#include "engine/sprite.h"
#include "engine/table_view.h"
#include "scene_fixture.h"
#include "support/node_kinds.h"

using namespace engine;

namespace {

void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

void expectRect(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-3f);
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-3f);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3f);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3f);
}

class NodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        startHeadless();
        scene = Scene::create();
        runner().runWithScene(scene);
    }
    void TearDown() override { stopHeadless(); }
    static SceneRunner& runner() { return SceneRunner::instance(); }

    Scene* scene = nullptr;
};

// A node that writes its name into a shared list when it draws.
class RecordingNode : public Node {
public:
    static RecordingNode* create(std::string name, std::vector<std::string>* log) {
        auto* node = createNode<RecordingNode>();
        node->name = std::move(name);
        node->log = log;
        return node;
    }
    void draw(Renderer&, const Affine&) override { log->push_back(name); }
    std::string name;
    std::vector<std::string>* log = nullptr;
};

// Counts onEnter/onExit so the running state can be followed.
class EnterCounter : public Node {
public:
    static EnterCounter* create() { return createNode<EnterCounter>(); }
    const char* kind() const override { return "EnterCounter"; }
    void onEnter() override {
        Node::onEnter();
        ++entered;
    }
    void onExit() override {
        Node::onExit();
        ++exited;
    }
    int entered = 0;
    int exited = 0;
};

}  // namespace

// The board: a square layer turned a quarter clockwise and scaled 0.99, placed by its corner.
TEST_F(NodeTest, QuarterTurnedScaledLayerMapsCornersAndConvertsBack) {
    auto* board = ColorLayer::create({0, 0, 0, 255}, 768, 768);
    board->setPosition(0, 299);
    board->setRotation(90);
    board->setScale(0.99f);
    scene->addChild(board);

    struct Case {
        Vec2 local;
        Vec2 world;
    };
    const Case cases[] = {
        {{384, 384}, {384, 683}},         // the centre stays where the corner placement puts it
        {{0, 768}, {764.16f, 1063.16f}},  // the unturned top-left (cell 0) shows top-right
        {{0, 0}, {3.84f, 1063.16f}},      {{768, 0}, {3.84f, 302.84f}},
        {{768, 768}, {764.16f, 302.84f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.local.x << "," << c.local.y);
        expectNear(board->convertToWorldSpace(c.local), c.world);
        expectNear(board->convertToNodeSpace(c.world), c.local);
    }

    // A child placed by its centre anchor inside the turned board, itself scaled and turned back.
    auto* piece = Node::create();
    piece->setContentSize({100, 50});
    piece->setAnchorPoint({0.5f, 0.5f});
    piece->setPosition(100, 668);
    piece->setScale(2);
    piece->setRotation(-90);
    board->addChild(piece);
    expectNear(piece->convertToWorldSpace({50, 25}), {665.16f, 964.16f});
    // Turned back by the child, only the scales remain: +x goes right, +y goes up.
    expectNear(piece->convertToWorldSpace({60, 25}), {665.16f + 19.8f, 964.16f});
    expectNear(piece->convertToWorldSpace({50, 35}), {665.16f, 964.16f + 19.8f});
    expectNear(piece->convertToNodeSpace({665.16f, 964.16f}), {50, 25});

    // An anchor at the corner: the corner sits at the position.
    auto* corner = Node::create();
    corner->setContentSize({10, 10});
    corner->setAnchorPoint({0, 0});
    corner->setPosition(384, 384);
    board->addChild(corner);
    expectNear(corner->convertToWorldSpace({0, 0}), {384, 683});
    expectNear(corner->convertToWorldSpace({0, 10}), {384 + 9.9f, 683});
}

TEST_F(NodeTest, LayersTurnAndScaleAboutTheirCentreWhilePlacedByTheirCorner) {
    struct Case {
        float rotation;
        float scale;
        Rect layerBox;     // a layer at (10, 20)
        Rect anchoredBox;  // a centre-anchored node at (10, 20)
    };
    const Case cases[] = {
        {0, 1, {10, 20, 200, 100}, {-90, -30, 200, 100}},
        {180, 1, {10, 20, 200, 100}, {-90, -30, 200, 100}},
        {90, 1, {60, -30, 100, 200}, {-40, -80, 100, 200}},
        {0, 0.5f, {60, 45, 100, 50}, {-40, -5, 100, 50}},
        {-90, 0.5f, {85, 20, 50, 100}, {-15, -30, 50, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " scale " << c.scale);
        auto* layer = Layer::create();
        layer->setContentSize({200, 100});
        layer->setPosition(10, 20);
        layer->setRotation(c.rotation);
        layer->setScale(c.scale);
        expectRect(layer->getBoundingBox(), c.layerBox);

        auto* anchored = Node::create();
        anchored->setContentSize({200, 100});
        anchored->setAnchorPoint({0.5f, 0.5f});
        anchored->setPosition(10, 20);
        anchored->setRotation(c.rotation);
        anchored->setScale(c.scale);
        expectRect(anchored->getBoundingBox(), c.anchoredBox);
    }
    // Turning clockwise with y up: the layer's right edge moves down.
    auto* layer = Layer::create();
    layer->setContentSize({200, 100});
    layer->setRotation(90);
    expectNear(layer->convertToWorldSpace({200, 50}), {100, -50});
}

TEST_F(NodeTest, DrawOrderIsZThenInsertionWithNegativeZBeforeTheParent) {
    HeadlessOptions options;
    options.render = true;
    startHeadless(options);
    scene = Scene::create();
    runner().runWithScene(scene);

    std::vector<std::string> drawn;
    auto* parent = RecordingNode::create("parent", &drawn);
    scene->addChild(parent);
    parent->addChild(RecordingNode::create("a+1", &drawn), 1);
    parent->addChild(RecordingNode::create("b-1", &drawn), -1);
    auto* c = RecordingNode::create("c0", &drawn);
    parent->addChild(c, 0);
    parent->addChild(RecordingNode::create("d-1", &drawn), -1);
    parent->addChild(RecordingNode::create("e0", &drawn), 0);
    c->addChild(RecordingNode::create("c.under", &drawn), -5);
    c->addChild(RecordingNode::create("c.over", &drawn), 0);
    auto* hidden = RecordingNode::create("hidden", &drawn);
    hidden->addChild(RecordingNode::create("hidden.child", &drawn));
    hidden->setVisible(false);
    parent->addChild(hidden, 0);

    runner().runFrame(1.0f / 60);
    EXPECT_EQ(drawn, (std::vector<std::string>{"b-1", "d-1", "parent", "c.under", "c0", "c.over",
                                               "e0", "a+1"}));

    // A new z moves a node; its insertion rank among equals stays.
    drawn.clear();
    c->setLocalZOrder(2);
    runner().runFrame(1.0f / 60);
    EXPECT_EQ(drawn, (std::vector<std::string>{"b-1", "d-1", "parent", "e0", "a+1", "c.under", "c0",
                                               "c.over"}));
    std::vector<std::string> listed;
    for (Node* child : parent->getChildren()) {
        listed.push_back(static_cast<RecordingNode*>(child)->name);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"b-1", "d-1", "e0", "hidden", "a+1", "c0"}));
}

TEST_F(NodeTest, RunningStateFollowsTheRunningScene) {
    auto* outer = EnterCounter::create();
    auto* inner = EnterCounter::create();
    outer->addChild(inner);
    EXPECT_FALSE(inner->isRunning());
    scene->addChild(outer);
    EXPECT_TRUE(outer->isRunning());
    EXPECT_TRUE(inner->isRunning());
    EXPECT_EQ(inner->entered, 1);

    outer->retain();
    outer->removeFromParent();
    EXPECT_FALSE(inner->isRunning());
    EXPECT_EQ(inner->exited, 1);

    // A node moved to another parent leaves and enters once.
    auto* other = Node::create();
    scene->addChild(other);
    other->addChild(outer);
    EXPECT_TRUE(inner->isRunning());
    EXPECT_EQ(inner->entered, 2);
    runner().replaceScene(Scene::create());
    EXPECT_FALSE(inner->isRunning());
    EXPECT_EQ(inner->exited, 2);
    outer->release();
}

// Removal is deferred to the end of the frame; cleanup stops work at once.
class NodeReleaseTest : public SceneFixture {};

TEST_F(NodeReleaseTest, NodeRemovedDuringAFrameLivesUntilTheFrameEnds) {
    Counted<Node>::alive() = 0;
    auto* node = Counted<Node>::create();
    scene->addChild(node);
    int stepsAfterRemoval = 0;
    node->schedule(
        [node, &stepsAfterRemoval](float) {
            node->removeFromParent();
            // Still a whole object for the rest of this callback.
            node->setPosition(1, 2);
            stepsAfterRemoval += node->getParent() == nullptr ? 1 : 0;
        },
        "leave");
    frames(1);
    EXPECT_EQ(stepsAfterRemoval, 1);
    EXPECT_EQ(Counted<Node>::alive(), 0);
}

TEST_F(NodeReleaseTest, NodeReaddedInTheSameFrameSurvives) {
    Counted<Node>::alive() = 0;
    auto* node = Counted<Node>::create();
    auto* a = Node::create();
    auto* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    a->addChild(node);
    frames(1);
    a->removeChild(node, false);
    b->addChild(node);
    frames(2);
    EXPECT_EQ(Counted<Node>::alive(), 1);
    EXPECT_EQ(node->getParent(), b);
    EXPECT_TRUE(node->isRunning());
}

TEST_F(NodeReleaseTest, CleanupStopsTheWholeSubtreeAtOnceWithoutCleanupItPauses) {
    auto* parent = Node::create();
    auto* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int ticks = 0;
    child->schedule([&ticks](float) { ++ticks; }, "tick");
    child->runAction(RepeatForever::create(RotateTo::create(1, 180)));
    frames(2);
    EXPECT_EQ(ticks, 2);

    // Without cleanup: nothing runs while out of the scene, and it all resumes on return.
    parent->retain();
    parent->removeFromParentAndCleanup(false);
    frames(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(child->getNumberOfRunningActions(), 1u);
    scene->addChild(parent);
    frames(1);
    EXPECT_EQ(ticks, 3);

    // With cleanup: the grandchild's action and callback stop at once, before the frame ends.
    parent->removeFromParent();
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    scene->addChild(parent);
    frames(2);
    EXPECT_EQ(ticks, 3);
    parent->release();
}

TEST(NodeKindTest, EveryEngineNodeNamesItsOwnClass) {
    startHeadless();
    Node* nodes[] = {Node::create(),
                     Layer::create(),
                     ColorLayer::create(Rgba(0, 0, 0, 255)),
                     Scene::create(),
                     Sprite::create("no_such_picture.png"),
                     ImageButton::create("no_such_picture.png", "no_such_picture.png"),
                     Label::create("x", "Roboto-Regular.ttf", 12),
                     DrawNode::create(),
                     Menu::create({}),
                     NodeButton::create(Layer::create(), Layer::create()),
                     TableViewCell::create(),
                     EnterCounter::create()};
    for (Node* node : nodes) {
        expectEveryNodeNamesItself(*node, runtimeClassName(*node));
    }
    // A class that does not name itself reports its base's name.
    EXPECT_STREQ(Counted<Layer>::create()->kind(), "Layer");
    stopHeadless();
}
