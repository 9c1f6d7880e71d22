// ActionManager: steps running actions once a frame; removals are deferred while stepping.
#include "action_manager.h"

#include <algorithm>

#include "engine/actions.h"
#include "engine/node.h"

namespace engine {

// Keeps a list of action and target pairs, each retained from add() until compact() hands it to
// the autorelease pool. Removal only flags an entry; the list shrinks at once when idle, or at the
// end of update() when a step asked for it. That lets an action add or remove actions, itself
// included, while update() walks the list by index.
void ActionManager::add(Action* action, Node* target) {
    if (!action || !target) {
        return;
    }
    action->retain();
    target->retain();
    entries_.push_back(Entry{action, target});
}

void ActionManager::remove(Action* action) {
    for (Entry& entry : entries_) {
        if (entry.action == action) {
            stopEntry(entry);
        }
    }
    compactUnlessUpdating();
}

void ActionManager::removeAllFromTarget(Node* target) {
    for (Entry& entry : entries_) {
        if (entry.target == target) {
            stopEntry(entry);
        }
    }
    compactUnlessUpdating();
}

void ActionManager::stopEntry(Entry& entry) {
    // The flag makes stop() run at most once per entry, even if removal is asked for again before
    // compaction.
    if (!entry.removed) {
        entry.removed = true;
        entry.action->stop();
    }
}

size_t ActionManager::countForTarget(const Node* target) const {
    return static_cast<size_t>(std::count_if(
        entries_.begin(), entries_.end(),
        [target](const Entry& entry) { return entry.target == target && !entry.removed; }));
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Actions added by the steps below lie past `count`: they start next frame.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        // An entry whose target is not running is passed over, not dropped, so it resumes where it
        // left off.
        if (entries_[i].removed || entries_[i].fresh || !entries_[i].target->isRunning()) {
            continue;
        }
        // The pointer is copied because start() or step() may add an action and reallocate
        // entries_; the entry's retain keeps it alive until compact().
        Action* action = entries_[i].action;
        if (!entries_[i].started) {
            entries_[i].started = true;
            action->start(entries_[i].target);
        }
        action->step(dt);
        if (action->isDone()) {
            entries_[i].removed = true;
        }
    }
    for (Entry& entry : entries_) {
        // This also covers entries added during the loop, so they can step in the next update.
        entry.fresh = false;
    }
    updating_ = false;
    compact();
}

size_t ActionManager::count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [](const Entry& entry) { return !entry.removed; }));
}

void ActionManager::clear() {
    for (Entry& entry : entries_) {
        stopEntry(entry);
    }
    compactUnlessUpdating();
}

void ActionManager::compactUnlessUpdating() {
    // Erasing during update() would shift entries under its index and leave its fixed count past
    // the end.
    if (!updating_) {
        compact();
    }
}

void ActionManager::compact() {
    std::vector<Entry> dropped;
    // Stable, so the remaining actions keep stepping in the order they were added.
    auto keep = std::stable_partition(entries_.begin(), entries_.end(),
                                      [](const Entry& entry) { return !entry.removed; });
    dropped.assign(keep, entries_.end());
    entries_.erase(keep, entries_.end());
    // Handed to the end-of-frame pool: the action or its target may be on the call stack
    // (a call that stops its own node's actions).
    for (Entry& entry : dropped) {
        entry.action->autorelease();
        entry.target->autorelease();
    }
}

}  // namespace engine
