/*
 * Turns touches into steps of a BoardModel and shows the model's pipes through balls and their
 * lines. init builds the nodes from GameOption's level, then the model, and attaches each ball
 * under its dot number. A gesture opens in beginGesture, grows in followFinger, which walks the
 * track from lastSample cell by cell, and closes in endGesture. The model holds the state of the
 * pipes, so code that changes it must sync the balls afterwards or the pictures fall behind.
 */
#include "board/game_layer.h"

#include <algorithm>
#include <cmath>

#include "board/ball.h"
#include "board/bridge.h"
#include "board/clear_glow.h"
#include "board/finger_circle.h"
#include "board/line.h"
#include "board/panel_cut.h"
#include "board/round_rect_node.h"
#include "common/theme.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/scene_runner.h"
#include "engine/sprite.h"
#include "level/game_option.h"
#include "level/load_level_data.h"

namespace {
// Not an owner: init sets it and the destructor clears it, so getInstance gives null while no
// board is current.
GameLayer* currentBoard = nullptr;

// Stacking on the board. The background sits under the squares of the pipes (1 and 2) so
// that a theme change mid-game does not cover them.
constexpr int kStripZ = 0;
constexpr int kBackgroundZ = 0;
constexpr int kGridZ = 3;
constexpr int kBridgeZ = 5;
constexpr int kBallZ = 10;
constexpr int kFingerCircleZ = 15;
// Counts inside gridLayer, not on the board: the hint squares lie over the grid lines, yet under
// bridges and balls, since gridLayer as a whole sits at kGridZ.
constexpr int kHintZ = 20;

constexpr engine::Rgba kStripColour(2, 92, 36, 255);
constexpr engine::Rgba kWhite(255, 255, 255, 255);
constexpr uint8_t kHintOpacity = 100;
constexpr float kStripWidth = 8;
constexpr float kStripOverhang = 500;
}  // namespace

GameLayer* GameLayer::create() {
    return engine::createNode<GameLayer>();
}

GameLayer* GameLayer::getInstance() {
    return currentBoard;
}

GameLayer::~GameLayer() {
    // Pieces of a later board must never reach a board that is gone.
    if (currentBoard == this) {
        currentBoard = nullptr;
    }
}

bool GameLayer::init() {
    GameOption* option = GameOption::getInstance();
    if (option == nullptr) {
        engine::log("GameLayer: no level options");
        return false;
    }
    const engine::Size boardSize = option->getContentSize();
    if (!ColorLayer::init({0, 0, 0, 0}, boardSize.width, boardSize.height)) {
        return false;
    }
    // Set only once the base layer is ready, so a board that fails to start does not displace the
    // current one.
    currentBoard = this;
    size = option->getSize();
    // The quarter turn is on the node alone. Children and touch points use the board's unturned
    // axes, because boardPoint converts through the node's transform.
    setRotation(90);
    addDesign();
    // Comes after addDesign because it swaps the background made there with theme 0 for one in the
    // stored theme, and restyles the balls just created.
    updateStyle();
    return true;
}

