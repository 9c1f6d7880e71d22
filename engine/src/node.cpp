/*
 * Keeps a tree of nodes, places each one relative to its parent, passes enter and exit down the
 * tree and draws it in z-order. A parent holds one reference to each child, taken in addChild()
 * and given back after detachChild() or in the destructor. The child list is sorted late, when
 * getChildren() finds it marked dirty. Actions, timed callbacks and event listeners live in the
 * scene runner's managers, keyed by node, so cleanup has to reach them there.
 */
#include "engine/node.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "action_manager.h"
#include "engine/actions.h"
#include "engine/scene_runner.h"
#include "renderer.h"
#include "scheduler.h"

namespace engine {

namespace {

constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.0f;

// Runs f on a snapshot of the children, so callbacks may change the list meanwhile.
template <class F>
void forEachChild(const std::vector<Node*>& children, F f) {
    // The extra references keep a child alive even if a callback removes it. Such a child is still
    // handed to f, so f has to check whether it still belongs to the tree where that matters.
    std::vector<Node*> snapshot = children;
    for (Node* child : snapshot) {
        child->retain();
    }
    for (Node* child : snapshot) {
        f(child);
    }
    for (Node* child : snapshot) {
        child->release();
    }
}

}  // namespace

Node::~Node() {
    SceneRunner& runner = SceneRunner::instance();
    // The dispatcher and the scheduler are told first, so neither is left with entries for a
    // destroyed node.
    runner.getEventDispatcher().removeListenersForNode(this);
    runner.scheduler().unscheduleAll(this);
    for (Node* child : children_) {
        // A child that someone else retains outlives this node and must not point back to it.
        child->parent_ = nullptr;
        child->release();
    }
}

// --- transform ------------------------------------------------------------------------------

Affine Node::nodeToParentTransform() const {
    // The matrix is kept between calls, so a change to position, rotation, scale, anchor or size
    // has to set the stale flag to be seen.
    if (!transformStale_) {
        return transform_;
    }
    float radians = rotation_ * kRadiansPerDegree;
    float cosine = std::cos(radians);
    float sine = std::sin(radians);
    if (rotation_ == 0) {
        cosine = 1;
        sine = 0;
    }
    // Clockwise with y up: (1, 0) turns towards (0, -1).
    Affine t;
    t.a = cosine * scaleX_;
    t.b = -sine * scaleX_;
    t.c = sine * scaleY_;
    t.d = cosine * scaleY_;
    Vec2 anchorInPoints{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    Vec2 origin = position_;
    // Here the position means the unturned lower-left corner. A 100x50 node at (10, 10) with a
    // centre anchor turns about (60, 35), and its corner stays at (10, 10) while it is unturned
    // and unscaled.
    if (ignoreAnchor_) {
        origin = origin + anchorInPoints;
    }
    Vec2 turnedAnchor{t.a * anchorInPoints.x + t.c * anchorInPoints.y,
                      t.b * anchorInPoints.x + t.d * anchorInPoints.y};
    // Subtracting the turned and scaled anchor puts the anchor point on the origin at whatever
    // rotation or scale.
    t.tx = origin.x - turnedAnchor.x;
    t.ty = origin.y - turnedAnchor.y;
    transform_ = t;
    transformStale_ = false;
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    for (const Node* p = parent_; p != nullptr; p = p->parent_) {
        // The parent's matrix goes on the left because it acts after the child's own.
        t = p->nodeToParentTransform() * t;
    }
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return nodeToWorldTransform().inverse().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    Affine t = nodeToParentTransform();
    // All four corners are needed because rotation can make any of them the outermost: a 100x50
    // node turned by 90 degrees has a box of 50x100, in its parent's coordinates.
    const Vec2 corners[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}),
                             t.apply({contentSize_.width, contentSize_.height}),
                             t.apply({0, contentSize_.height})};
    const auto [minX, minY, maxX, maxY] = boundsOf(corners);
    return {minX, minY, maxX - minX, maxY - minY};
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (!n->visible_) {
            return false;
        }
    }
    return true;
}

// --- tree -----------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    if (child != nullptr) {
        addChild(child, child->zOrder_);
    }
}

