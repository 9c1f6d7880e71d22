// EventDispatcher: top-down delivery of touches and keys to the listeners of running nodes.
#include "engine/event_dispatcher.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/node.h"

namespace engine {

namespace {

// A node's place in the draw traversal as a path of positions from the root: at each level a
// child's position is its index among the sorted children, shifted by one for non-negative z so
// that the parent's own content (at the count of negative-z children) sits between them.
// Comparing two paths lexicographically gives the draw order.
void drawPath(const Node* node, std::vector<int>& path) {
    path.clear();
    const auto& own = node->getChildren();
    int self = static_cast<int>(std::count_if(
        own.begin(), own.end(), [](const Node* child) { return child->getLocalZOrder() < 0; }));
    path.push_back(self);
    for (const Node* child = node; child->getParent(); child = child->getParent()) {
        const auto& siblings = child->getParent()->getChildren();
        int index =
            static_cast<int>(std::find(siblings.begin(), siblings.end(), child) - siblings.begin());
        path.push_back(child->getLocalZOrder() < 0 ? index : index + 1);
    }
    std::reverse(path.begin(), path.end());
}

}  // namespace

// Marks the event being dispatched, so that listeners added meanwhile wait for the next one.
struct EventDispatcher::EventScope {
    explicit EventScope(EventDispatcher& d)
        : dispatcher(d), outerEvent(d.currentEvent_), outerDispatching(d.dispatching_) {
        dispatcher.currentEvent_ = ++dispatcher.eventSerial_;
        dispatcher.dispatching_ = true;
    }
    ~EventScope() {
        dispatcher.currentEvent_ = outerEvent;
        dispatcher.dispatching_ = outerDispatching;
    }
    EventDispatcher& dispatcher;
    unsigned long outerEvent;
    bool outerDispatching;
};

void EventDispatcher::addListener(EventListener* listener, Node* node) {
    if (!listener || !node) {
        log("EventDispatcher: a listener needs a node");
        return;
    }
    if (listener->registered_) {
        log("EventDispatcher: listener added twice; ignored");
        return;
    }
    listener->retain();
    listener->registered_ = true;
    listener->node_ = node;
    // Not heard until the event being dispatched now is over.
    listener->addedInEvent_ = currentEvent_;
    listeners_.push_back(listener);
}

void EventDispatcher::removeListener(EventListener* listener) {
    auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found == listeners_.end()) {
        return;
    }
    listeners_.erase(found);
    unregister(listener);
}

void EventDispatcher::removeListenersForNode(Node* node) {
    std::vector<EventListener*> removed;
    auto keep = std::stable_partition(listeners_.begin(), listeners_.end(),
                                      [node](EventListener* l) { return l->node_ != node; });
    removed.assign(keep, listeners_.end());
    listeners_.erase(keep, listeners_.end());
    for (EventListener* listener : removed) {
        unregister(listener);
    }
}

void EventDispatcher::unregister(EventListener* listener) {
    listener->registered_ = false;
    listener->node_ = nullptr;
    // The touches it claimed stay claimed, by nobody: nothing else ever saw their start.
    for (auto& claim : claims_) {
        if (claim.second == listener) {
            claim.second = nullptr;
        }
    }
    // The listener may be the one running right now; it goes at the end of the frame.
    listener->autorelease();
}

size_t EventDispatcher::listenerCount() const {
    return listeners_.size();
}

bool EventDispatcher::hears(const EventListener* listener) const {
    return listener->registered_ && listener->enabled_ &&
           listener->addedInEvent_ != currentEvent_ && listener->node_->isRunning() &&
           listener->node_->isVisibleInTree();
}

std::vector<EventListener*> EventDispatcher::listenersInDrawOrderTopFirst(
    EventListener::Type type) const {
    struct Ranked {
        std::vector<int> path;
        EventListener* listener;
    };
    std::vector<Ranked> ranked;
    for (EventListener* listener : listeners_) {
        if (listener->type_ == type && hears(listener)) {
            ranked.push_back(Ranked{{}, listener});
            drawPath(listener->node_, ranked.back().path);
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.path > b.path; });
    std::vector<EventListener*> result;
    result.reserve(ranked.size());
    for (const Ranked& entry : ranked) {
        result.push_back(entry.listener);
    }
    return result;
}

void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches) {
    EventScope scope(*this);
    Event event(Event::Type::Touch);

    std::vector<Touch*> unclaimed;
    std::vector<EventListener*> single;
    bool singleListed = false;
    for (Touch* touch : touches) {
        const int id = touch->getId();
        if (phase == TouchPhase::Began) {
            claims_.erase(id);
            if (!singleListed) {
                single = listenersInDrawOrderTopFirst(EventListener::Type::SingleTouch);
                singleListed = true;
            }
            bool claimed = false;
            for (EventListener* listener : single) {
                auto* one = static_cast<SingleTouchListener*>(listener);
                if (!hears(one) || !one->onTouchBegan) {
                    continue;
                }
                // The claim is in place before the callback returns so that a listener
                // removed from inside its own callback still drops the claim cleanly.
                claims_[id] = one;
                if (one->onTouchBegan(touch, &event)) {
                    claimed = true;
                    break;
                }
                claims_.erase(id);
            }
            if (!claimed) {
                unclaimed.push_back(touch);
            }
            continue;
        }
        auto claim = claims_.find(id);
        if (claim == claims_.end()) {
            unclaimed.push_back(touch);
            continue;
        }
        auto* owner = static_cast<SingleTouchListener*>(claim->second);
        if (owner && hears(owner)) {
            const auto& handler = phase == TouchPhase::Moved   ? owner->onTouchMoved
                                  : phase == TouchPhase::Ended ? owner->onTouchEnded
                                                               : owner->onTouchCancelled;
            if (handler) {
                auto run = handler;  // the handler may replace itself
                run(touch, &event);
            }
        }
        if (phase != TouchPhase::Moved) {
            claims_.erase(id);
        }
    }

    if (!unclaimed.empty()) {
        for (EventListener* listener :
             listenersInDrawOrderTopFirst(EventListener::Type::MultiTouch)) {
            auto* many = static_cast<MultiTouchListener*>(listener);
            if (!hears(many)) {
                continue;
            }
            const auto& handler = phase == TouchPhase::Began   ? many->onTouchesBegan
                                  : phase == TouchPhase::Moved ? many->onTouchesMoved
                                  : phase == TouchPhase::Ended ? many->onTouchesEnded
                                                               : many->onTouchesCancelled;
            if (handler) {
                auto run = handler;
                run(unclaimed, &event);
            }
        }
    }
}

void EventDispatcher::dispatchWheel(Vec2 location, float notches) {
    EventScope scope(*this);
    Event event(Event::Type::Wheel);
    for (EventListener* listener : listenersInDrawOrderTopFirst(EventListener::Type::Wheel)) {
        auto* wheel = static_cast<WheelListener*>(listener);
        if (hears(wheel) && wheel->onWheel) {
            auto run = wheel->onWheel;
            if (run(location, notches, &event)) {
                return;
            }
        }
    }
}

void EventDispatcher::dispatchKeyReleased(KeyCode code) {
    EventScope scope(*this);
    Event event(Event::Type::Key);
    for (EventListener* listener : listenersInDrawOrderTopFirst(EventListener::Type::Key)) {
        auto* keys = static_cast<KeyListener*>(listener);
        if (hears(keys) && keys->onKeyReleased) {
            auto run = keys->onKeyReleased;
            run(code, &event);
        }
    }
}

}  // namespace engine
