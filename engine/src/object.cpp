#include "engine/object.h"

#include <algorithm>

namespace engine {

Object::~Object() = default;

void Object::release() {
    if (--refCount_ == 0) {
        delete this;
    }
}

Object* Object::autorelease() {
    ReleasePool::instance().add(this);
    return this;
}

ReleasePool& ReleasePool::instance() {
    // Never destroyed: static destructors (the scene runner's) may still drain it.
    static auto* pool = new ReleasePool;
    return *pool;
}

void ReleasePool::drain() {
    // Releasing may destroy objects whose destructors autorelease more; take those too.
    while (!pending_.empty()) {
        std::vector<Object*> batch;
        batch.swap(pending_);
        for (Object* object : batch) {
            object->release();
        }
    }
}

bool ReleasePool::contains(const Object* object) const {
    return std::find(pending_.begin(), pending_.end(), object) != pending_.end();
}

}  // namespace engine
