// The eight symmetries of a square board: four turns, each optionally mirrored.
#pragma once

namespace levelgen {

constexpr int kSymmetries = 8;

// Cell (row, column) under symmetry t (0 is the identity), as a cell number.
inline int transformCell(int size, int t, int row, int column) {
    if (t & 4) {
        column = size - 1 - column;
    }
    for (int turn = 0; turn < (t & 3); ++turn) {
        int r = column;
        column = size - 1 - row;
        row = r;
    }
    return row * size + column;
}

inline int transformCell(int size, int t, int cell) {
    return transformCell(size, t, cell / size, cell % size);
}

}  // namespace levelgen
