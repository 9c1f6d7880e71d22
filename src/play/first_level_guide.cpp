/*
 * Shows a looping finger that traces one pair's solution over a live board, with a growing
 * see-through band behind it. init() picks the stroke once from the level's solutions; after that
 * update() works out finger, trail and opacity afresh from the elapsed time. Two coordinate
 * systems run side by side: stroke.path is in screen terms and drives the finger, while boardPath
 * holds the cells in board terms for the trail. The trail hangs on the board rather than on this
 * node, so dismiss() has to take it off separately. A stored flag per mode decides whether the
 * guide is wanted at all.
 */
#include "play/first_level_guide.h"

#include <algorithm>
#include <cmath>

#include "board/ball.h"
#include "board/game_layer.h"
#include "board/round_rect_node.h"
#include "engine/label.h"
#include "engine/settings.h"
#include "level/game_option.h"
#include "store/setting_keys.h"

namespace {

const char* const kFingerPicture = "guide_finger.png";
constexpr int kGuideModes = 2;  // Classic and Bridge

// One showing of the stroke, in seconds: the finger comes, presses, draws, rests on the far dot,
// lifts and goes; then a pause before the next.
constexpr float kAppear = 0.35f;
constexpr float kPress = 0.2f;
// Time per step between neighbouring cells, so long paths take longer. Five cells make 4 steps and
// 1.4 s of drawing, and the whole cycle is then 3.4 s.
constexpr float kPerCell = 0.35f;
constexpr float kHold = 0.5f;
constexpr float kLeave = 0.35f;
constexpr float kRest = 0.6f;
constexpr float kPressedScale = 0.9f;
constexpr float kSeeThrough = 0.3f;

// The finger is drawn a cell high at most; it is made for a 5 x 5 board's cells.
constexpr float kFingerCell = 150;
// The dots' visible disc, of a cell (game/Circle.png: radius 37 of 80).
constexpr float kDotRadius = 0.46f;
// The trail is as wide as a pipe's band (44 of the pipe picture's 128).
constexpr float kBand = 44.0f / 128;
constexpr float kTrailAlpha = 0.5f;
// Above the pipes and bridges, under the dots.
constexpr int kTrailZ = 7;

constexpr engine::Rgba kCaptionColour{2, 92, 36, 255};
constexpr engine::Rgba kCaptionBacking{255, 255, 255, 220};
constexpr float kCaptionSize = 34;
constexpr float kCaptionMargin = 16;

// Eases in and out, as the slope is zero at both ends: 0.25 gives 0.156, 0.5 gives 0.5. The clamp
// keeps an input outside 0 to 1 from overshooting.
float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace

bool FirstLevelGuide::isWanted(int mode, int grid, int level) {
    // Grid and level count from zero. The mode is checked first, so a key is only built for a mode
    // that has a guide.
    if (mode < 0 || mode >= kGuideModes || grid != 0 || level != 0) {
        return false;
    }
    return !engine::Settings::instance().getBool(setting::guideDoneKey(mode),
                                                 setting::kGuideDoneDefault);
}

void FirstLevelGuide::levelCleared(int mode, int grid, int level) {
    // Going through isWanted() limits the write to a guide's level whose flag is still unset;
    // later clears store nothing.
    if (isWanted(mode, grid, level)) {
        engine::Settings::instance().setBool(setting::guideDoneKey(mode), true);
    }
}

FirstLevelGuide* FirstLevelGuide::create(GameLayer* board, bool acrossBridge,
                                         engine::Vec2 captionCentre) {
    return engine::createNode<FirstLevelGuide>(board, acrossBridge, captionCentre);
}

FirstLevelGuide::~FirstLevelGuide() = default;

bool FirstLevelGuide::init(GameLayer* board, bool acrossBridge, engine::Vec2 captionCentre) {
    GameOption* option = GameOption::getInstance();
    if (board == nullptr || option == nullptr) {
        return false;
    }
    const float scale = board->getScreenScale();
    const float cell = option->getCellSize() * scale;
    // Shrinks the finger on small cells but never enlarges it: a cell of 120 gives 0.8, one of 200
    // gives 1.
    const float fingerScale = std::min(1.0f, cell / kFingerCell);

    // Everything in screen terms, from the level's own data: its pairs' solutions.
    auto onScreen = [board, option](int index) {
        return board->convertToWorldSpace(option->getPoint(index));
    };
    const std::vector<Ball*>& balls = board->getBalls();
    std::vector<GuidePair> pairs;
    std::vector<const Ball*> firstDots;
    std::vector<engine::Vec2> dots;
    for (const Ball* ball : balls) {
        dots.push_back(onScreen(ball->getIndex()));
    }
    // Balls are taken in twos, the ends of a pair being neighbours in the list, and the first end
    // supplies the path. Testing `first + 1` skips an odd last ball and avoids unsigned underflow
    // on an empty list. pairs and firstDots grow together, so stroke.pair indexes both.
    for (size_t first = 0; first + 1 < balls.size(); first += 2) {
        GuidePair pair;
        for (int index : balls[first]->getLineCorrect()) {
            pair.path.push_back(onScreen(index));
            pair.crossesBridge = pair.crossesBridge || board->bridgeWithIndex(index) != nullptr;
        }
        pairs.push_back(pair);
        firstDots.push_back(balls[first]);
    }
    stroke = chooseGuideStroke(pairs, dots, kDotRadius * cell, fingerScale, acrossBridge);
    // Nothing has been added to the board yet, so failing here leaves no trail behind on it.
    if (!stroke.found) {
        return false;
    }
    const Ball* drawn = firstDots[stroke.pair];
    for (const Ball* ball : balls) {
        if (ball->getType() != drawn->getType()) {
            otherDots.push_back(onScreen(ball->getIndex()));
        }
    }
    dotRadius = kDotRadius * cell;
    std::vector<int> cells = drawn->getLineCorrect();
    // update() applies one progress value to both paths, so boardPath must run the same way as the
    // chosen stroke.
    if (stroke.reversed) {
        std::reverse(cells.begin(), cells.end());
    }
    for (int index : cells) {
        boardPath.push_back(option->getPoint(index));
    }
    colour = drawn->getColour();
    // Without the screen scale, unlike dotRadius: the trail is the board's child and is scaled
    // along with it.
    bandWidth = kBand * option->getCellSize();

    trail = engine::DrawNode::create();
    board->addChild(trail, kTrailZ);

    finger = engine::Sprite::create(kFingerPicture);
    // The anchor is the fingertip, so position, rotation and scale all work about the tip.
    // Mirroring moves the tip to the other side: a share of 0.3 becomes 0.7.
    const float tipX = kGuideFingerTip.x / kGuideFingerSize.width;
    finger->setAnchorPoint(
        {stroke.pose.mirrored ? 1 - tipX : tipX, 1 - kGuideFingerTip.y / kGuideFingerSize.height});
    finger->setFlippedX(stroke.pose.mirrored);
    finger->setRotation(stroke.pose.rotation);
    finger->setOpacity(0);
    addChild(finger, 2);

    if (stroke.crossesBridge) {
        addCaption(captionCentre);
    }
    scheduleUpdate();
    // Puts the finger at the start of the path before the first frame is drawn.
    update(0);
    return true;
}

void FirstLevelGuide::addCaption(engine::Vec2 centre) {
    auto* caption = engine::Label::create(kCaption, "Roboto-Regular.ttf", kCaptionSize);
    caption->setTextColor(kCaptionColour);
    caption->setPosition(centre);
    const engine::Size text = caption->getContentSize();
    const engine::Size backing{text.width + 2 * kCaptionMargin, text.height + kCaptionMargin};
    auto* pill = RoundRectNode::create(backing, backing.height / 2, 12, kCaptionBacking, 0,
                                       engine::Rgba{0, 0, 0, 0});
    pill->setPosition(centre);
    addChild(pill, 0);
    addChild(caption, 1);
}

void FirstLevelGuide::update(float dt) {
    // dismiss() clears the finger and the trail; an update arriving after it must touch neither.
    if (finger == nullptr) {
        return;
    }
    time += dt;
    // The path needs at least one cell, since size() is unsigned and 0 - 1 would wrap.
    const float steps = static_cast<float>(stroke.path.size() - 1);
    const float travel = steps * kPerCell;
    const float cycle = kAppear + kPress + travel + kHold + kLeave + kRest;
    float t = std::fmod(time, cycle);

    float opacity = 1;
    float pressed = 1;  // 0 lifted, 1 pressed
    float progress = 0;
    // Each failed test takes its phase off t, so a branch sees the time since its own phase began.
    // With 4 steps, t = 1.25 leaves 0.9 after appearing and 0.7 after pressing, which is half of
    // the 1.4 s travel: progress 2.
    if (t < kAppear) {
        opacity = smooth(t / kAppear);
        pressed = 0;
    } else if ((t -= kAppear) < kPress) {
        pressed = smooth(t / kPress);
    } else if ((t -= kPress) < travel) {
        progress = steps * smooth(t / travel);
    } else if ((t -= travel) < kHold) {
        progress = steps;
    } else if ((t -= kHold) < kLeave) {
        progress = steps;
        opacity = 1 - smooth(t / kLeave);
        pressed = 1 - smooth(t / kLeave);
    } else {
        opacity = 0;
    }
    const engine::Vec2 tip = tipAt(progress);
    const float scale = stroke.scale * (1 - (1 - kPressedScale) * pressed);
    // The call from init() comes before there is a parent, so the screen point is used as it is.
    finger->setPosition(getParent() != nullptr ? convertToNodeSpace(tip) : tip);
    finger->setScale(scale);
    trail->setOpacity(static_cast<uint8_t>(std::lround(255 * opacity)));
    // Where no way round another pair's dot was found, it shows through the finger.
    const bool overDot = std::any_of(otherDots.begin(), otherDots.end(), [&](engine::Vec2 dot) {
        return guideFingerCovers(tip, stroke.pose, scale, dot, dotRadius);
    });
    finger->setOpacity(
        static_cast<uint8_t>(std::lround(255 * opacity * (overDot ? kSeeThrough : 1))));
    drawTrail(opacity > 0 ? progress : 0);
}

engine::Vec2 FirstLevelGuide::tipAt(float progress) const {
    const std::vector<engine::Vec2>& path = stroke.path;
    // Progress 2.25 gives step 2 and a point a quarter of the way to cell 3. At the last cell
    // there is no next one to read, hence the early return.
    const size_t step = std::min(static_cast<size_t>(progress), path.size() - 1);
    if (step + 1 == path.size()) {
        return path[step];
    }
    return path[step] + (path[step + 1] - path[step]) * (progress - static_cast<float>(step));
}

void FirstLevelGuide::drawTrail(float progress) {
    trail->clear();
    if (!(progress > 0)) {
        return;
    }
    const engine::RgbaF fill{colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, kTrailAlpha};
    const engine::RgbaF none{0, 0, 0, 0};
    const float half = bandWidth / 2;
    // A band in pieces that never overlap, so the see-through colour is even: each step from
    // half a band past its first cell's centre to half a band past where the finger is.
    auto band = [&](engine::Vec2 from, engine::Vec2 to) {
        const engine::Vec2 along = to - from;
        const float length = along.length();
        if (!(length > 0)) {
            return;
        }
        const engine::Vec2 across{-along.y / length * half, along.x / length * half};
        const engine::Vec2 corners[] = {from + across, to + across, to - across, from - across};
        trail->drawPolygon(corners, 4, fill, 0, none);
    };
    const engine::Vec2 start = boardPath.front();
    // A square around the first dot's centre, which the first step's band then continues.
    band(start - engine::Vec2(half, 0), start + engine::Vec2(half, 0));
    for (size_t step = 0; step + 1 < boardPath.size() && progress > step; ++step) {
        const engine::Vec2 from = boardPath[step];
        const engine::Vec2 delta = boardPath[step + 1] - from;
        const float length = delta.length();
        // With cells 100 apart, half a band of 17 and progress 1.5, the first step covers 17 to
        // 117 and the second 17 to 67, each from its own first cell. The first piece thus fills
        // the corner and the second starts at its edge.
        const float reached = std::min(progress - static_cast<float>(step), 1.0f) * length;
        const engine::Vec2 direction = delta * (1 / length);
        band(from + direction * half, from + direction * (reached + half));
    }
}

void FirstLevelGuide::dismiss() {
    if (trail != nullptr) {
        trail->removeFromParent();
        trail = nullptr;
    }
    finger = nullptr;
    unscheduleUpdate();
    // Comes last, because leaving the parent may end this node's life.
    removeFromParent();
}
