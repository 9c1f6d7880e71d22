// BoardGeometry: where the cells of an N x N board lie on a board of a given width.
#pragma once

#include "engine/types.h"

class BoardGeometry {
public:
    // A board of `size` cells a side, `width` units wide; a size of 0 or less is no board.
    BoardGeometry(int size, float width);

    int size() const { return size_; }
    // width / N; 0 for no board.
    float cellSize() const;
    // Centre of a cell in board coordinates (row 0 at the top); the origin for no board.
    engine::Vec2 point(int cell) const;
    // The cell under a board point. Points on or beyond the board's edges are clamped into
    // it, so a finger on the very edge picks the edge cell; -1 for no board.
    int index(engine::Vec2 point) const;
    // Cells side by side or one above the other.
    bool isAdjacent(int a, int b) const;

private:
    int size_;
    float width_;
};
