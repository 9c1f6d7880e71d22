// How the guide chooses its stroke, on boards drawn for the purpose: cells 150 units apart,
// dots of radius 69 as on a 5 x 5 board.
#include "play/guide_stroke.h"

#include <gtest/gtest.h>

namespace {

constexpr float kCell = 150;
constexpr float kRadius = 69;

engine::Vec2 at(int column, int row) {
    return {column * kCell, row * kCell};
}

std::vector<engine::Vec2> dotsOf(const std::vector<GuidePair>& pairs,
                                 std::vector<engine::Vec2> others = {}) {
    for (const GuidePair& pair : pairs) {
        others.push_back(pair.path.front());
        others.push_back(pair.path.back());
    }
    return others;
}

// Moments (eight a cell) when the stroke's finger lies over a dot of another pair.
int coveredMoments(const GuideStroke& stroke, const std::vector<engine::Vec2>& dots) {
    int count = 0;
    for (size_t i = 0; i + 1 < stroke.path.size(); ++i) {
        for (int k = 0; k <= 8; ++k) {
            const engine::Vec2 tip =
                stroke.path[i] + (stroke.path[i + 1] - stroke.path[i]) * (k / 8.0f);
            for (engine::Vec2 dot : dots) {
                const bool own = dot == stroke.path.front() || dot == stroke.path.back();
                count += !own && guideFingerCovers(tip, stroke.pose, stroke.scale, dot, kRadius);
            }
        }
    }
    return count;
}

TEST(GuideStroke, UprightWhenNothingIsInTheWay) {
    const std::vector<GuidePair> pairs = {{{at(1, 3), at(2, 3), at(3, 3)}, false}};
    const GuideStroke stroke = chooseGuideStroke(pairs, dotsOf(pairs), kRadius, 1, false);
    ASSERT_TRUE(stroke.found);
    EXPECT_EQ(stroke.pose.rotation, 0);
    EXPECT_FALSE(stroke.pose.mirrored);
    EXPECT_EQ(stroke.scale, 1);
    EXPECT_EQ(stroke.coverings, 0);
}

TEST(GuideStroke, TurnsOrGoesTheOtherWayRoundADotBelowItsPath) {
    // Dots of another pair right under every cell of the only stroke: an upright finger, its
    // hand below the tip, would lie on them all the way.
    const std::vector<GuidePair> pairs = {{{at(1, 3), at(2, 3), at(3, 3)}, false},
                                          {{at(1, 2), at(2, 2), at(3, 2)}, false}};
    const std::vector<engine::Vec2> dots = dotsOf(pairs, {at(2, 2)});
    GuideStroke stroke = chooseGuideStroke({pairs[0]}, dots, kRadius, 1, false);
    ASSERT_TRUE(stroke.found);
    EXPECT_EQ(stroke.coverings, 0);
    EXPECT_NE(stroke.pose.rotation, 0);
    EXPECT_EQ(coveredMoments(stroke, dots), 0);
}

TEST(GuideStroke, AcrossABridgeWhenAskedAndOneIsThere) {
    const std::vector<GuidePair> pairs = {{{at(0, 3), at(1, 3), at(2, 3), at(3, 3)}, false},
                                          {{at(1, 0), at(2, 0), at(3, 0)}, true}};
    EXPECT_EQ(chooseGuideStroke(pairs, dotsOf(pairs), kRadius, 1, true).pair, 1u);
    EXPECT_EQ(chooseGuideStroke(pairs, dotsOf(pairs), kRadius, 1, false).pair, 0u);
    // No pair crosses one: any pair will do.
    const std::vector<GuidePair> plain = {pairs[0]};
    EXPECT_TRUE(chooseGuideStroke(plain, dotsOf(plain), kRadius, 1, true).found);
}

TEST(GuideStroke, NothingToShowWithoutAPath) {
    EXPECT_FALSE(chooseGuideStroke({}, {}, kRadius, 1, false).found);
    EXPECT_FALSE(chooseGuideStroke({{{at(1, 1)}, false}}, {at(1, 1)}, kRadius, 1, false).found);
}

}  // namespace
