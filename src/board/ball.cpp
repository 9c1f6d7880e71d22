/*
 * Keeps the line pieces drawn for one dot in step with the pipe the board model holds for it. Pipe
 * edits go to the model first, and syncLines then compares linesDraw with the model's cells, drops
 * the pieces past the shared part and draws the rest. removeLine instead takes the same position
 * out of both lists itself. The two lists share one order, so an index into linesDraw also serves
 * as a position in the model's pipe. attachModel has to run before pipes can be drawn, and the dot
 * must be a child of a GameLayer, because the pieces are added to the board and not to the dot.
 */
#include "board/ball.h"

#include <algorithm>
#include <cstdlib>

#include "board/bridge.h"
#include "board/game_layer.h"
#include "board/line.h"
#include "common/theme.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "level/game_option.h"
#include "store/setting_keys.h"

namespace {
// Theme pictures carry the dot art in this area of their file.
constexpr engine::Rect kThemeArea(0, 0, 100, 100);
}  // namespace

Ball* Ball::create(engine::Rgba color) {
    return engine::createNode<Ball>(color);
}

Ball::~Ball() = default;

bool Ball::init(engine::Rgba color) {
    if (!Sprite::init(GameOption::gameImageFileName(kItemCircle))) {
        return false;
    }
    setColor(color.rgb());
    // setColor gets only the rgb part; the full value is kept here for the lines drawSegment
    // creates.
    colour = color;
    const float height = getContentSize().height;
    // Guards the division. With a cell size of 60 and a picture 120 high the scale is 0.5, so the
    // dot is one cell high.
    if (height > 0) {
        setScale(GameOption::getInstance()->getCellSize() / height);
    }
    return true;
}

void Ball::setType(int newType) {
    type = newType;
    // The old picture goes first, so a second call does not leave two pictures stacked on the dot.
    if (themePicture != nullptr) {
        removeChild(themePicture);
    }
    // Numbers from 14 up share one picture: 13 gives 13.png, while 14 and 20 both give 14.png.
    const int picture = type > 13 ? 14 : type;
    themePicture = engine::Sprite::create("Halloween/" + std::to_string(picture) + ".png");
    const engine::Size size = getContentSize();
    themePicture->setPosition(size.width / 2, size.height / 2);
    themePicture->setScale(0.5f);
    // The board itself is turned by +90°, so the picture stands upright on screen.
    themePicture->setRotation(-90);
    addChild(themePicture);
}

void Ball::updateStyle() {
    // The picture exists once setType has run; before that there is nothing to restyle.
    if (themePicture == nullptr) {
        return;
    }
    const int theme = engine::Settings::instance().getInt(setting::kStyle, setting::kStyleDefault);
    themePicture->setPicture(std::string(themeFolder(theme)) + "/" + std::to_string(type) + ".png",
                             kThemeArea);
}

// Appends to lineCorrect and then reverses the whole list, so call it once on a fresh dot. Items
// 3, 4, 5 with reversed set are stored as 5, 4, 3.
void Ball::setLineCorrect(const std::vector<std::string>& items, bool reversed) {
    for (const std::string& item : items) {
        lineCorrect.push_back(atoi(item.c_str()));
    }
    if (reversed) {
        std::reverse(lineCorrect.begin(), lineCorrect.end());
    }
}

int Ball::getIndex() const {
    return GameOption::getInstance()->getIndex(getPosition());
}

Line* Ball::getLastLineDraw() const {
    return linesDraw.empty() ? nullptr : linesDraw.back();
}

void Ball::attachModel(BoardModel* boardModel, int dotNumber) {
    model = boardModel;
    dot = dotNumber;
}

// Compares pointers, so a line that belongs to another dot gives kNone even if it lies on the same
// cell.
int Ball::positionOf(const Line* line) const {
    auto found = std::find(linesDraw.begin(), linesDraw.end(), line);
    return found == linesDraw.end() ? BoardModel::kNone
                                    : static_cast<int>(found - linesDraw.begin());
}

