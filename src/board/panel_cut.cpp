/*
 * Redraws the board's panel as polygons that leave out the covered cells. The constructor copies
 * the panel's outline and fill while the node still holds them, because each redraw clears the
 * node and starts again from that copy. apply compares the new cells with those last drawn, and
 * only a difference reaches outline, which makes rectangles for the open cells and clipped pieces
 * for the open corners.
 */
#include "board/panel_cut.h"

#include "board/round_rect_node.h"

#include <algorithm>

namespace {

// The part of a convex polygon inside an axis-aligned box, one side at a time.
std::vector<engine::Vec2> clipped(std::vector<engine::Vec2> polygon, float minX, float minY,
                                  float maxX, float maxY) {
    // A repeated closing vertex would add a zero-length edge, so it is dropped before clipping.
    if (polygon.size() > 1 && polygon.front() == polygon.back()) {
        polygon.pop_back();
    }
    for (int side = 0; side < 4 && !polygon.empty(); ++side) {
        const auto distance = [&](engine::Vec2 p) {
            switch (side) {
                case 0:
                    return p.x - minX;
                case 1:
                    return maxX - p.x;
                case 2:
                    return p.y - minY;
                default:
                    return maxY - p.y;
            }
        };
        std::vector<engine::Vec2> kept;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const engine::Vec2 p = polygon[i];
            const engine::Vec2 q = polygon[(i + 1) % polygon.size()];
            const float dp = distance(p);
            const float dq = distance(q);
            if (dp >= 0) {
                kept.push_back(p);
            }
            // The edge crosses this side: with dp 3 and dq -1 the new vertex lies 3/4 of the way
            // from p to q. The signs differ here, so the divisor is not zero.
            if ((dp >= 0) != (dq >= 0)) {
                kept.push_back(p + (q - p) * (dp / (dp - dq)));
            }
        }
        polygon.swap(kept);
    }
    return polygon;
}
}  // namespace

PanelCut::PanelCut(const RoundRectNode& panel, int n, float s)
    : cells(std::max(n, 0)), cellSize(s) {
    if (!panel.getPolygons().empty()) {
        whole = panel.getPolygons().front().vertices;
        fill = panel.getPolygons().front().fill;
    }
    // All false matches the whole panel the node holds, so a first apply with nothing covered
    // returns early.
    shown.assign(static_cast<size_t>(cells) * cells, false);
}

void PanelCut::apply(RoundRectNode& panel, const std::vector<bool>& covered) {
    // On a one-cell board the corner loops in outline would visit the same cell four times.
    if (cells < 2 || whole.empty() || covered.size() != shown.size() || covered == shown) {
        return;
    }
    shown = covered;
    outline(panel);
}

void PanelCut::outline(RoundRectNode& panel) const {
    panel.clear();
    if (std::none_of(shown.begin(), shown.end(), [](bool c) { return c; })) {
        panel.drawPolygon(whole.data(), static_cast<int>(whole.size()), fill, 0,
                          engine::RgbaF(1, 1, 1, 1));
        return;
    }
    const float s = cellSize;
    const float half = static_cast<float>(cells) * s / 2;
    // A cell's edges as its square's: centred on the origin, x to the right, row 0 at the top.
    const auto left = [&](int column) { return static_cast<float>(column) * s - half; };
    const auto top = [&](int row) { return half - static_cast<float>(row) * s; };
    const auto isCovered = [&](int row, int column) {
        return shown[static_cast<size_t>(row) * cells + column];
    };
    const auto isCorner = [&](int row, int column) {
        return (row == 0 || row == cells - 1) && (column == 0 || column == cells - 1);
    };
    const engine::RgbaF none(0, 0, 0, 0);
    // Neighbouring open cells of a row share one rectangle: in row 0 of a 5-cell board with column
    // 2 covered, columns 1 and 3 get one each, and the two corners are left to the clipping below.
    for (int row = 0; row < cells; ++row) {
        int column = 0;
        while (column < cells) {
            if (isCovered(row, column) || isCorner(row, column)) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < cells && !isCovered(row, column) && !isCorner(row, column)) {
                ++column;
            }
            const float x0 = left(first);
            const float x1 = column == cells ? half : left(column);
            const float y0 = top(row + 1);
            const float y1 = top(row);
            const engine::Vec2 run[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            panel.drawPolygon(run, 4, fill, 0, none);
        }
    }
    // An open corner cell: the panel's outline cut to the cell.
    for (int row : {0, cells - 1}) {
        for (int column : {0, cells - 1}) {
            if (isCovered(row, column)) {
                continue;
            }
            const float x1 = column == cells - 1 ? half : left(column + 1);
            // Cutting the saved outline, not a square, keeps the panel's rounding in this cell.
            const std::vector<engine::Vec2> corner =
                clipped(whole, left(column), top(row + 1), x1, top(row));
            if (corner.size() >= 3) {
                panel.drawPolygon(corner.data(), static_cast<int>(corner.size()), fill, 0, none);
            }
        }
    }
}
