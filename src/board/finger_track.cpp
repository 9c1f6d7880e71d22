#include "board/finger_track.h"

#include <algorithm>
#include <cmath>

namespace {

// A track passing a corner closer than this (in cells) goes through it: samples through a
// corner come from cell centres through the board's turn and scale, and which side they take
// must not depend on the rounding on the way. A thousandth of a cell is far below a finger's
// precision.
constexpr double kCornerTolerance = 1e-3;

int squareOf(double coordinate, int n) {
    return std::clamp(static_cast<int>(std::floor(coordinate)), 0, n - 1);
}

// Narrows [t0, t1] to the part of the track where origin + t * delta lies within [0, n].
bool clipAxis(double origin, double delta, int n, double& t0, double& t1) {
    if (delta == 0) {
        return origin >= 0 && origin <= n;
    }
    double enter = (0 - origin) / delta;
    double leave = (n - origin) / delta;
    if (enter > leave) {
        std::swap(enter, leave);
    }
    t0 = std::max(t0, enter);
    t1 = std::min(t1, leave);
    return t0 <= t1;
}

// Track parameter at which the track leaves square `index` along an axis, moving by `delta`.
double crossingAt(double origin, double delta, int index) {
    const double boundary = delta > 0 ? index + 1 : index;
    return (boundary - origin) / delta;
}

}  // namespace

void walkAlongTrack(engine::Vec2 from, engine::Vec2 to, float cellSize, int n, TrackAxis lastAxis,
                    double cornerTolerance, const CornerChoice& chooseCorner,
                    const std::function<bool(const GridSquare&)>& enter) {
    if (n <= 0 || !(cellSize > 0)) {
        return;
    }
    // In cells, so that square boundaries are whole numbers.
    const double u0 = from.x / cellSize;
    const double v0 = from.y / cellSize;
    const double du = to.x / cellSize - u0;
    const double dv = to.y / cellSize - v0;
    if (!std::isfinite(u0) || !std::isfinite(v0) || !std::isfinite(du) || !std::isfinite(dv)) {
        return;
    }
    double t0 = 0;
    double t1 = 1;
    if (!clipAxis(u0, du, n, t0, t1) || !clipAxis(v0, dv, n, t0, t1)) {
        return;
    }
    GridSquare at{squareOf(u0 + t0 * du, n), squareOf(v0 + t0 * dv, n)};
    const GridSquare end{squareOf(u0 + t1 * du, n), squareOf(v0 + t1 * dv, n)};
    if (t0 > 0 && !enter(at)) {
        return;  // the track comes onto the board here
    }
    const double length = std::hypot(du, dv);
    const double tolerance = std::max(cornerTolerance, kCornerTolerance);
    while (!(at == end)) {
        bool alongX = at.column != end.column;
        if (alongX && at.row != end.row) {
            const double tx = crossingAt(u0, du, at.column);
            const double ty = crossingAt(v0, dv, at.row);
            alongX = tx < ty;
            // How far the corner lies from the track's line.
            const double cornerU = du > 0 ? at.column + 1 : at.column;
            const double cornerV = dv > 0 ? at.row + 1 : at.row;
            const double off = std::fabs(du * (cornerV - v0) - dv * (cornerU - u0)) / length;
            if (off < tolerance) {
                const GridSquare viaX{at.column + (end.column > at.column ? 1 : -1), at.row};
                const GridSquare viaY{at.column, at.row + (end.row > at.row ? 1 : -1)};
                const std::optional<TrackAxis> chosen =
                    chooseCorner ? chooseCorner(at, viaX, viaY) : std::nullopt;
                alongX = chosen ? *chosen == TrackAxis::X : lastAxis == TrackAxis::X;
            }
        }
        if (alongX) {
            at.column += end.column > at.column ? 1 : -1;
        } else {
            at.row += end.row > at.row ? 1 : -1;
        }
        lastAxis = alongX ? TrackAxis::X : TrackAxis::Y;
        if (!enter(at)) {
            return;
        }
    }
}

std::vector<GridSquare> squaresAlongTrack(engine::Vec2 from, engine::Vec2 to, float cellSize, int n,
                                          TrackAxis lastAxis) {
    std::vector<GridSquare> squares;
    walkAlongTrack(from, to, cellSize, n, lastAxis, kCornerTolerance, nullptr,
                   [&squares](const GridSquare& square) {
                       squares.push_back(square);
                       return true;
                   });
    return squares;
}
