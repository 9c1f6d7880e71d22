// TableView: rows live in a container that moves with the scroll offset; rows that leave the
// view are parked for reuse. Drawing is clipped through Renderer::pushClip / popClip.
#include "engine/table_view.h"

#include <algorithm>
#include <cmath>

#include "engine/events.h"
#include "engine/scene_runner.h"
#include "renderer.h"

namespace engine {

namespace {

// A touch that travels farther than this (in the table's units) is a scroll, not a tap.
constexpr float kScrollThreshold = 10;
// Fling speed falls by e every 1/kFriction seconds; past an end it dies much faster.
constexpr float kFriction = 2.5f;
constexpr float kOverscrollFriction = 25;
// How fast an overscrolled list springs back (per second, exponential).
constexpr float kSpring = 12;
constexpr float kStopSpeed = 10;  // units per second
// A list moving slower than this looks still: under 2 units a frame, and a fling this slow
// coasts less than 40 units more (a quarter of a row). A touch then stops it and is also a
// press, because the player is aiming at the row under the finger, not stopping the list.
constexpr float kStillSpeed = 100;  // units per second
// Dragging past an end moves the list by this fraction of the finger's travel.
constexpr float kRubberBand = 0.5f;

// Puts a node's lower-left corner at `corner` of its parent, whatever its anchor.
void placeCorner(Node* node, Vec2 corner) {
    if (node->ignoresAnchorForPosition()) {
        node->setPosition(corner);
        return;
    }
    Size size = node->getContentSize();
    Vec2 anchor = node->getAnchorPoint();
    node->setPosition(corner.x + anchor.x * size.width, corner.y + anchor.y * size.height);
}

}  // namespace

bool TableView::init(TableViewDataSource* source, Size viewSize, float startOffset) {
    if (!Layer::init()) {
        return false;
    }
    source_ = source;
    viewSize_ = viewSize;
    setContentSize(viewSize);
    container_ = Node::create();
    addChild(container_);

    auto* listener = SingleTouchListener::create();
    listener->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
    listener->onTouchMoved = [this](Touch* touch, Event*) { onTouchMoved(touch); };
    listener->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch); };
    listener->onTouchCancelled = [this](Touch* touch, Event*) { onTouchCancelled(touch); };
    SceneRunner::instance().getEventDispatcher().addListener(listener, this);
    auto* wheel = WheelListener::create();
    wheel->onWheel = [this](Vec2 location, float notches, Event*) {
        return onWheel(location, notches);
    };
    SceneRunner::instance().getEventDispatcher().addListener(wheel, this);
    scheduleUpdate();
    offset_ = startOffset;  // set before the first fill, so only the rows shown there are made
    reloadData();
    return true;
}

TableView::~TableView() {
    setTouchedCell(nullptr);
    for (TableViewCell* cell : cellsInUse_) {
        cell->release();
    }
    for (TableViewCell* cell : cellsFree_) {
        // A parked row is outside the scene graph, so nothing else stops what the game left
        // running on it (a delayed release would otherwise keep it alive for good).
        cell->cleanupTree();
        cell->release();
    }
}

void TableView::reloadData() {
    if (touchedCell_ && delegate_) {
        delegate_->tableCellReleased(this, touchedCell_, touchLast_);
    }
    setTouchedCell(nullptr);
    while (!cellsInUse_.empty()) {
        recycle(cellsInUse_.back());
        cellsInUse_.pop_back();
    }
    cellCount_ = source_ ? std::max(0L, source_->numberOfCellsInTableView(this)) : 0;
    slotSizes_.clear();
    slotTops_.assign(1, 0.0f);
    for (long idx = 0; idx < cellCount_; ++idx) {
        float height = std::max(0.0f, source_->tableCellSizeForIndex(this, idx).height);
        slotSizes_.push_back(height);
        slotTops_.push_back(slotTops_.back() + height);
    }
    offset_ = std::clamp(offset_, 0.0f, getMaxScrollOffset());
    velocity_ = 0;
    speed_ = 0;
    layoutCells();
}

TableViewCell* TableView::dequeueCell() {
    if (cellsFree_.empty()) {
        return nullptr;
    }
    TableViewCell* cell = cellsFree_.front();
    cellsFree_.pop_front();
    // Our reference goes to the pool; layoutCells() takes a new one when the row is used.
    cell->autorelease();
    return cell;
}

TableViewCell* TableView::cellAtIndex(long idx) const {
    for (TableViewCell* cell : cellsInUse_) {
        if (cell->getIdx() == idx) {
            return cell;
        }
    }
    return nullptr;
}

