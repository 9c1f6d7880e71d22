// Shapes queued under different keys: merged into as few calls as their overlaps allow, and
// every pair that overlaps drawn in the order queued.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_queue.h"

using namespace engine;

namespace {

// Stand-ins for two pictures: only their addresses are compared.
SDL_Texture* const kDot = reinterpret_cast<SDL_Texture*>(0x10);
SDL_Texture* const kPicture = reinterpret_cast<SDL_Texture*>(0x20);

// A square of side 10 at (x, y), its four corners coloured `tag` so the test can tell it apart.
void queueSquare(BatchQueue& queue, SDL_Texture* texture, float x, float y, Uint8 tag) {
    BatchQueue::Batch& batch = queue.begin({texture, SDL_BLENDMODE_BLEND, false});
    const int base = static_cast<int>(batch.vertices.size());
    const SDL_Color colour{tag, 0, 0, 255};
    for (SDL_FPoint p : {SDL_FPoint{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}}) {
        batch.vertices.push_back({p, colour, {0, 0}});
    }
    for (int i : {0, 1, 2, 0, 2, 3}) {
        batch.indices.push_back(base + i);
    }
}

// The calls as "texture: tags of their squares in drawing order", the indices checked to name
// each square's own corners.
std::vector<std::string> calls(BatchQueue& queue) {
    queue.finish();
    std::vector<std::string> out;
    for (const BatchQueue::Batch* b = queue.batchesBegin(); b != queue.batchesEnd(); ++b) {
        std::string call = b->key.texture == kDot ? "dot:" : "picture:";
        EXPECT_EQ(b->indices.size(), b->vertices.size() / 4 * 6);
        for (size_t i = 0; i < b->indices.size(); i += 6) {
            const Uint8 tag = b->vertices[static_cast<size_t>(b->indices[i])].color.r;
            for (size_t k = 1; k < 6; ++k) {
                EXPECT_EQ(b->vertices[static_cast<size_t>(b->indices[i + k])].color.r, tag);
            }
            call += " " + std::to_string(tag);
        }
        out.push_back(call);
    }
    return out;
}

TEST(BatchQueueTest, TurnsOfTwoPicturesApartGoOutInTwoCalls) {
    // A row of dots, each with its picture on top, as a board draws them.
    BatchQueue queue;
    for (int k = 0; k < 4; ++k) {
        queueSquare(queue, kDot, 20.0f * k, 0, static_cast<Uint8>(2 * k + 1));
        queueSquare(queue, kPicture, 20.0f * k, 0, static_cast<Uint8>(2 * k + 2));
    }
    EXPECT_EQ(calls(queue), (std::vector<std::string>{"dot: 1 3 5 7", "picture: 2 4 6 8"}));
}

TEST(BatchQueueTest, OverlapsKeepTheirOrder) {
    struct Case {
        const char* what;
        float secondDotX;  // the first dot and picture lie at x = 0
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"apart", 40, {"dot: 1 3", "picture: 2"}},
        {"under the picture", 5, {"dot: 1", "picture: 2", "dot: 3"}},
        // Edges that only touch may share a rounded pixel: kept in order too.
        {"touching it", 10, {"dot: 1", "picture: 2", "dot: 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatchQueue queue;
        queueSquare(queue, kDot, 0, 0, 1);
        queueSquare(queue, kPicture, 0, 0, 2);
        queueSquare(queue, kDot, c.secondDotX, 0, 3);
        EXPECT_EQ(calls(queue), c.expected);
    }
}

TEST(BatchQueueTest, ShapeLooksPastOnlyWhatItMissesAndStartsAgainEmpty) {
    BatchQueue queue;
    queueSquare(queue, kDot, 0, 0, 1);
    queueSquare(queue, kPicture, 100, 0, 2);  // apart from everything
    queueSquare(queue, kDot, 50, 0, 3);       // under nothing: joins dot 1
    queueSquare(queue, kPicture, 50, 0, 4);   // over dot 3: after it, so with picture 2
    queueSquare(queue, kDot, 52, 2, 5);       // over picture 4: a call of its own
    EXPECT_EQ(calls(queue), (std::vector<std::string>{"dot: 1 3", "picture: 2 4", "dot: 5"}));
    EXPECT_TRUE(queue.uses(kPicture));

    queue.clear();
    EXPECT_EQ(queue.batchesBegin(), queue.batchesEnd());
    EXPECT_FALSE(queue.uses(kDot));
    // A shape begun but never given triangles leaves no call behind.
    queue.begin({kPicture, SDL_BLENDMODE_BLEND, false});
    queueSquare(queue, kDot, 0, 0, 6);
    EXPECT_EQ(calls(queue), (std::vector<std::string>{"dot: 6"}));
}

}  // namespace
