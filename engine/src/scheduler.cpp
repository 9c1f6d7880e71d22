// Scheduler: per-frame callbacks, safe against changes made by the callbacks themselves.
#include "scheduler.h"

#include <algorithm>

#include "engine/node.h"

namespace engine {

void Scheduler::scheduleUpdate(Node* node) {
    schedule(node, nullptr, std::string());
}

void Scheduler::unscheduleUpdate(Node* node) {
    unschedule(node, std::string());
}

void Scheduler::schedule(Node* node, std::function<void(float)> callback, const std::string& key) {
    if (!node) {
        return;
    }
    for (Entry& entry : entries_) {
        if (entry.node == node && entry.key == key && !entry.removed) {
            if (key.empty()) {
                return;  // update() is already scheduled
            }
            entry.removed = true;  // a named callback scheduled again replaces the old one
        }
    }
    entries_.push_back(Entry{node, key, std::move(callback), false, updating_});
}

void Scheduler::unschedule(Node* node, const std::string& key) {
    for (Entry& entry : entries_) {
        if (entry.node == node && entry.key == key) {
            entry.removed = true;
        }
    }
    if (!updating_) {
        compact();
    }
}

void Scheduler::unscheduleAll(Node* node) {
    for (Entry& entry : entries_) {
        if (entry.node == node) {
            entry.removed = true;
        }
    }
    if (!updating_) {
        compact();
    }
}

void Scheduler::update(float dt) {
    updating_ = true;
    // Entries appended by callbacks lie past `count` and wait for the next frame; entries are
    // only marked while updating, so indices stay valid.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].removed || entries_[i].fresh || !entries_[i].node->isRunning()) {
            continue;
        }
        Node* node = entries_[i].node;
        node->retain();
        if (entries_[i].key.empty()) {
            node->update(dt);
        } else {
            // Held here while it runs: the callback may unschedule itself.
            std::function<void(float)> callback = std::move(entries_[i].callback);
            callback(dt);
            if (!entries_[i].removed) {
                entries_[i].callback = std::move(callback);
            }
        }
        node->release();
    }
    for (Entry& entry : entries_) {
        entry.fresh = false;
    }
    updating_ = false;
    compact();
}

size_t Scheduler::count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [](const Entry& entry) { return !entry.removed; }));
}

void Scheduler::clear() {
    for (Entry& entry : entries_) {
        entry.removed = true;
    }
    if (!updating_) {
        compact();
    }
}

void Scheduler::compact() {
    // Moved out first: destroying a callback may run code that schedules again.
    std::vector<Entry> dropped;
    auto keep = std::stable_partition(entries_.begin(), entries_.end(),
                                      [](const Entry& entry) { return !entry.removed; });
    dropped.assign(std::make_move_iterator(keep), std::make_move_iterator(entries_.end()));
    entries_.erase(keep, entries_.end());
}

}  // namespace engine
