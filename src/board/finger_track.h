// The cells of the board that a finger's straight track between two samples passes through.
#pragma once

#include <vector>

#include "engine/types.h"

// A square of the board grid: column from the left, row from the bottom, in board coordinates
// (the board's own axes, before its quarter turn on screen).
struct GridSquare {
    int column = 0;
    int row = 0;
    bool operator==(const GridSquare& other) const {
        return column == other.column && row == other.row;
    }
};

enum class TrackAxis { X, Y };

// Every square of an n × n grid of `cellSize` squares (lower-left corner at the origin) that the
// straight track from `from` to `to` enters, in order, each next to the one before. The square
// under `from` is not entered, the one under `to` is. Where the track runs off the grid the
// squares there are skipped; where it comes onto the grid, its first square is entered.
// Where the track passes exactly through a corner, it first goes on along the axis of its last
// step (`lastAxis` before its first one), then turns, so the same samples always give the same
// squares.
std::vector<GridSquare> squaresAlongTrack(engine::Vec2 from, engine::Vec2 to, float cellSize, int n,
                                          TrackAxis lastAxis);
