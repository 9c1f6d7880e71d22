// The stroke the first-level guide shows: which pair, from which end, and how the finger is
// held so that it hides no dot on its way.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/types.h"

// How the guide's finger picture is turned about its tip: clockwise degrees (0 points up),
// mirrored first.
struct FingerPose {
    float rotation = 0;
    bool mirrored = false;
};

// One pair as the guide sees it, in the coordinates of the screen the finger is drawn on.
struct GuidePair {
    std::vector<engine::Vec2> path;  // its solution's cell centres, from one dot to the other
    bool crossesBridge = false;
};

struct GuideStroke {
    bool found = false;
    size_t pair = 0;                 // index into the pairs given
    bool reversed = false;           // drawn from the pair's other end
    std::vector<engine::Vec2> path;  // where the fingertip goes, in order
    FingerPose pose;
    float scale = 1;  // of the finger picture's design size
    bool crossesBridge = false;
    // Moments on the way (a few per cell) at which the finger lies over another pair's dot; 0
    // when the level leaves some way to hide none.
    int coverings = 0;
};

// The finger picture's design size and its tip, from its top-left corner.
inline constexpr engine::Size kGuideFingerSize{120, 160};
inline constexpr engine::Vec2 kGuideFingerTip{41, 8};

// The finger picture, its tip at `tip`, lies over part of the disc at `centre`.
bool guideFingerCovers(engine::Vec2 tip, FingerPose pose, float scale, engine::Vec2 centre,
                       float radius);

// The stroke to show among `pairs` (only those across a bridge when `acrossBridge` and there
// are any): the one whose finger covers the other pairs' `dots` (their centres, the same points
// as the paths'; radius `dotRadius`) least often; then the finger at `fingerScale` before a
// smaller one, upright before turned, and a stroke of about five cells before longer or shorter
// ones. Not found when no pair has a path.
GuideStroke chooseGuideStroke(const std::vector<GuidePair>& pairs,
                              const std::vector<engine::Vec2>& dots, float dotRadius,
                              float fingerScale, bool acrossBridge);
