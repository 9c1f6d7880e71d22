/*
 * Gathers drawn shapes into batches that share a key, so that fewer geometry calls are needed.
 * begin() first settles the previous shape through placeLastShape(), then returns the batch the
 * caller fills; finish() settles the final shape, which no later begin() would. Only a shape that
 * opened a batch of its own is ever moved. batches_ and shapes_ run in parallel by index, and
 * slots from live_ on hold stale content kept for its memory.
 */
#include "batch_queue.h"

#include <algorithm>

namespace engine {

namespace {
// How far back a shape looks for a batch of its key, in batches and in shapes compared: past
// that it starts a batch of its own, which is always right.
constexpr size_t kBatchesLookedPast = 16;
// Measuring a shape and comparing it count separately, totalled over the batches looked past for
// one placement.
constexpr size_t kShapesCompared = 2048;
// Shapes closer than this (render units) count as overlapping: edges that only touch may
// still share a pixel's worth of rounding.
constexpr float kMargin = 1;
}  // namespace

// A box ending at x = 10 meets one starting at 10.5, but not one starting at 11.
bool BatchQueue::Bounds::meets(const Bounds& other) const {
    return minX < other.maxX + kMargin && other.minX < maxX + kMargin &&
           minY < other.maxY + kMargin && other.minY < maxY + kMargin;
}

void BatchQueue::Bounds::add(const Bounds& other) {
    minX = std::min(minX, other.minX);
    minY = std::min(minY, other.minY);
    maxX = std::max(maxX, other.maxX);
    maxY = std::max(maxY, other.maxY);
}

BatchQueue::BatchQueue() {
    batches_.resize(1);
    shapes_.resize(1);
    batches_[0].vertices.reserve(4096);
    batches_[0].indices.reserve(6144);
}

BatchQueue::Batch& BatchQueue::begin(const BatchKey& key) {
    placeLastShape();
    // placeLastShape() may have dropped the last batch, so the key is compared only now. With
    // nothing overlapping, keys B, A, B, A end as two batches: the second B joins the first,
    // leaving A last for the next A to extend.
    if (live_ == 0 || batches_[live_ - 1].key != key) {
        if (live_ == batches_.size()) {
            batches_.emplace_back();
            shapes_.emplace_back();
        }
        Batch& batch = batches_[live_];
        batch.key = key;
        batch.vertices.clear();
        batch.indices.clear();
        Shapes& shapes = shapes_[live_];
        shapes.firstVertex.clear();
        shapes.bounds.clear();
        ++live_;
        lastShapeAlone_ = true;
    }
    Batch& batch = batches_[live_ - 1];
    shapes_[live_ - 1].firstVertex.push_back(batch.vertices.size());
    return batch;
}

void BatchQueue::finish() {
    placeLastShape();
}

// Slots past live_ still carry old keys, so the search must stop there.
bool BatchQueue::uses(const SDL_Texture* texture) const {
    return texture != nullptr &&
           std::any_of(batches_.begin(), batches_.begin() + static_cast<std::ptrdiff_t>(live_),
                       [&](const Batch& batch) { return batch.key.texture == texture; });
}

void BatchQueue::clear() {
    live_ = 0;
    // Left set, this would make placeLastShape() index batches_ at live_ - 1 with live_ at zero.
    lastShapeAlone_ = false;
}

BatchQueue::Bounds BatchQueue::boundsOf(const Batch& batch, size_t firstVertex,
                                        size_t endVertex) const {
    Bounds bounds;
    if (firstVertex >= endVertex) {
        return bounds;
    }
    const SDL_FPoint first = batch.vertices[firstVertex].position;
    bounds = {first.x, first.y, first.x, first.y};
    for (size_t i = firstVertex + 1; i < endVertex; ++i) {
        const SDL_FPoint p = batch.vertices[i].position;
        bounds.minX = std::min(bounds.minX, p.x);
        bounds.minY = std::min(bounds.minY, p.y);
        bounds.maxX = std::max(bounds.maxX, p.x);
        bounds.maxY = std::max(bounds.maxY, p.y);
    }
    return bounds;
}

bool BatchQueue::overlaps(size_t index, const Bounds& shape, size_t& looked) const {
    const Batch& batch = batches_[index];
    const Shapes& shapes = shapes_[index];
    for (size_t k = shapes.bounds.size(); k < shapes.firstVertex.size(); ++k) {
        const size_t end =
            k + 1 < shapes.firstVertex.size() ? shapes.firstVertex[k + 1] : batch.vertices.size();
        const Bounds bounds = boundsOf(batch, shapes.firstVertex[k], end);
        // The first box replaces `all`, which may be left from the slot's earlier use or be the
        // default box at the origin.
        if (k == 0) {
            shapes.all = bounds;
        } else {
            shapes.all.add(bounds);
        }
        shapes.bounds.push_back(bounds);
        ++looked;
    }
    if (!shapes.all.meets(shape)) {
        return false;
    }
    for (const Bounds& bounds : shapes.bounds) {
        if (bounds.meets(shape) || ++looked > kShapesCompared) {
            return true;
        }
    }
    return looked > kShapesCompared;
}

void BatchQueue::placeLastShape() {
    if (!lastShapeAlone_) {
        return;
    }
    lastShapeAlone_ = false;
    Batch& last = batches_[live_ - 1];
    // Vertices without indices draw nothing, so they are dropped with the slot.
    if (last.indices.empty()) {
        --live_;  // nothing was drawn under that key
        return;
    }
    // The batch to join, if any: found by key first, so that a shape with none to join (most)
    // costs no comparing.
    const size_t stop = live_ - 1 > kBatchesLookedPast ? live_ - 1 - kBatchesLookedPast : 0;
    size_t target = live_ - 1;
    // With 20 live batches the last is 19 and stop is 3, so 18 down to 3 are tried.
    for (size_t index = live_ - 1; index-- > stop;) {
        if (batches_[index].key == last.key) {
            target = index;
            break;
        }
    }
    if (target == live_ - 1) {
        return;
    }
    const Bounds shape = boundsOf(last, 0, last.vertices.size());
    size_t looked = 0;
    // The target itself needs no check: the shape is appended after its shapes, so their order
    // holds.
    for (size_t index = target + 1; index < live_ - 1; ++index) {
        if (overlaps(index, shape, looked)) {
            return;
        }
    }
    Batch& batch = batches_[target];
    Shapes& shapes = shapes_[target];
    const size_t base = batch.vertices.size();
    // `bounds` must stay a prefix of firstVertex. If earlier shapes are unmeasured, this one waits
    // for overlaps() too, or its box would be paired with another shape.
    if (shapes.bounds.size() == shapes.firstVertex.size()) {
        shapes.bounds.push_back(shape);
        shapes.all.add(shape);
    }
    shapes.firstVertex.push_back(base);
    batch.vertices.insert(batch.vertices.end(), last.vertices.begin(), last.vertices.end());
    for (int i : last.indices) {
        // With 4 vertices already in the target, indices 0, 1, 2 become 4, 5, 6.
        batch.indices.push_back(i + static_cast<int>(base));
    }
    --live_;
}

}  // namespace engine