std::vector<Line*> Ball::syncLines() {
    std::vector<Line*> drawn;
    if (model == nullptr) {
        return drawn;
    }
    const BoardModel::Pipe& cells = model->pipe(dot);
    size_t kept = 0;
    // Counts the leading segments that agree in cell and in pass. With 5, 6, 7, 8 drawn and 5, 6,
    // 12 in the model, kept ends at 2: pieces 8 and 7 go, and 12 is drawn.
    while (kept < linesDraw.size() && kept < cells.size() &&
           linesDraw[kept]->getIndex() == cells[kept].cell &&
           linesDraw[kept]->isOverlayBrige() == cells[kept].upperPass) {
        ++kept;
    }
    while (linesDraw.size() > kept) {
        Line* line = linesDraw.back();
        // Taken off the list before the node is removed, so linesDraw does not keep a pointer to a
        // removed piece.
        linesDraw.pop_back();
        line->removeFromParent();
    }
    for (size_t i = kept; i < cells.size(); ++i) {
        Line* line = drawSegment(cells[i]);
        // Stops at the first failure: drawing a later cell would leave a gap and break the match
        // between positions in linesDraw and in the model.
        if (line == nullptr) {
            break;
        }
        drawn.push_back(line);
    }
    return drawn;
}

Line* Ball::drawSegment(const BoardModel::Segment& segment) {
    auto* board = dynamic_cast<GameLayer*>(getParent());
    if (board == nullptr) {
        engine::log("Ball: pair %d is not on a board", type);
        return nullptr;
    }
    // A new piece starts from the position of the one before it, so segments must be drawn in pipe
    // order; the first one gets the zero vector.
    const Line* last = getLastLineDraw();
    const engine::Vec2 from = last != nullptr ? last->getPosition() : engine::Vec2::zero();
    Line* line = Line::create(segment.cell, colour, from, board->bridgeWithIndex(segment.bridge));
    if (line == nullptr) {
        return nullptr;
    }
    line->setBallOrigin(this);
    board->addChild(line, line->getLocalZOrder());
    linesDraw.push_back(line);
    return line;
}

void Ball::syncHides() {
    if (model == nullptr) {
        return;
    }
    const BoardModel::Pipe& cells = model->pipe(dot);
    // Pairs pieces and cells by position, so it relies on syncLines having matched the two lists;
    // the shorter one sets the limit.
    for (size_t j = 0; j < linesDraw.size() && j < cells.size(); ++j) {
        linesDraw[j]->setHideLine(cells[j].hidden);
    }
}

Line* Ball::addLineIndex(int index, Bridge* bridge) {
    // The parent is checked before the model changes; otherwise the model could grow by a cell
    // that drawSegment then refuses to draw.
    if (model == nullptr || dynamic_cast<GameLayer*>(getParent()) == nullptr) {
        engine::log("Ball: pair %d is not on a board", type);
        return nullptr;
    }
    if (!model->extend(dot, index, bridge != nullptr ? bridge->getIndex() : BoardModel::kNone)) {
        return nullptr;
    }
    const std::vector<Line*> drawn = syncLines();
    return drawn.empty() ? nullptr : drawn.back();
}

void Ball::removeLineWithIndex(int index) {
    if (model != nullptr) {
        model->retreat(dot, index);
        syncLines();
    }
}

void Ball::removeLineFromLine(Line* line, bool inclusive) {
    const int position = positionOf(line);
    if (model != nullptr && position != BoardModel::kNone) {
        model->cutAfter(dot, position, inclusive);
        syncLines();
    }
}

// Works without syncLines, so the other pieces stay as drawn. The line leaves its parent even when
// it is not part of this pipe.
void Ball::removeLine(Line* line) {
    const int position = positionOf(line);
    if (position != BoardModel::kNone) {
        linesDraw.erase(linesDraw.begin() + position);
        if (model != nullptr) {
            model->removeAt(dot, position);
        }
    }
    line->removeFromParent();
}

void Ball::removeAllLineDraw() {
    if (model != nullptr) {
        model->clear(dot);
        syncLines();
    }
}

void Ball::hideLineWithLines(const std::vector<Line*>& lines) {
    if (model == nullptr) {
        return;
    }
    // Only cell and pass are filled in, because those are the two fields the model reads from the
    // covering pipe; bridge stays kNone.
    BoardModel::Pipe drawn;
    for (const Line* line : lines) {
        BoardModel::Segment segment;
        segment.cell = line->getIndex();
        segment.upperPass = line->isOverlayBrige();
        drawn.push_back(segment);
    }
    model->hideUnder(dot, drawn);
    syncHides();
}

void Ball::removeLineHide() {
    if (model != nullptr) {
        model->removeHidden(dot);
        syncLines();
    }
}

bool Ball::isFinish() const {
    return model != nullptr && model->isFinished(dot);
}
