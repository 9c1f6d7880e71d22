/*
 * Converts between cell numbers and points on a square board. Cells are numbered row by row from
 * the top, while y grows upwards, so point and index both flip the row. A board without cells is
 * caught before any division by its size.
 */
#include "level/board_geometry.h"

#include <cstdlib>

namespace {

// Truncates toward zero and clamps into 0..count-1 (NaN and infinities included).
int clampedIndex(float value, int count) {
    // Written as a negation so that NaN, which fails every comparison, lands here too.
    if (!(value >= 1.0f)) {
        return 0;
    }
    // Must come before the cast, which is undefined for a float beyond the range of int.
    if (value >= static_cast<float>(count)) {
        return count - 1;
    }
    return static_cast<int>(value);
}

}  // namespace

BoardGeometry::BoardGeometry(int size, float width) : size_(size), width_(width) {}

float BoardGeometry::cellSize() const {
    if (size_ <= 0) {
        return 0;
    }
    return width_ / static_cast<float>(size_);
}

engine::Vec2 BoardGeometry::point(int cell) const {
    if (size_ <= 0) {
        return engine::Vec2::zero();
    }
    float side = cellSize();
    int row = cell / size_;
    int column = cell % size_;
    // On a board 500 wide with 5 cells a side, cell 7 is row 1, column 2, and its centre is (250,
    // 350).
    return {static_cast<float>(column) * side + side * 0.5f,
            static_cast<float>(size_ - 1 - row) * side + side * 0.5f};
}

int BoardGeometry::index(engine::Vec2 point) const {
    if (size_ <= 0) {
        return -1;
    }
    float side = cellSize();
    int column = clampedIndex(point.x / side, size_);
    int row = size_ - 1 - clampedIndex(point.y / side, size_);
    return size_ * row + column;
}

bool BoardGeometry::isAdjacent(int a, int b) const {
    if (size_ <= 0) {
        return false;
    }
    // Rows and columns are compared apart so that a row's end does not touch the next row's start:
    // with 5 cells a side, cells 4 and 5 give 4 + 1, not 1.
    return std::abs(a % size_ - b % size_) + std::abs(a / size_ - b / size_) == 1;
}
