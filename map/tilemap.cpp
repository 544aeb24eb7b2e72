// SPDX-License-Identifier: MIT
#include "map/tilemap.h"

#include "map/mapfile_detail.h"
#include "map/tileset.h"

#include <stdexcept>

namespace tilemap {

namespace {

// Carries a whole map between its grid of cell values and map file text, one character a cell and
// one line a row. Reading fills a fresh map through setCell and writing goes through cell, both
// row by row. Either call gets its array index from position, which calls throwOutside before a
// bad index can be used.
std::string cellName(int32_t column, int32_t row) {
    return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

} // namespace

void TileMap::throwOutside(int32_t column, int32_t row) {
    throw std::out_of_range(cellName(column, row) +
                            " is outside the map: columns and rows run from 0 to " +
                            std::to_string(kLastCell));
}

void TileMap::setCell(int32_t column, int32_t row, int32_t value) {
    mCells[static_cast<std::size_t>(position(column, row))] = value;
}

TileMap detail::fromRows(const std::array<std::string_view, kMapCells>& rows) {
    TileMap map;
    for (int32_t row = 0; row < kMapCells; ++row) {
        const std::string_view text = rows[static_cast<std::size_t>(row)];
        // Checked before the columns are read, so the loop below cannot index past the text. A row
        // of 20 or 22 characters throws, and the partly filled local map is dropped.
        if (text.size() != kMapCells) {
            throw std::invalid_argument("row " + std::to_string(row) + " has " +
                                        std::to_string(text.size()) + " characters instead of " +
                                        std::to_string(kMapCells));
        }
        for (int32_t column = 0; column < kMapCells; ++column) {
            map.setCell(column, row, cellFromCharacter(text[static_cast<std::size_t>(column)]));
        }
    }
    return map;
}

std::string detail::toRows(const TileMap& map) {
    std::string text;
    text.reserve(kMapCells * (kMapCells + 1));
    for (int32_t row = 0; row < kMapCells; ++row) {
        for (int32_t column = 0; column < kMapCells; ++column) {
            const auto character = characterForCell(map.cell(column, row));
            // Only values from -64 to 191 have a byte; 192 would need byte 256. One such cell
            // makes the whole call throw, so no partial text is returned.
            if (!character) {
                throw std::range_error(cellName(column, row) + " holds " +
                                       std::to_string(map.cell(column, row)) +
                                       ", which has no map file character");
            }
            text += *character;
        }
        text += '\n';
    }
    return text;
}

} // namespace tilemap
