// SPDX-License-Identifier: MIT
#include "map/tileset.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace tilemap {

namespace {

// Holds the fixed tile table and turns cell values into map file bytes. tileInfo() uses the tile
// number as the index, so entries must stay in number order; characterForCell() works by
// arithmetic alone and also accepts values that are no tile.
constexpr std::array<TileInfo, kTileCount> kTiles = {{
    {0, '@', "sand"},
    {1, 'A', "grass"},
    {2, 'B', "house"},
    {3, 'C', "road, left to right"},
    {4, 'D', "road, T-junction down"},
    {5, 'E', "road, T-junction up"},
    {6, 'F', "road, top to bottom"},
    {7, 'G', "water"},
    {8, 'H', "boat"},
}};

} // namespace

const std::array<TileInfo, kTileCount>& tileSet() {
    return kTiles;
}

bool isTile(int32_t value) {
    return value >= 0 && value < kTileCount;
}

const TileInfo& tileInfo(int32_t tile) {
    if (!isTile(tile)) {
        throw std::out_of_range("no tile " + std::to_string(tile) + " (tiles are 0 to " +
                                std::to_string(kTileCount - 1) + ")");
    }
    return kTiles[static_cast<std::size_t>(tile)];
}

std::optional<char> characterForCell(int32_t value) {
    constexpr int32_t lowest = -kCharacterOffset;
    constexpr int32_t highest = std::numeric_limits<unsigned char>::max() - kCharacterOffset;
    // Compared before the offset is added, so a value near the 32-bit maximum cannot overflow the
    // sum.
    if (value < lowest || value > highest) {
        return std::nullopt;
    }
    // 191 becomes byte 255, which cellFromCharacter() reads back as 191 even where char is signed.
    return static_cast<char>(static_cast<unsigned char>(value + kCharacterOffset));
}

} // namespace tilemap
