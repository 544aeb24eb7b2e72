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

// Scroll range per axis, in pixels. It is one tile short of kMapPixels on purpose: the map
// window has always scrolled this far and no further, and saved view positions rely on it.
constexpr int32_t kScrollExtent = kLastCell * kTileSize;

} // namespace tilemap