void GameLayer::addDesign() {
    GameOption* option = GameOption::getInstance();
    const engine::Size boardSize = getContentSize();
    const float w = boardSize.width;
    const float h = boardSize.height;
    const float s = option->getCellSize();

    gridLayer = engine::Layer::create();
    gridLayer->setContentSize(boardSize);
    gridLayer->setPosition(0, 0);
    addChild(gridLayer, kGridZ);
    hintLayer = engine::Layer::create();
    hintLayer->setContentSize(boardSize);
    hintLayer->setPosition(0, 0);
    gridLayer->addChild(hintLayer, kHintZ);

    addBackgroundNode(boardBackdrop(0));

    RoundRectNode* frame = RoundRectNode::create(boardSize, 2, 50, engine::Rgba(0, 0, 0, 0), 2,
                                                 option->getColorLine());
    frame->setPosition(w * 0.5f, h * 0.499f);
    gridLayer->addChild(frame, 0);

    engine::ColorLayer* leftStrip =
        engine::ColorLayer::create(kStripColour, kStripWidth, h + 2 * kStripOverhang);
    leftStrip->setPosition(-kStripWidth, -kStripOverhang);
    addChild(leftStrip, kStripZ);
    engine::ColorLayer* rightStrip =
        engine::ColorLayer::create(kStripColour, kStripWidth, h + 2 * kStripOverhang);
    rightStrip->setPosition(h, -kStripOverhang);
    addChild(rightStrip, kStripZ);

    // Only the inner lines are drawn here, the border being the frame's. Positions are cut to
    // whole units: with cells of 80.5 the third line lands on 241, not 241.5.
    for (int k = 1; k < size; ++k) {
        const float p = static_cast<float>(static_cast<int>(k * s));
        engine::ColorLayer* column = engine::ColorLayer::create(option->getColorLine(), 2, h);
        column->setPosition(p, 0);
        gridLayer->addChild(column, 0);
        engine::ColorLayer* row = engine::ColorLayer::create(option->getColorLine(), w, 2);
        row->setPosition(0, p);
        gridLayer->addChild(row, 0);
    }

    // A damaged level shows an empty board of its grid's size.
    std::vector<BoardModel::Pair> pairs;
    if (option->isValid()) {
        addPairs(pairs);
    }
    hintLayer->setVisible(false);

    std::vector<int> bridgeCells;
    for (int cell : option->isValid() ? option->getBridge() : std::vector<int>()) {
        Bridge* bridge = Bridge::create(cell, kWhite.rgb());
        // A bridge without a picture is left out of bridgeCells as well, so the model allows no
        // bridge that the player cannot see.
        if (bridge == nullptr) {
            continue;
        }
        addChild(bridge, kBridgeZ);
        bridges.push_back(bridge);
        bridgeCells.push_back(cell);
    }
    model = BoardModel(size, pairs, std::move(bridgeCells));
    // A dot's number is its place in `balls`: the first pair has dots 0 and 1, the next 2 and 3.
    // ballOf relies on this. The balls get the address of the member, so the model must stay in
    // place while they use it.
    for (size_t dot = 0; dot < balls.size(); ++dot) {
        balls[dot]->attachModel(&model, static_cast<int>(dot));
    }
}

void GameLayer::addPairs(std::vector<BoardModel::Pair>& pairs) {
    GameOption* option = GameOption::getInstance();
    const float s = option->getCellSize();
    const LevelRecord level = option->getLevelData();
    for (const auto& [field, items] : level) {
        // Colours are looked up by field - 1, so fields start at 1, and a pair needs at least one
        // item to have a front and a back.
        if (field < 1 || items.empty()) {
            continue;
        }
        const engine::Rgba colour = option->getColorBall(field - 1);
        Ball* first = Ball::create(colour);
        Ball* second = Ball::create(colour);
        // Skipping here drops the pair from both `balls` and `pairs`, which keeps the dot numbers
        // of the two in step.
        if (first == nullptr || second == nullptr) {
            continue;
        }
        first->setPosition(option->getPoint(LoadLevelData::toInt(items.front())));
        first->setType(field);
        addChild(first, kBallZ);
        balls.push_back(first);
        second->setPosition(option->getPoint(LoadLevelData::toInt(items.back())));
        second->setType(field);
        addChild(second, kBallZ);
        balls.push_back(second);
        first->setBallConnect(second);
        second->setBallConnect(first);
        first->setLineCorrect(items, false);
        second->setLineCorrect(items, true);
        // The model's solution is read back from the first ball, so setLineCorrect has to run
        // before this.
        pairs.push_back({field, first->getLineCorrect()});

        for (const std::string& item : items) {
            engine::Sprite* square = engine::Sprite::create("while_rect.png");
            square->setColor(colour.rgb());
            square->setOpacity(kHintOpacity);
            const float width = square->getContentSize().width;
            if (width > 0) {
                square->setScale(s / width);
            }
            square->setPosition(option->getPoint(LoadLevelData::toInt(item)));
            hintLayer->addChild(square);
        }
    }
}

