// Scheduler: per-frame callbacks of nodes (engine-private).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Node;

// Callbacks run in the order they were scheduled, only while their node is running. A callback
// scheduled during update() first runs on the next frame; removals during update() are safe.
class Scheduler {
public:
    void scheduleUpdate(Node* node);
    void unscheduleUpdate(Node* node);
    void schedule(Node* node, std::function<void(float)> callback, const std::string& key);
    void unschedule(Node* node, const std::string& key);
    void unscheduleAll(Node* node);
    void update(float dt);
    size_t count() const;
    void clear();

private:
    void compact();

    struct Entry {
        Node* node;
        std::string key;  // empty: the node's update()
        std::function<void(float)> callback;
        bool removed = false;
        bool fresh = true;
    };
    std::vector<Entry> entries_;
    bool updating_ = false;
};

}  // namespace engine
