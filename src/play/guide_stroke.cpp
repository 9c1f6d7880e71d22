#include "play/guide_stroke.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace {

// In order of preference: upright, leaning as a hand from below would, then pointing down,
// then sideways; each held by either hand (mirrored).
constexpr FingerPose kPoses[] = {
    {0, false},   {0, true},   {330, false}, {30, true},  {30, false},  {330, true},
    {315, false}, {45, true},  {45, false},  {315, true}, {180, false}, {180, true},
    {150, false}, {210, true}, {210, false}, {150, true}, {135, false}, {225, true},
    {225, false}, {135, true}, {270, false}, {90, true},  {90, false},  {270, true}};
// Smaller fingers for crowded boards, each tried only when the larger one cannot avoid a dot.
constexpr float kScales[] = {1, 0.8f, 0.65f};
constexpr int kSamplesPerCell = 8;
constexpr float kSamePoint = 0.5f;
constexpr float kDegrees = 3.14159265f / 180;
constexpr size_t kBestLength = 5;

// How often the finger on its way along `path` lies over a dot of another pair: it presses the
// first dot of its own and lands on the other, but must leave every other one in sight.
int coverings(const std::vector<engine::Vec2>& path, FingerPose pose, float scale,
              const std::vector<engine::Vec2>& dots, float dotRadius) {
    int count = 0;
    for (size_t step = 0; step + 1 < path.size(); ++step) {
        for (int k = 0; k <= kSamplesPerCell; ++k) {
            const float t = static_cast<float>(k) / kSamplesPerCell;
            const engine::Vec2 tip = path[step] + (path[step + 1] - path[step]) * t;
            for (engine::Vec2 dot : dots) {
                const bool own = (dot - path.front()).length() < kSamePoint ||
                                 (dot - path.back()).length() < kSamePoint;
                if (!own && guideFingerCovers(tip, pose, scale, dot, dotRadius)) {
                    ++count;
                }
            }
        }
    }
    return count;
}

}  // namespace

bool guideFingerCovers(engine::Vec2 tip, FingerPose pose, float scale, engine::Vec2 centre,
                       float radius) {
    if (!(scale > 0)) {
        return false;
    }
    // The disc's centre in the picture's own terms: turned back, unmirrored, unscaled, from its
    // top-left corner with y down.
    const engine::Vec2 d = centre - tip;
    const float c = std::cos(pose.rotation * kDegrees);
    const float s = std::sin(pose.rotation * kDegrees);
    float x = (d.x * c - d.y * s) / scale;
    const float y = (d.x * s + d.y * c) / scale;
    if (pose.mirrored) {
        x = -x;
    }
    const engine::Vec2 local{x + kGuideFingerTip.x, kGuideFingerTip.y - y};
    const float nearestX = std::clamp(local.x, 0.0f, kGuideFingerSize.width);
    const float nearestY = std::clamp(local.y, 0.0f, kGuideFingerSize.height);
    const float dx = local.x - nearestX;
    const float dy = local.y - nearestY;
    const float r = radius / scale;
    return dx * dx + dy * dy < r * r;
}

GuideStroke chooseGuideStroke(const std::vector<GuidePair>& pairs,
                              const std::vector<engine::Vec2>& dots, float dotRadius,
                              float fingerScale, bool acrossBridge) {
    const bool anyAcross = std::any_of(pairs.begin(), pairs.end(), [](const GuidePair& pair) {
        return pair.crossesBridge && pair.path.size() >= 2;
    });
    GuideStroke best;
    // Fewest coverings, then the largest finger, the most natural pose, and the nearest to a
    // five-cell stroke.
    std::tuple<int, size_t, size_t, size_t> bestRank;
    for (size_t index = 0; index < pairs.size(); ++index) {
        const GuidePair& pair = pairs[index];
        if (pair.path.size() < 2 || (acrossBridge && anyAcross && !pair.crossesBridge)) {
            continue;
        }
        const size_t length = pair.path.size();
        const size_t offLength = length > kBestLength ? length - kBestLength : kBestLength - length;
        for (bool reversed : {false, true}) {
            std::vector<engine::Vec2> path = pair.path;
            if (reversed) {
                std::reverse(path.begin(), path.end());
            }
            for (size_t scaleRank = 0; scaleRank < std::size(kScales); ++scaleRank) {
                const float scale = fingerScale * kScales[scaleRank];
                for (size_t poseRank = 0; poseRank < std::size(kPoses); ++poseRank) {
                    const int count = coverings(path, kPoses[poseRank], scale, dots, dotRadius);
                    const auto rank = std::make_tuple(count, scaleRank, poseRank, offLength);
                    if (best.found && !(rank < bestRank)) {
                        continue;
                    }
                    best.found = true;
                    best.pair = index;
                    best.reversed = reversed;
                    best.path = path;
                    best.pose = kPoses[poseRank];
                    best.scale = scale;
                    best.crossesBridge = pair.crossesBridge;
                    best.coverings = count;
                    bestRank = rank;
                }
            }
        }
    }
    return best;
}
