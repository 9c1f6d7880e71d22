#include "play/guide_stroke.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace {

// In order of preference: upright, then mirrored, pointing down, then sideways.
constexpr FingerPose kPoses[] = {{0, false},   {0, true},   {180, false}, {180, true},
                                 {270, false}, {270, true}, {90, false},  {90, true}};
constexpr int kSamplesPerCell = 8;
constexpr size_t kBestLength = 5;

// A point of the picture, from its top-left corner (y down), as an offset from the tip on
// screen (y up).
engine::Vec2 offsetFromTip(engine::Vec2 picturePoint, FingerPose pose, float scale) {
    float x = (picturePoint.x - kGuideFingerTip.x) * scale;
    const float y = (kGuideFingerTip.y - picturePoint.y) * scale;
    if (pose.mirrored) {
        x = -x;
    }
    const float radians = pose.rotation * 3.14159265f / 180;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {x * c + y * s, -x * s + y * c};
}

bool overlapsDisc(const engine::Rect& area, engine::Vec2 centre, float radius) {
    const float nearestX = std::clamp(centre.x, area.minX(), area.maxX());
    const float nearestY = std::clamp(centre.y, area.minY(), area.maxY());
    const float dx = centre.x - nearestX;
    const float dy = centre.y - nearestY;
    return dx * dx + dy * dy < radius * radius;
}

// How often the finger on its way along `path` lies over a dot other than the one under its
// tip.
int coverings(const std::vector<engine::Vec2>& path, FingerPose pose, float scale,
              const std::vector<engine::Vec2>& dots, float dotRadius) {
    int count = 0;
    for (size_t step = 0; step + 1 < path.size(); ++step) {
        for (int k = 0; k <= kSamplesPerCell; ++k) {
            const float t = static_cast<float>(k) / kSamplesPerCell;
            const engine::Vec2 tip = path[step] + (path[step + 1] - path[step]) * t;
            const engine::Rect area = guideFingerArea(tip, pose, scale);
            for (engine::Vec2 dot : dots) {
                const bool underTip = (dot - tip).length() < dotRadius;
                if (!underTip && overlapsDisc(area, dot, dotRadius)) {
                    ++count;
                }
            }
        }
    }
    return count;
}

}  // namespace

engine::Rect guideFingerArea(engine::Vec2 tip, FingerPose pose, float scale) {
    const engine::Vec2 corners[] = {
        offsetFromTip({0, 0}, pose, scale), offsetFromTip({kGuideFingerSize.width, 0}, pose, scale),
        offsetFromTip({0, kGuideFingerSize.height}, pose, scale),
        offsetFromTip({kGuideFingerSize.width, kGuideFingerSize.height}, pose, scale)};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (engine::Vec2 corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return {tip.x + minX, tip.y + minY, maxX - minX, maxY - minY};
}

GuideStroke chooseGuideStroke(const std::vector<GuidePair>& pairs,
                              const std::vector<engine::Vec2>& dots, float dotRadius,
                              float fingerScale, bool acrossBridge) {
    const bool anyAcross = std::any_of(pairs.begin(), pairs.end(), [](const GuidePair& pair) {
        return pair.crossesBridge && pair.path.size() >= 2;
    });
    GuideStroke best;
    // Fewest coverings, then the most natural pose, then the nearest to a five-cell stroke.
    std::tuple<int, size_t, size_t> bestRank;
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
            for (size_t poseRank = 0; poseRank < std::size(kPoses); ++poseRank) {
                const int count = coverings(path, kPoses[poseRank], fingerScale, dots, dotRadius);
                const auto rank = std::make_tuple(count, poseRank, offLength);
                if (best.found && !(rank < bestRank)) {
                    continue;
                }
                best.found = true;
                best.pair = index;
                best.reversed = reversed;
                best.path = path;
                best.pose = kPoses[poseRank];
                best.crossesBridge = pair.crossesBridge;
                best.coverings = count;
                bestRank = rank;
            }
        }
    }
    return best;
}
