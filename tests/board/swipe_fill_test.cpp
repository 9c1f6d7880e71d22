// Quick swipes along the solutions of shipped 14 x 14 levels, one swipe a pair in the
// solution's order: the cells they fill.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "board_harness.h"
#include "support/board_invariants.h"
#include "support/finger_paths.h"

using namespace board_test;

namespace {

// How a finger runs along a pair's path of cell centres, in steps of one cell.
struct FingerKind {
    const char* name;
    float cut;      // at each turn
    float spacing;  // between samples
    float phase;    // where the first sample after the touch-down falls; 0: one spacing on
    bool clears;    // fills every cell
};

const FingerKind kKinds[] = {
    // Samples exactly two cells apart on the centres: the two ways round a corner are the
    // same to the track, and only the rules, or a cell the pipe would wall in, tell them apart.
    {"on every second centre", 0, 2, 0, false},
    // The track between two samples cuts across cells the finger never touched.
    {"cutting corners by 0.3", 0.3f, 2, 0, false},
    {"hugging, 1.2 a sample", 0, 1.2f, 0, true},
    // A finger getting going: its first sample short of two cells, then two cells a sample.
    {"2 a sample, first at 0.3", 0, 2, 0.3f, true},
    {"2 a sample, first at 0.7", 0, 2, 0.7f, true},
    {"2 a sample, first at 1.3", 0, 2, 1.3f, true},
    {"2 a sample, first at 1.7", 0, 2, 1.7f, true},
};

struct ShippedLevel {
    const char* pack;
    int level;
};

const ShippedLevel kLevels[] = {
    {"1/levelpack_9.txt", 0}, {"1/levelpack_9.txt", 1}, {"1/levelpack_9.txt", 2},
    {"2/levelpack_9.txt", 0}, {"2/levelpack_9.txt", 1}, {"2/levelpack_9.txt", 2},
};

class SwipeFillTest : public BoardTest {
protected:
    // Every pair swiped once; the cells the pipes then cover.
    int swipeLevel(const ShippedLevel& shipped, const FingerKind& kind) {
        GameOption& option = levelOptions();
        option.loadLevel(shipped.pack, shipped.level);
        EXPECT_TRUE(option.isValid()) << shipped.pack;
        scene.open();
        for (const auto& [field, items] : option.getLevelData()) {
            if (field < 1 || items.size() < 2) {
                continue;
            }
            std::vector<engine::Vec2> centres;
            for (const std::string& item : items) {
                centres.push_back(scene.screenPoint(LoadLevelData::toInt(item)));
            }
            const float step = (centres[1] - centres[0]).length();
            const std::vector<engine::Vec2> samples = testsupport::samplesAlong(
                testsupport::cutCorners(centres, kind.cut), kind.spacing * step, kind.phase * step);
            scene.queuePoint(Phase::Began, samples.front());
            for (size_t i = 1; i < samples.size(); ++i) {
                scene.queuePoint(Phase::Moved, samples[i]);
            }
            scene.queuePoint(Phase::Ended, samples.back());
            scene.frame();
        }
        std::set<int> cells;
        const BoardModel& model = scene.board->getModel();
        for (int dot = 0; dot < model.dotCount(); ++dot) {
            for (const BoardModel::Segment& segment : model.pipe(dot)) {
                cells.insert(segment.cell);
            }
        }
        return static_cast<int>(cells.size());
    }

    BoardScene scene;
};

TEST_F(SwipeFillTest, FastSwipesThroughEveryCornerClearTheLevel) {
    // The figures of every kind, printed for the record; the kinds that clear must.
    for (const FingerKind& kind : kKinds) {
        std::printf("%-26s", kind.name);
        for (const ShippedLevel& shipped : kLevels) {
            SCOPED_TRACE(testing::Message()
                         << kind.name << ", " << shipped.pack << " level " << shipped.level);
            const int filled = swipeLevel(shipped, kind);
            std::printf(" %3d", filled);
            EXPECT_EQ(testsupport::boardFaults(scene.board), std::vector<std::string>{});
            if (kind.clears) {
                const int size = levelOptions().getSize();
                EXPECT_EQ(filled, size * size);
                EXPECT_TRUE(scene.board->isLevelFinish());
            }
        }
        std::printf("  of 196\n");
    }
}

}  // namespace
