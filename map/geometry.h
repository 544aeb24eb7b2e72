// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace tilemap {

// Edge of one square tile, in pixels.
constexpr int32_t kTileSize = 39;

// Cells per axis; the map is square, columns and rows run from 0 to kLastCell.
constexpr int32_t kMapCells = 21;
constexpr int32_t kLastCell = kMapCells - 1;

// Width and height of the whole map, in pixels.
constexpr int32_t kMapPixels = kMapCells * kTileSize;

// Scroll range per axis, in pixels, before the first resize sets the maxima from the client
// size. It is one tile short of kMapPixels on purpose, and the scrolling tests hold it there: in
// a window narrower (or lower) than the map, column (row) 20 cannot be scrolled fully into view.
constexpr int32_t kScrollExtent = kLastCell * kTileSize;

} // namespace tilemap
