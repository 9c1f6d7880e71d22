// Where a quick finger's samples land as it runs along a path of cell centres on screen.
#pragma once

#include <cmath>
#include <vector>

#include "engine/types.h"

namespace testsupport {

// The path through `centres` with each turn cut: the finger leaves the first run `cut` (a share
// of a step) before the turn's centre and joins the next as far after it.
inline std::vector<engine::Vec2> cutCorners(const std::vector<engine::Vec2>& centres, float cut) {
    std::vector<engine::Vec2> points;
    for (size_t i = 0; i < centres.size(); ++i) {
        if (i == 0 || i + 1 == centres.size()) {
            points.push_back(centres[i]);
            continue;
        }
        const engine::Vec2 in = centres[i] - centres[i - 1];
        const engine::Vec2 out = centres[i + 1] - centres[i];
        const bool turns =
            std::fabs(in.x * out.y - in.y * out.x) > 1e-3f * in.length() * out.length();
        if (!turns) {
            points.push_back(centres[i]);
            continue;
        }
        points.push_back(centres[i] - in * cut);
        points.push_back(centres[i] + out * cut);
    }
    return points;
}

// Samples every `spacing` of length along the polyline from its first point (where the finger
// goes down), `phase` of it past that for the first, and its last point (where it lifts), each
// at whole window units when `whole` (a window unit being a design unit here).
inline std::vector<engine::Vec2> samplesAlong(const std::vector<engine::Vec2>& points,
                                              float spacing, float phase = 0, bool whole = true) {
    std::vector<engine::Vec2> samples;
    auto add = [&samples, whole](engine::Vec2 p) {
        samples.push_back(whole ? engine::Vec2(std::round(p.x), std::round(p.y)) : p);
    };
    if (points.empty() || !(spacing > 0)) {
        return samples;
    }
    add(points.front());
    float next = phase > 0 ? phase : spacing;  // length at which the next sample falls
    float walked = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        const engine::Vec2 leg = points[i] - points[i - 1];
        const float length = leg.length();
        while (length > 0 && next <= walked + length + 1e-4f * spacing) {
            add(points[i - 1] + leg * ((next - walked) / length));
            next += spacing;
        }
        walked += length;
    }
    const engine::Vec2 last = points.back();
    if ((whole ? engine::Vec2(std::round(last.x), std::round(last.y)) : last) != samples.back()) {
        add(last);
    }
    return samples;
}

}  // namespace testsupport