void Node::addChild(Node* child, int zOrder) {
    if (child == nullptr || child == this) {
        return;
    }
    if (child->parent_ != nullptr) {
        // Adding a node that already has a parent moves it; keep it alive across the move.
        child->retain();
        // No cleanup on a move: the child's actions, callbacks and listeners go with it. A running
        // child still gets onExit() here, and onEnter() below if the new parent runs.
        child->parent_->detachChild(child, false);
        child->release();
    }
    child->retain();
    child->parent_ = this;
    child->zOrder_ = zOrder;
    // Rising numbers settle the order among children of equal z-order when the list is sorted.
    child->arrival_ = nextArrival_++;
    // A list awaiting its sort is not in order, so a binary search in it would mean nothing; the
    // child goes at the end and the sort places it. In a sorted list with z-orders 0, 0, 5, a new
    // 0 goes in at index 2.
    if (childrenDirty_) {
        children_.push_back(child);
    } else {
        // Last of its z-order, as the sort would put it: a board taking a pipe's step among
        // hundreds of children sorts none of them.
        children_.insert(std::upper_bound(children_.begin(), children_.end(), zOrder,
                                          [](int z, const Node* n) { return z < n->zOrder_; }),
                         child);
    }
    // Under a parent that is not running, the child waits for the parent's own onEnter().
    if (running_) {
        child->onEnter();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (child == nullptr || child->parent_ != this) {
        return;
    }
    detachChild(child, cleanup);
}

void Node::removeAllChildren() {
    forEachChild(children_, [this](Node* child) { removeChild(child, true); });
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_ != nullptr) {
        parent_->removeChild(this, cleanup);
    }
}

void Node::detachChild(Node* child, bool cleanup) {
    // Exit and cleanup run while the child still has its parent, so its onExit() can look up the
    // tree.
    if (child->running_) {
        child->onExit();
    }
    if (cleanup) {
        child->cleanupTree();
    }
    auto found = std::find(children_.begin(), children_.end(), child);
    if (found != children_.end()) {
        children_.erase(found);
    }
    child->parent_ = nullptr;
    // The parent's reference goes at the end of the frame: the child may be on the call stack.
    child->autorelease();
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return children_;
}

void Node::sortChildren() const {
    if (!childrenDirty_) {
        return;
    }
    std::stable_sort(children_.begin(), children_.end(), [](const Node* l, const Node* r) {
        // Children with (z, arrival) of (1, 3), (0, 7) and (1, 2) come out as 7, 2, 3.
        return l->zOrder_ != r->zOrder_ ? l->zOrder_ < r->zOrder_ : l->arrival_ < r->arrival_;
    });
    childrenDirty_ = false;
}

void Node::setLocalZOrder(int z) {
    if (z == zOrder_) {
        return;
    }
    zOrder_ = z;
    if (parent_ != nullptr) {
        // The list is marked, not sorted, so many changes in a row cost one sort at the next
        // getChildren(). Among equals the node then stands by its arrival, not last.
        parent_->childrenDirty_ = true;
    }
}

Node* Node::getChildByName(const std::string& name) const {
    // Searches direct children in drawing order and returns the first match, so with duplicate
    // names the lowest one wins.
    for (Node* child : getChildren()) {
        if (child->name_ == name) {
            return child;
        }
    }
    return nullptr;
}

void Node::onEnter() {
    // Set before the children enter, so that a child added by one of their callbacks enters at
    // once through addChild().
    running_ = true;
    forEachChild(getChildren(), [](Node* child) {
        // Skips a child that has already entered that way, and one that an earlier sibling's
        // callback removed.
        if (!child->running_ && child->parent_ != nullptr) {
            child->onEnter();
        }
    });
}

void Node::onExit() {
    forEachChild(getChildren(), [](Node* child) {
        if (child->running_) {
            child->onExit();
        }
    });
    // Cleared last: the children leave while this node still counts as running.
    running_ = false;
}

void Node::setRunningRecursive(bool running) {
    // Changes the flag alone through the whole subtree; no onEnter() or onExit() is called.
    running_ = running;
    for (Node* child : children_) {
        child->setRunningRecursive(running);
    }
}

// --- time -----------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (action != nullptr) {
        SceneRunner::instance().actionManager().add(action, this);
    }
    return action;
}

void Node::stopAllActions() {
    SceneRunner::instance().actionManager().removeAllFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (action != nullptr) {
        SceneRunner::instance().actionManager().remove(action);
    }
}

size_t Node::getNumberOfRunningActions() const {
    return SceneRunner::instance().actionManager().countForTarget(this);
}

