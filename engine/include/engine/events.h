// Touches, keys and the listeners that hear them.
#pragma once

#include <functional>
#include <vector>

#include "engine/object.h"
#include "engine/types.h"

namespace engine {

class Node;

// Key codes as listeners receive them.
enum class KeyCode : int {
    None = 0,
    Back = 6,  // the device's back key and the desktop Escape key
};

class Touch {
public:
    Touch(int id, Vec2 location)
        : id_(id), location_(location), start_(location), previous_(location) {}
    int getId() const { return id_; }
    // Design coordinates (768 × 1366 frame, origin lower-left).
    Vec2 getLocation() const { return location_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getPreviousLocation() const { return previous_; }
    void moveTo(Vec2 location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_;
    Vec2 location_;
    Vec2 start_;
    Vec2 previous_;
};

class Event {
public:
    enum class Type { Touch, Key, Wheel };
    explicit Event(Type type) : type_(type) {}
    Type getType() const { return type_; }

private:
    Type type_;
};

class EventListener : public Object {
public:
    enum class Type { SingleTouch, MultiTouch, Key, Wheel };
    explicit EventListener(Type type) : type_(type) {}
    Type getType() const { return type_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

private:
    friend class EventDispatcher;
    Type type_;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool registered_ = false;
    unsigned long addedInEvent_ = 0;
};

// Hears one touch at a time; returning true from onTouchBegan claims the touch, so its later
// events come here alone and no other listener sees it.
class SingleTouchListener : public EventListener {
public:
    static SingleTouchListener* create();
    SingleTouchListener() : EventListener(Type::SingleTouch) {}
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
};

// Hears every unclaimed touch of an event together.
class MultiTouchListener : public EventListener {
public:
    static MultiTouchListener* create();
    MultiTouchListener() : EventListener(Type::MultiTouch) {}
    using Handler = std::function<void(const std::vector<Touch*>&, Event*)>;
    Handler onTouchesBegan;
    Handler onTouchesMoved;
    Handler onTouchesEnded;
    Handler onTouchesCancelled;
};

class KeyListener : public EventListener {
public:
    static KeyListener* create();
    KeyListener() : EventListener(Type::Key) {}
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

// Hears the mouse wheel: the pointer's location in design coordinates and how far the wheel
// turned, in notches, positive away from the user (towards the top of a list). Returning true
// takes the turn, so no listener below hears it.
class WheelListener : public EventListener {
public:
    static WheelListener* create();
    WheelListener() : EventListener(Type::Wheel) {}
    std::function<bool(Vec2, float, Event*)> onWheel;
};

}  // namespace engine
