// EventDispatcher: routes touches and keys to the listeners of the running scene.
#pragma once

#include <map>
#include <vector>

#include "engine/events.h"

namespace engine {

class Node;

// Order: single-touch listeners first, from the node drawn on top downwards; a claimed touch
// stays with its claimer. Unclaimed touches then go to multi-touch listeners, all touches of the
// event together, again from the top node down. A listener hears nothing while its node is not
// running or not visible in the tree, and a listener added during a dispatch misses that event.
class EventDispatcher {
public:
    // The listener belongs to node: it is retained here and released with the node.
    void addListener(EventListener* listener, Node* node);
    void removeListener(EventListener* listener);
    void removeListenersForNode(Node* node);
    size_t listenerCount() const;

    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    // Touches in design coordinates; every touch of one input event is delivered together.
    void dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches);
    void dispatchKeyReleased(KeyCode code);
    // To the wheel listeners from the top node down, until one takes it.
    void dispatchWheel(Vec2 location, float notches);

private:
    struct EventScope;
    std::vector<EventListener*> listenersInDrawOrderTopFirst(EventListener::Type type) const;
    bool hears(const EventListener* listener) const;
    void unregister(EventListener* listener);

    std::vector<EventListener*> listeners_;
    std::map<int, EventListener*> claims_;  // touch id -> claiming single-touch listener
    unsigned long eventSerial_ = 1;
    unsigned long currentEvent_ = 0;  // serial of the event being dispatched, 0 between events
    bool dispatching_ = false;
};

}  // namespace engine