void GameLayer::addBackgroundNode(engine::Rgba fill) {
    const engine::Size boardSize = getContentSize();
    backgroundNode = RoundRectNode::create(boardSize, 8, 50, fill, 0, kWhite);
    // Only a fully opaque fill gets a PanelCut; with any other, visit skips the marking. The cut
    // is made anew with each background, so that it belongs to the node now shown.
    panelCut.reset(fill.a == 255 ? new PanelCut(*backgroundNode, size,
                                                GameOption::getInstance()->getCellSize())
                                 : nullptr);
    backgroundNode->setPosition(boardSize.width / 2, boardSize.height / 2);
    addChild(backgroundNode, kBackgroundZ);
}

void GameLayer::visit(engine::Renderer& renderer, const engine::Affine& parentTransform) {
    if (panelCut != nullptr && backgroundNode != nullptr) {
        // Coverage is worked out afresh on each visit, so squares that lost their line since the
        // last one count as uncovered again. It must be applied before the base class draws the
        // children.
        coveredCells.assign(static_cast<size_t>(size) * size, false);
        markOpaqueSquares(coveredCells);
        panelCut->apply(*backgroundNode, coveredCells);
    }
    engine::ColorLayer::visit(renderer, parentTransform);
}

void GameLayer::markOpaqueSquares(std::vector<bool>& covered) const {
    for (const Ball* ball : balls) {
        for (const Line* line : ball->linesDrawn()) {
            // A negative index turns into a huge unsigned number, so the one upper bound check
            // also keeps it out of the vector.
            const size_t cell = static_cast<size_t>(line->getIndex());
            if (!line->isBackgroundHide() && line->isSquareOverPanel() && cell < covered.size()) {
                covered[cell] = true;
            }
        }
    }
}

void GameLayer::updateStyle() {
    // The old background goes first, since addBackgroundNode overwrites the pointer and would
    // leave the former panel on the board.
    if (backgroundNode != nullptr) {
        backgroundNode->removeFromParentAndCleanup(true);
        backgroundNode = nullptr;
    }
    const int theme = storedTheme();
    addBackgroundNode(boardBackdrop(theme));
    for (Ball* ball : balls) {
        ball->updateStyle();
        for (Line* line : ball->linesDrawn()) {
            line->updateStyle(theme);
        }
    }
}

engine::Vec2 GameLayer::boardPoint(const engine::Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

bool GameLayer::isOnBoard(engine::Vec2 point) const {
    const engine::Size boardSize = getContentSize();
    return point.x >= 0 && point.x <= boardSize.width && point.y >= 0 &&
           point.y <= boardSize.height;
}

// Follows one finger by its id, so moves, lifts and cancels of other fingers change nothing. Null
// outside a gesture, whatever id was stored.
const engine::Touch* GameLayer::gestureTouchIn(const std::vector<engine::Touch*>& touches) const {
    if (!model.isDrawing()) {
        return nullptr;
    }
    for (const engine::Touch* touch : touches) {
        if (touch != nullptr && touch->getId() == gestureTouch) {
            return touch;
        }
    }
    return nullptr;
}

void GameLayer::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (model.isDrawing()) {
        return;  // another finger already draws
    }
    model.touchDown();
    for (const engine::Touch* touch : touches) {
        if (touch != nullptr && beginGesture(touch)) {
            return;
        }
    }
}

// Returns false with no gesture started when the point is off the board or the model refuses the
// cell, so onTouchesBegan can try the next touch. The finger's id and sample are stored only after
// the model accepts.
bool GameLayer::beginGesture(const engine::Touch* touch) {
    const engine::Vec2 point = boardPoint(touch);
    if (!isOnBoard(point) || size <= 0) {
        return false;
    }
    BoardModel::StepResult step;
    if (!model.begin(GameOption::getInstance()->getIndex(point), &step)) {
        return false;
    }
    // On a dot the gesture empties the partner's pipe and starts with a drawing step; on a
    // pipe it only cuts it.
    if (step.ran) {
        if (Ball* partner = ballOf(BoardModel::partnerOf(step.dot))) {
            syncPipe(partner);
        }
        showStep(step);
    } else {
        syncPipes();
    }
    gestureTouch = touch->getId();
    lastSample = point;
    showFingerCircle(point);
    return true;
}

