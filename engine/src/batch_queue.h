#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

namespace engine {

// What one geometry call draws with.
struct BatchKey {
    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    bool nearest = false;
    bool operator==(const BatchKey& other) const {
        return texture == other.texture && blend == other.blend && nearest == other.nearest;
    }
    bool operator!=(const BatchKey& other) const { return !(*this == other); }
};

// The shapes queued since the last send, as few geometry calls as their order allows. A shape
// queued under another key than the one before it joins the last batch of its own key when
// nothing queued in between overlaps it (a board's dots, each drawn before its picture, go out
// in one call and each pair's pictures in one, rather than a call each by turns): shapes that
// overlap are drawn in the order queued.
class BatchQueue {
public:
    struct Batch {
        BatchKey key;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;  // into this batch's vertices
    };

    BatchQueue();

    // Starts a shape drawn under `key`: its vertices and indices go into the batch returned
    // (valid until the next call), its indices counted from that batch's first vertex.
    Batch& begin(const BatchKey& key);
    // Settles the last shape; then batchesBegin() to batchesEnd() are the calls to make, in
    // order (until the next begin or clear).
    void finish();
    const Batch* batchesBegin() const { return batches_.data(); }
    const Batch* batchesEnd() const { return batches_.data() + live_; }
    // Whether a queued shape samples `texture`.
    bool uses(const SDL_Texture* texture) const;
    void clear();

private:
    struct Bounds {
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        bool meets(const Bounds& other) const;
        void add(const Bounds& other);
    };
    // Where each shape of a batch starts; the bounds of the first ones, worked out only when
    // a later shape asks (most batches are never looked past).
    struct Shapes {
        std::vector<size_t> firstVertex;
        mutable std::vector<Bounds> bounds;
        mutable Bounds all;
    };
    Bounds boundsOf(const Batch& batch, size_t firstVertex, size_t endVertex) const;
    // Whether a shape of batch `index` may be drawn over the pixels of `shape`: conservative,
    // it answers yes once it has looked long enough.
    bool overlaps(size_t index, const Bounds& shape, size_t& looked) const;
    // Moves the last shape back to an earlier batch of its key, where it can go.
    void placeLastShape();

    std::vector<Batch> batches_;  // kept with their memory from send to send; live_ in use
    std::vector<Shapes> shapes_;
    size_t live_ = 0;
    bool lastShapeAlone_ = false;  // the last shape began the last batch
};

}  // namespace engine
