// Finding nodes of one class in a scene tree.
#pragma once

#include <vector>

#include "engine/node.h"
#include "engine/scene_runner.h"

namespace testsupport {

template <class T>
void collect(engine::Node* node, std::vector<T*>& found) {
    if (auto* match = dynamic_cast<T*>(node)) {
        found.push_back(match);
    }
    for (engine::Node* child : node->getChildren()) {
        collect(child, found);
    }
}

// Every T under root (the running scene unless told), in draw order.
template <class T>
std::vector<T*> nodesOf(engine::Node* root = engine::SceneRunner::instance().getRunningScene()) {
    std::vector<T*> found;
    if (root != nullptr) {
        collect(root, found);
    }
    return found;
}

}  // namespace testsupport
