// SPDX-License-Identifier: MIT
#pragma once

#include "map/geometry.h"

#include <array>
#include <cstdint>

namespace tilemap {

// The 21 x 21 grid of tile numbers, starting as all sand (0). A cell holds any signed 32-bit
// value: numbers outside the tile set come from hand-edited files and are kept as they are.
// Columns and rows run from 0 to 20; every access outside that throws std::out_of_range.
class TileMap {
public:
    static constexpr int32_t kCellCount = kMapCells * kMapCells;

    // Inline, as position and contains: the map window reads every drawn cell.
    int32_t cell(int32_t column, int32_t row) const {
        return mCells[static_cast<std::size_t>(position(column, row))];
    }
    void setCell(int32_t column, int32_t row, int32_t value);

    // Whether (column, row) is a cell of the map.
    static bool contains(int32_t column, int32_t row) {
        return column >= 0 && column <= kLastCell && row >= 0 && row <= kLastCell;
    }

    // Where (column, row) is stored: columns vary fastest, so (3, 1) is 24 and (1, 3) is 64.
    static int32_t position(int32_t column, int32_t row) {
        if (!contains(column, row))
            throwOutside(column, row);
        return column + kMapCells * row;
    }

    bool operator==(const TileMap&) const = default;

private:
    [[noreturn]] static void throwOutside(int32_t column, int32_t row);

    std::array<int32_t, kCellCount> mCells{};
};

} // namespace tilemap