float GameLayer::getScreenScale() const {
    const engine::Affine toWorld = nodeToWorldTransform();
    // The length of the transformed x axis gives the scale at any rotation. After a quarter turn
    // at scale 0.5, a is 0 and b carries the whole 0.5.
    return std::hypot(toWorld.a, toWorld.b);
}

void GameLayer::showFingerCircle(engine::Vec2 point) {
    // The circle is sized on screen, the board drawn at the play screen's scale.
    const float scale = getScreenScale();
    if (!(scale > 0)) {
        return;
    }
    const float cellSize = GameOption::getInstance()->getCellSize();
    // The cell is scaled to the screen for the size limit and the result scaled back. With cells
    // of 100 and a scale of 0.5, a limit that does not bite gives 100 on screen, so 200 in board
    // units.
    fingerCircle = FingerCircle::create(getCurrentBall()->getColour().rgb(),
                                        FingerCircle::diameterFor(cellSize * scale) / scale);
    fingerCircle->setPosition(point);
    addChild(fingerCircle, kFingerCircleZ);
}

void GameLayer::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (const engine::Touch* touch = gestureTouchIn(touches)) {
        followFinger(boardPoint(touch));
    }
}

void GameLayer::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (const engine::Touch* touch = gestureTouchIn(touches)) {
        // Where the finger lifts is its last sample.
        followFinger(boardPoint(touch));
        endGesture();
    }
}

void GameLayer::onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event*) {
    // A cancel carries no sample to trust: the gesture ends where the finger was last seen.
    if (gestureTouchIn(touches) != nullptr) {
        endGesture();
    }
}

// Gives the walk the axis to take at its first corner if chooseCorner has no preference. A pipe
// that last went right keeps to X while the track also goes right; a track going left or straight
// up gives Y.
TrackAxis GameLayer::cornerAxis(engine::Vec2 point) const {
    const BoardModel::Pipe& pipe = model.pipe(model.currentDot());
    GameOption* option = GameOption::getInstance();
    // A finger that strayed from the pipe's end has no direction to keep.
    if (pipe.size() < 2 || option->getIndex(lastSample) != pipe.back().cell) {
        return TrackAxis::X;
    }
    const engine::Vec2 step =
        option->getPoint(pipe.back().cell) - option->getPoint(pipe[pipe.size() - 2].cell);
    const engine::Vec2 track = point - lastSample;
    // Straight on when the track goes on the pipe's way; turning first when it doubles back.
    if (step.y == 0) {
        return step.x * track.x > 0 ? TrackAxis::X : TrackAxis::Y;
    }
    return step.y * track.y > 0 ? TrackAxis::Y : TrackAxis::X;
}