void Node::scheduleUpdate() {
    SceneRunner::instance().scheduler().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    SceneRunner::instance().scheduler().unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, const std::string& key) {
    SceneRunner::instance().scheduler().schedule(this, std::move(callback), key);
}

void Node::unschedule(const std::string& key) {
    SceneRunner::instance().scheduler().unschedule(this, key);
}

void Node::unscheduleAllCallbacks() {
    SceneRunner::instance().scheduler().unscheduleAll(this);
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    SceneRunner::instance().getEventDispatcher().removeListenersForNode(this);
}

void Node::cleanupTree() {
    // This node's own work stops first, then that of its descendants, so nothing stays scheduled
    // in a removed branch.
    cleanup();
    forEachChild(children_, [](Node* child) { child->cleanupTree(); });
}

// --- drawing --------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const Affine& parentTransform) {
    if (!visible_) {
        return;
    }
    Affine transform = parentTransform * nodeToParentTransform();
    const std::vector<Node*>& children = getChildren();
    // The last overlay: everything drawn before it is held as one picture.
    size_t overlay = children.size();
    // The search is skipped while a picture is being held, so held pictures never nest, and in the
    // band pass, which draws no ordinary content.
    if (!renderer.isBandPass() && !renderer.isHoldingPicture()) {
        // The count goes down inside the test, which lets an unsigned index reach 0 and stop
        // without wrapping.
        for (size_t k = children.size(); k-- > 0;) {
            if (children[k]->coversBeneath_ && children[k]->visible_ && children[k]->zOrder_ >= 0) {
                overlay = k;
                break;
            }
        }
    }
    const auto drawUpTo = [&](size_t end) {
        size_t i = 0;
        // Children with a negative z-order lie behind the node's own drawing, the others in front
        // of it.
        for (; i < end && children[i]->zOrder_ < 0; ++i) {
            children[i]->visit(renderer, transform);
        }
        if (!renderer.isBandPass()) {
            // A dimmer whose darkness is already in the pictures leaves out its own drawing, but
            // its children are still visited.
            if (!dimFolded_) {
                draw(renderer, transform);
            }
        } else if (fillsWindow_) {
            drawBands(renderer, transform);
        }
        for (; i < end; ++i) {
            children[i]->visit(renderer, transform);
        }
    };
    if (overlay == children.size()) {
        drawUpTo(children.size());
        return;
    }
    // Each part beneath on its own: one that moves (an animated background) is drawn as ever
    // while the still ones come from their pictures.
    const auto held = [&](Node* child) {
        renderer.beginHeldPicture();
        child->visit(renderer, transform);
        // When no picture could be used, the child is drawn directly instead.
        if (!renderer.endHeldPicture()) {
            child->visit(renderer, transform);
        }
    };
    Node* dimmer = nullptr;
    Node* cover = children[overlay];
    // The cover itself is preferred as dimmer; failing that, its first visible child that folds
    // its dim, in drawing order.
    if (cover->foldsDim_) {
        dimmer = cover;
    }
    for (Node* child : cover->getChildren()) {
        if (dimmer == nullptr && child->foldsDim_ && child->visible_) {
            dimmer = child;
        }
    }
    // With an alpha of zero nothing is folded, and the dimmer draws itself like other nodes.
    if (dimmer != nullptr && dimmer->dimmingAlpha() > 0) {
        renderer.setDimming(dimmer->dimmingAlpha());
    } else {
        dimmer = nullptr;
    }
    size_t i = 0;
    // With z-orders -1, 0, 2, 3 and the cover at 2, the first two are held, with this node's
    // drawing between them; the cover and the last child are then visited as usual.
    for (; i < overlay && children[i]->zOrder_ < 0; ++i) {
        held(children[i]);
    }
    draw(renderer, transform);
    for (; i < overlay; ++i) {
        held(children[i]);
    }
    // Dimming ends before the cover is drawn, or the cover and all above it would be darkened too.
    renderer.setDimming(0);
    if (dimmer != nullptr) {
        // Without this the dimmer would darken what lies beneath a second time.
        dimmer->dimFolded_ = true;
    }
    for (size_t k = overlay; k < children.size(); ++k) {
        children[k]->visit(renderer, transform);
    }
    if (dimmer != nullptr) {
        // The flag lasts beyond this call, so it is cleared for a later pass that folds nothing.
        dimmer->dimFolded_ = false;
    }
}

}  // namespace engine
