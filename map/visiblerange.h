// SPDX-License-Identifier: MIT
#pragma once

#include "map/checked.h"
#include "map/geometry.h"

#include <cstdint>

namespace tilemap {

// Columns and rows of cells, both ends inclusive. lastColumn < firstColumn (or lastRow < firstRow)
// means no cell at all; the first index may then be 21 or more.
struct TileRange {
    int32_t firstColumn;
    int32_t lastColumn;
    int32_t firstRow;
    int32_t lastRow;
};

// The cells the map window draws when scrolled to (scrollX, scrollY) with a client area of
// clientWidth x clientHeight, all in pixels. It reaches one cell past the client's far edge,
// clipped to column and row 20. Throws std::overflow_error if the arithmetic overflows.
TileRange visibleTiles(int32_t scrollX, int32_t scrollY, int32_t clientWidth, int32_t clientHeight);

// The largest scroll position, in pixels, for a client of clientSize pixels along one axis:
// 0 once the client covers the 780-pixel scroll extent. Throws std::range_error for NaN.
int32_t scrollMaximum(double clientSize);

// The column (or row) under a pointer at position pixels in the client, scrolled by scroll
// pixels. Pointers left of or above the map give negative cells, or 0 within one tile of it
// because the division truncates toward zero; the caller checks the result against 0..20.
// Throws std::range_error for positions far outside 32 bits.
int32_t cellUnderPointer(double position, int32_t scroll);

// The client pixel of a cell's left (or top) edge when scrolled by scroll pixels.
// Throws std::overflow_error if that does not fit in 32 bits.
inline int32_t cellOrigin(int32_t cell, int32_t scroll) {
    return checkedSub(checkedMul(kTileSize, cell), scroll);
}

} // namespace tilemap
