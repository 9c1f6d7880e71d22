// ActionManager: the running actions of every node (engine-private).
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Action;
class Node;

// A running action retains itself and its target until it is done or removed. An action added
// during a frame takes its first step on the next frame. Only running targets advance.
class ActionManager {
public:
    void add(Action* action, Node* target);
    void remove(Action* action);
    void removeAllFromTarget(Node* target);
    size_t countForTarget(const Node* target) const;
    void update(float dt);
    size_t count() const;
    void clear();

private:
    struct Entry {
        Action* action;
        Node* target;
        bool started = false;
        bool removed = false;
        bool fresh = true;  // added since the last update: first step next frame
    };
    void stopEntry(Entry& entry);
    void compact();
    void compactUnlessUpdating();

    std::vector<Entry> entries_;
    bool updating_ = false;
};

}  // namespace engine
