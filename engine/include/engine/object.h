// Reference counting and the end-of-frame release pool.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// Base of everything the scene graph shares. A new object starts with one reference;
// autorelease() hands that reference to the pool, which drops it at the end of the frame.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    void retain() { ++refCount_; }
    void release();
    Object* autorelease();
    int referenceCount() const { return refCount_; }

private:
    int refCount_ = 1;
};

// Objects whose release is deferred to the end of the current frame.
class ReleasePool {
public:
    static ReleasePool& instance();
    void add(Object* object) { pending_.push_back(object); }
    // Releases everything added so far (including what is added while draining).
    void drain();
    bool contains(const Object* object) const;
    size_t size() const { return pending_.size(); }

private:
    std::vector<Object*> pending_;
};

// The create pattern: allocate, init(args...), autorelease; nullptr when init fails.
template <class T, class... Args>
T* createNode(Args&&... args) {
    T* node = new T();
    if (node->init(static_cast<Args&&>(args)...)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

}  // namespace engine
