// The cells of the board that a finger's straight track between two samples passes through.
#pragma once

#include <functional>
#include <optional>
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

// Which way round a corner the track passes close by goes: the square entered first, along x
// or along y from `at`; nullopt leaves it to the axis of the last step.
using CornerChoice = std::function<std::optional<TrackAxis>(
    const GridSquare& at, const GridSquare& alongX, const GridSquare& alongY)>;

// The walk of squaresAlongTrack, square by square: `enter` gets each square in turn and stops
// the walk by returning false. A track that passes a corner closer than `cornerTolerance` cells
// goes through it; there `chooseCorner` is asked first, when the walk gets there (so that it
// sees what the squares before did).
void walkAlongTrack(engine::Vec2 from, engine::Vec2 to, float cellSize, int n, TrackAxis lastAxis,
                    double cornerTolerance, const CornerChoice& chooseCorner,
                    const std::function<bool(const GridSquare&)>& enter);
