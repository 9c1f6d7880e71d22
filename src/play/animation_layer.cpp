/*
 * Keeps two groups of three spinning fruits drifting across the layer. Each group, on finishing
 * its move, removes itself and calls randomNew for a successor, so the two chains started in
 * initDesign go on without a timer. Moves last 10 or 15 seconds depending on direction, so the gap
 * between the chains varies.
 */
#include "play/animation_layer.h"

#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/random.h"
#include "engine/scene_runner.h"
#include "engine/sprite.h"

namespace {

constexpr int kFruitKinds = 14;
constexpr int kFruitsPerGroup = 3;
constexpr float kGroupWidth = 300;
constexpr uint8_t kFruitOpacity = 100;

}  // namespace

bool AnimationLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    initDesign();
    return true;
}

void AnimationLayer::initDesign() {
    // Seeding comes before the first randomNew, which already draws pictures, direction and
    // position.
    engine::Random::seed(engine::Random::systemSeed());
    randomNew();
    // The second chain starts a second after the first.
    runAction(engine::Sequence::create(
        {engine::Delay::create(1.0f), engine::Call::create([this] { randomNew(); })}));
}

void AnimationLayer::randomNew() {
    engine::Size window = engine::SceneRunner::instance().getWindowSize();
    auto* group = engine::Layer::create();
    group->setContentSize({kGroupWidth, 0});

    // Drawing from a shrinking pool keeps the three pictures of a group distinct. A draw of 0.5
    // from 14 entries gives index 7, picture 8; the next draw scales to the 13 left.
    std::vector<int> pool;
    for (int n = 1; n <= kFruitKinds; ++n) {
        pool.push_back(n);
    }
    for (int i = 0; i < kFruitsPerGroup; ++i) {
        size_t k = static_cast<size_t>(engine::Random::nextUnit() * pool.size());
        auto* fruit = engine::Sprite::create("Orchard/" + std::to_string(pool[k]) + ".png");
        pool.erase(pool.begin() + static_cast<long>(k));
        // Sets the fruits side by side by their own width: pictures 100 wide sit at 50, 150 and
        // 250, which fills the group's 300.
        double x = (i + 0.5) * fruit->getContentSize().width;
        fruit->setPosition(static_cast<float>(x), 0);
        group->addChild(fruit);
        fruit->setOpacity(kFruitOpacity);
        fruit->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::RotateTo::create(1, 180), engine::RotateTo::create(1, 360)})));
    }

    const engine::Size size = group->getContentSize();
    engine::MoveTo* move = nullptr;
    // The cast truncates, so a draw of 0.5 or more, below 1, goes upwards and a smaller one goes
    // sideways.
    if (static_cast<int>(2 * engine::Random::nextUnit()) == 1) {
        // Upwards, the three fruits standing in a column.
        float x = static_cast<float>(static_cast<int>(engine::Random::nextUnit() * window.width));
        group->setPosition(x, -size.height);
        move = engine::MoveTo::create(10, {x, window.height + size.height});
        // The fruits are laid out in a row, so this quarter turn is what makes the column.
        group->setRotation(-90);
    } else {
        // Sideways, in the lower part of the screen (y is scaled by the width).
        float y = static_cast<float>(static_cast<int>(engine::Random::nextUnit() * window.width));
        // Starts one group width left of the layer's origin and ends one group width past the
        // window: 600 wide means from -300 to 900, or 80 units a second.
        group->setPosition(-size.width, y);
        move = engine::MoveTo::create(15, {window.width + size.width, y});
    }
    // The call must come last in the sequence, so that the group is replaced only once its move is
    // complete.
    group->runAction(engine::Sequence::create({move, engine::Call::create([this, group] {
                                                   group->removeFromParent();
                                                   randomNew();
                                               })}));
    addChild(group);
}