void GameLayer::followFinger(engine::Vec2 point) {
    GameOption* option = GameOption::getInstance();
    const float cellSize = option->getCellSize();
    // Goes through the middle of the square, so rounding cannot tip it into a neighbour, and
    // leaves cell numbering to GameOption. Column 2 with cells of 100 gives x = 250.
    auto cellOf = [option, cellSize](const GridSquare& square) {
        return option->getIndex(
            {(square.column + 0.5f) * cellSize, (square.row + 0.5f) * cellSize});
    };
    // Through a corner the way that costs the pipe least: round a dot it may not enter, over
    // no other pipe, not back over itself. Where both ways are free, the one that leaves no
    // cell walled in; else as cornerAxis says.
    auto chooseCorner = [this, &cellOf](const GridSquare& at, const GridSquare& alongX,
                                        const GridSquare& alongY) -> std::optional<TrackAxis> {
        // Asked in the middle of the walk, so the costs reflect the steps already drawn from this
        // same track.
        const int dot = model.currentDot();
        const int from = cellOf(at);
        const int x = cellOf(alongX);
        const int y = cellOf(alongY);
        const BoardModel::StepCost costX = model.stepCost(dot, from, x);
        const BoardModel::StepCost costY = model.stepCost(dot, from, y);
        // The order of StepCost's values ranks the ways: the lower one wins.
        if (costX != costY) {
            return costX < costY ? TrackAxis::X : TrackAxis::Y;
        }
        if (costX == BoardModel::StepCost::Free) {
            // The cell diagonally across the corner: from column 2, row 2 with neighbours (3, 2)
            // and (2, 3) it is (3, 3). Going by x leaves y behind, so if that walls y in and the
            // reverse does not, the walk takes y first.
            const int beyond = cellOf({alongX.column, alongY.row});
            const bool xWallsInY = model.isWalledIn(y, from, beyond);
            const bool yWallsInX = model.isWalledIn(x, from, beyond);
            if (xWallsInY != yWallsInX) {
                return xWallsInY ? TrackAxis::Y : TrackAxis::X;
            }
        }
        return std::nullopt;
    };
    // The tolerance is divided by the cell size because the walk measures in cells. Once drawStep
    // returns false, the rest of this track is dropped.
    walkAlongTrack(lastSample, point, cellSize, size, cornerAxis(point),
                   cornerTolerance() / cellSize, chooseCorner,
                   [this, &cellOf](const GridSquare& square) { return drawStep(cellOf(square)); });
    // Moves on even if the walk stopped early, so the next track starts where the finger is and
    // not at the pipe's end.
    lastSample = point;
    if (fingerCircle != nullptr) {
        fingerCircle->setPosition(point);
    }
}

float GameLayer::cornerTolerance() const {
    // Touches come in whole window units (a browser rounds them to CSS pixels).
    const float windowPerBoard =
        engine::SceneRunner::instance().frameFit().scaleX * getScreenScale();
    // One window unit expressed in board units: a frame scale of 0.5 and a board scale of 0.8 give
    // 1 / 0.4 = 2.5. Zero leaves walkAlongTrack its own minimum.
    return windowPerBoard > 0 ? 1 / windowPerBoard : 0;
}

// The two flags serve different ends: `ran` says that there is something to show, `taken` whether
// the walk may go on to the next square.
bool GameLayer::drawStep(int cell) {
    const BoardModel::StepResult step = model.step(cell);
    if (step.ran) {
        showStep(step);
    }
    return step.taken;
}

void GameLayer::endGesture() {
    if (!model.isDrawing()) {
        return;
    }
    // Pipes crossed during the gesture lose their hidden tails for good.
    model.end();
    syncPipes();
    if (fingerCircle != nullptr) {
        fingerCircle->removeFromParent();
        fingerCircle = nullptr;
    }
    gestureTouch = -1;
    if (gestureEnded) {
        // The copy keeps the callable alive should the callback replace gestureEnded or free this
        // board. For the same reason the call comes last, after the gesture's state is reset, and
        // no member may be used after it.
        auto run = gestureEnded;  // the play screen may finish the level from here
        run();
    }
}

void GameLayer::addLine(Ball* ball, int index) {
    // Without a ball the step needs an open gesture; with one, it can be made outside a gesture
    // too.
    if (!model.isDrawing() && ball == nullptr) {
        return;
    }
    showStep(model.addLine(ball != nullptr ? ball->getDot() : BoardModel::kNone, index));
}

// Null for kNone or a number past the end, which is why callers test the result.
Ball* GameLayer::ballOf(int dot) const {
    return dot >= 0 && dot < static_cast<int>(balls.size()) ? balls[static_cast<size_t>(dot)]
                                                            : nullptr;
}