void TableView::setScrollOffset(float offset) {
    offset_ = std::clamp(offset, 0.0f, getMaxScrollOffset());
    velocity_ = 0;
    speed_ = 0;
    layoutCells();
}

void TableView::scrollBy(float delta) {
    setScrollOffset(offset_ + delta);
}

bool TableView::onWheel(Vec2 location, float notches) {
    if (!containsWorldPoint(location)) {
        return false;
    }
    // A finger (or the held mouse button) moving the list keeps it.
    if (!dragging_) {
        scrollBy(-notches * kWheelStep);
    }
    return true;
}

float TableView::getMaxScrollOffset() const {
    return std::max(0.0f, contentHeight() - viewSize_.height);
}

bool TableView::isScrolling() const {
    return (dragging_ && touchMoved_) || velocity_ != 0 || offset_ < 0 ||
           offset_ > getMaxScrollOffset();
}

float TableView::contentHeight() const {
    return slotTops_.empty() ? 0 : slotTops_.back();
}

float TableView::slotTop(long idx) const {
    return slotTops_[static_cast<size_t>(idx)];
}

void TableView::recycle(TableViewCell* cell) {
    // Kept, not cleaned up: an action the game runs on a row (a delayed release) simply waits
    // until the row is shown again.
    container_->removeChild(cell, false);
    cell->reset();
    cellsFree_.push_back(cell);
}

void TableView::layoutCells() {
    if (container_ == nullptr) {
        return;
    }
    container_->setPosition(0, offset_);
    // Rows whose slot meets the view, measured down from the top of the list, plus one more
    // below: a row may be taller than its slot and reach up into the view.
    const float top = offset_;
    const float bottom = offset_ + viewSize_.height;
    long first = cellCount_;
    long last = -1;
    if (cellCount_ > 0) {
        auto firstTop = std::upper_bound(slotTops_.begin() + 1, slotTops_.end(), top);
        first = static_cast<long>(firstTop - slotTops_.begin()) - 1;
        auto lastTop = std::lower_bound(slotTops_.begin(), slotTops_.end() - 1, bottom);
        last = std::min(cellCount_ - 1, static_cast<long>(lastTop - slotTops_.begin()));
        first = std::clamp(first, 0L, cellCount_ - 1);
    }

    for (size_t i = 0; i < cellsInUse_.size();) {
        TableViewCell* cell = cellsInUse_[i];
        if (cell->getIdx() < first || cell->getIdx() > last) {
            if (cell == touchedCell_) {
                setTouchedCell(nullptr);
            }
            cellsInUse_.erase(cellsInUse_.begin() + static_cast<long>(i));
            recycle(cell);
        } else {
            ++i;
        }
    }
    for (long idx = first; idx <= last; ++idx) {
        if (cellAtIndex(idx)) {
            continue;
        }
        TableViewCell* cell = source_->tableCellAtIndex(this, idx);
        if (!cell) {
            continue;
        }
        cell->retain();
        auto parked = std::find(cellsFree_.begin(), cellsFree_.end(), cell);
        if (parked != cellsFree_.end()) {
            // Handed back without dequeueCell(): it keeps the reference it had.
            cellsFree_.erase(parked);
            cell->release();
        }
        cell->setIdx(idx);
        if (cell->getParent() != container_) {
            container_->addChild(cell);
        }
        auto place = std::find_if(cellsInUse_.begin(), cellsInUse_.end(),
                                  [idx](TableViewCell* c) { return c->getIdx() > idx; });
        cellsInUse_.insert(place, cell);
    }
    for (TableViewCell* cell : cellsInUse_) {
        float height = slotSizes_[static_cast<size_t>(cell->getIdx())];
        placeCorner(cell, {0, viewSize_.height - slotTop(cell->getIdx()) - height});
    }
}

TableViewCell* TableView::cellAtPoint(Vec2 worldPoint) const {
    Vec2 local = convertToNodeSpace(worldPoint);
    if (local.x < 0 || local.x > viewSize_.width) {
        return nullptr;
    }
    // Distance from the top of the list.
    float fromTop = viewSize_.height + offset_ - local.y;
    for (TableViewCell* cell : cellsInUse_) {
        long idx = cell->getIdx();
        if (fromTop >= slotTop(idx) && fromTop < slotTop(idx) + slotSizes_[idx]) {
            return cell;
        }
    }
    return nullptr;
}

