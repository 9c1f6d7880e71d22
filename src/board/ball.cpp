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
// More segments than any pipe can hold: nothing is hidden.
constexpr size_t kNoCut = 1000;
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
    colour = color;
    const float height = getContentSize().height;
    if (height > 0) {
        setScale(GameOption::getInstance()->getCellSize() / height);
    }
    return true;
}

void Ball::setType(int newType) {
    type = newType;
    if (themePicture != nullptr) {
        removeChild(themePicture);
    }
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
    if (themePicture == nullptr) {
        return;
    }
    const int theme = engine::Settings::instance().getInt(setting::kStyle, setting::kStyleDefault);
    themePicture->setPicture(std::string(themeFolder(theme)) + "/" + std::to_string(type) + ".png",
                             kThemeArea);
}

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

Line* Ball::addLineIndex(int index, Bridge* bridge) {
    GameOption* option = GameOption::getInstance();
    Line* last = getLastLineDraw();
    for (const Line* line : linesDraw) {
        if (line->getIndex() == index) {
            return nullptr;
        }
    }
    if (last != nullptr && !option->isAdjacent(last->getIndex(), index)) {
        return nullptr;
    }
    if (last != nullptr && ballConnect != nullptr && last->getIndex() == ballConnect->getIndex()) {
        return nullptr;  // complete: shorten it first
    }
    const engine::Vec2 from = last != nullptr ? last->getPosition() : engine::Vec2::zero();

    // A bridge is crossed straight: the step out keeps the axis the pipe came in on.
    if (bridge != nullptr && last != nullptr && from == bridge->getPosition()) {
        const engine::Vec2 to = option->getPoint(index);
        const bool enteredAlongX = last->getDrawLine()->getRotation() == 0;
        if (enteredAlongX ? to.x == from.x : to.y == from.y) {
            return nullptr;
        }
    }

    engine::Node* board = getParent();
    if (board == nullptr) {
        engine::log("Ball: pair %d is not on a board", type);
        return nullptr;
    }
    Line* line = Line::create(index, colour, from, bridge);
    if (line == nullptr) {
        return nullptr;
    }
    line->setBallOrigin(this);
    board->addChild(line, line->getLocalZOrder());
    linesDraw.push_back(line);
    return line;
}

void Ball::removeLineWithIndex(int index) {
    if (linesDraw.empty() || linesDraw.back()->getIndex() == index) {
        return;
    }
    auto found = std::find_if(linesDraw.begin(), linesDraw.end(),
                              [index](const Line* line) { return line->getIndex() == index; });
    if (found == linesDraw.end()) {
        return;
    }
    const size_t keep = static_cast<size_t>(found - linesDraw.begin()) + 1;
    while (linesDraw.size() > keep) {
        Line* line = linesDraw.back();
        linesDraw.pop_back();
        line->removeFromParent();
    }
}

void Ball::removeLineFromLine(Line* line, bool inclusive) {
    auto found = std::find(linesDraw.begin(), linesDraw.end(), line);
    if (found == linesDraw.end()) {
        return;
    }
    long k = found - linesDraw.begin();
    if (inclusive) {
        --k;
    }
    const long length = static_cast<long>(linesDraw.size());
    if (k >= 0 && k < length - 1) {
        for (long j = length - 1; j > k; --j) {
            removeLine(linesDraw[static_cast<size_t>(j)]);
        }
    }
}

void Ball::removeLine(Line* line) {
    auto found = std::find(linesDraw.begin(), linesDraw.end(), line);
    if (found != linesDraw.end()) {
        linesDraw.erase(found);
    }
    line->removeFromParent();
}

void Ball::removeAllLineDraw() {
    while (!linesDraw.empty()) {
        removeLine(linesDraw.back());
    }
}

void Ball::hideLineWithLines(const std::vector<Line*>& lines) {
    const GameLayer* board = GameLayer::getInstance();
    size_t cut = kNoCut;
    for (size_t i = 0; i < linesDraw.size() && cut == kNoCut; ++i) {
        const Line* own = linesDraw[i];
        for (const Line* other : lines) {
            if (other->getIndex() != own->getIndex()) {
                continue;
            }
            const bool compatible = own->isOverlayBrige() != other->isOverlayBrige() &&
                                    board != nullptr &&
                                    board->bridgeWithIndex(own->getIndex()) != nullptr;
            if (!compatible) {
                cut = i;
                break;
            }
        }
    }
    for (size_t j = 0; j < linesDraw.size(); ++j) {
        linesDraw[j]->setHideLine(j >= cut);
    }
}

void Ball::removeLineHide() {
    for (size_t j = linesDraw.size(); j-- > 0;) {
        Line* line = linesDraw[j];
        if (line->isHideLine()) {
            linesDraw.erase(linesDraw.begin() + static_cast<long>(j));
            line->removeFromParent();
        }
    }
}

bool Ball::isFinish() const {
    if (linesDraw.size() != lineCorrect.size()) {
        return false;
    }
    for (size_t i = 0; i < linesDraw.size(); ++i) {
        if (linesDraw[i]->getIndex() != lineCorrect[i]) {
            return false;
        }
    }
    return true;
}
