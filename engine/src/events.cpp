// Listener creation: each hands its first reference to the end-of-frame pool.
#include "engine/events.h"

namespace engine {

namespace {

template <class T>
T* createListener() {
    T* listener = new T();
    listener->autorelease();
    return listener;
}

}  // namespace

SingleTouchListener* SingleTouchListener::create() {
    return createListener<SingleTouchListener>();
}

MultiTouchListener* MultiTouchListener::create() {
    return createListener<MultiTouchListener>();
}

KeyListener* KeyListener::create() {
    return createListener<KeyListener>();
}

WheelListener* WheelListener::create() {
    return createListener<WheelListener>();
}

}  // namespace engine