bool TableView::containsWorldPoint(Vec2 worldPoint) const {
    Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(local);
}

void TableView::setTouchedCell(TableViewCell* cell) {
    if (cell) {
        cell->retain();
    }
    if (touchedCell_) {
        touchedCell_->autorelease();
    }
    touchedCell_ = cell;
}

bool TableView::onTouchBegan(Touch* touch) {
    if (touchId_ != -1 || !containsWorldPoint(touch->getLocation())) {
        return false;
    }
    // A finger that stops a visibly moving list only stops it, as on a phone: it presses no row.
    const bool wasMoving = isScrolling() && speed_ >= kStillSpeed;
    touchId_ = touch->getId();
    touchStart_ = touchLast_ = touch->getLocation();
    dragging_ = true;
    touchMoved_ = false;
    velocity_ = 0;
    speed_ = 0;
    dragDistance_ = 0;
    setTouchedCell(wasMoving ? nullptr : cellAtPoint(touch->getLocation()));
    if (touchedCell_ && delegate_) {
        delegate_->tableCellPressed(this, touchedCell_, touch->getLocation());
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch) {
    Vec2 location = touch->getLocation();
    if (!touchMoved_) {
        Vec2 travelled = convertToNodeSpace(location) - convertToNodeSpace(touchStart_);
        if (travelled.length() <= kScrollThreshold) {
            return;
        }
        touchMoved_ = true;
        releaseTouchedCell(location);
    }
    float dy = convertToNodeSpace(location).y - convertToNodeSpace(touchLast_).y;
    touchLast_ = location;
    if (offset_ < 0 || offset_ > getMaxScrollOffset()) {
        dy *= kRubberBand;
    }
    offset_ += dy;
    dragDistance_ += dy;
    layoutCells();
}

void TableView::onTouchEnded(Touch* touch) {
    Vec2 location = touch->getLocation();
    touchId_ = -1;
    dragging_ = false;
    if (touchMoved_) {
        return;  // the fling, if any, goes on in update()
    }
    velocity_ = 0;
    TableViewCell* cell = touchedCell_;
    if (!cell) {
        return;
    }
    cell->retain();
    releaseTouchedCell(location);
    if (delegate_ && containsWorldPoint(location)) {
        delegate_->tableCellTapped(this, cell, location);
    }
    cell->autorelease();
}

void TableView::onTouchCancelled(Touch* touch) {
    touchId_ = -1;
    dragging_ = false;
    velocity_ = 0;
    releaseTouchedCell(touch->getLocation());
}

void TableView::releaseTouchedCell(Vec2 location) {
    TableViewCell* cell = touchedCell_;
    if (!cell) {
        return;
    }
    cell->retain();
    setTouchedCell(nullptr);
    if (delegate_) {
        delegate_->tableCellReleased(this, cell, location);
    }
    cell->autorelease();
}

void TableView::update(float dt) {
    if (dt <= 0) {
        return;
    }
    if (dragging_) {
        // The finger's speed, smoothed over the last frames, becomes the fling speed.
        velocity_ = touchMoved_ ? 0.6f * (dragDistance_ / dt) + 0.4f * velocity_ : 0;
        speed_ = std::fabs(velocity_);
        dragDistance_ = 0;
        return;
    }
    const float maxOffset = getMaxScrollOffset();
    const float before = offset_;
    if (velocity_ != 0) {
        offset_ += velocity_ * dt;
        bool outside = offset_ < 0 || offset_ > maxOffset;
        velocity_ *= std::exp(-(outside ? kOverscrollFriction : kFriction) * dt);
        if (std::fabs(velocity_) < kStopSpeed) {
            velocity_ = 0;
        }
    }
    if (offset_ < 0 || offset_ > maxOffset) {
        float bound = offset_ < 0 ? 0 : maxOffset;
        offset_ += (bound - offset_) * (1 - std::exp(-kSpring * dt));
        if (std::fabs(bound - offset_) < 0.5f) {
            offset_ = bound;
            velocity_ = 0;
        }
    }
    speed_ = std::fabs(offset_ - before) / dt;
    if (offset_ != before) {
        layoutCells();
    }
}

void TableView::visit(Renderer& renderer, const Affine& parentTransform) {
    if (!isVisible()) {
        return;
    }
    renderer.pushClip(parentTransform * nodeToParentTransform(),
                      Rect(0, 0, viewSize_.width, viewSize_.height));
    Layer::visit(renderer, parentTransform);
    renderer.popClip();
}

}  // namespace engine