void GameLayer::syncPipe(Ball* ball) {
    // Brings the ball's lines in step with the model. Clearing the hide flag also lets
    // markOpaqueSquares count these cells.
    for (Line* line : ball->syncLines()) {
        // The cell tints as the finger enters it.
        line->setBackgroundHide(false);
    }
}

void GameLayer::syncPipes() {
    for (Ball* ball : balls) {
        syncPipe(ball);
    }
}

void GameLayer::showStep(const BoardModel::StepResult& step) {
    if (Ball* drawn = ballOf(step.dot)) {
        syncPipe(drawn);
    }
    if (step.joined) {
        engine::Audio::instance().playEffect("dot.mp3", false, 1.0f, 0.0f, 1.0f);
    }
    // Every step, so that a retreat shows crossed pipes again.
    const Ball* drawn = ballOf(step.dot);
    // The drawn pipe is already synced above; the others need only their hidden parts refreshed.
    for (Ball* other : balls) {
        if (other != drawn) {
            other->syncHides();
        }
    }
}

bool GameLayer::undo() {
    if (!model.undo()) {
        return false;
    }
    // All pipes are synced, not just one, because the model does not report here which of them
    // changed. A refused undo leaves the pictures alone.
    syncPipes();
    return true;
}

bool GameLayer::restore(const BoardModel::State& state) {
    if (!model.restore(state)) {
        return false;
    }
    syncPipes();
    return true;
}

bool GameLayer::isLevelFinish() const {
    return model.isLevelFinish();
}

void GameLayer::showHint() {
    if (hintLayer != nullptr) {
        hintLayer->setVisible(true);
    }
}

bool GameLayer::isHintShown() const {
    return hintLayer != nullptr && hintLayer->isVisible();
}

void GameLayer::playClearGlow() {
    // The pipes in the order they were closed, the last one first.
    std::vector<int> order;
    // Pairs closed in the order 1, 3, 2 light up as 2, 3, 1. Both dots of a pair are looked at,
    // but only one that holds a pipe is taken. With nothing closed there is no glow.
    const std::vector<int>& closed = model.closedPairs();
    for (auto pair = closed.rbegin(); pair != closed.rend(); ++pair) {
        for (int dot = 0; dot < model.dotCount(); ++dot) {
            if (model.pairOf(dot) == *pair && !model.pipe(dot).empty()) {
                order.push_back(dot);
            }
        }
    }
    std::vector<std::vector<engine::Node*>> pipes;
    for (int dot : order) {
        Ball* ball = ballOf(dot);
        if (ball == nullptr) {
            continue;
        }
        // Both dots glow with the lines between them. The partner is set for each ball in
        // addPairs, so it is not null here, which ClearGlow needs because it retains each picture.
        std::vector<engine::Node*> pictures = {ball, ball->getBallConnect()};
        for (const Line* line : ball->linesDrawn()) {
            pictures.push_back(line->getDrawLine());
        }
        pipes.push_back(std::move(pictures));
    }
    if (pipes.empty()) {
        return;
    }
    if (auto* glow = ClearGlow::create(pipes)) {
        addChild(glow);
    }
}

int GameLayer::pairCount() const {
    return static_cast<int>(balls.size() / 2);
}

Ball* GameLayer::ballWithIndex(int index) const {
    return ballOf(model.dotOn(index));
}

Line* GameLayer::lineWithIndex(int index) const {
    int dot = BoardModel::kNone;
    int position = BoardModel::kNone;
    const Ball* ball = model.segmentOn(index, dot, position) ? ballOf(dot) : nullptr;
    // The model can know a segment that has no drawn line at that position, so the place is
    // checked before it is used, and the caller gets null.
    if (ball == nullptr || position >= static_cast<int>(ball->linesDrawn().size())) {
        return nullptr;
    }
    return ball->linesDrawn()[static_cast<size_t>(position)];
}

Bridge* GameLayer::bridgeWithIndex(int index) const {
    for (Bridge* bridge : bridges) {
        if (bridge->getIndex() == index) {
            return bridge;
        }
    }
    return nullptr;
}
