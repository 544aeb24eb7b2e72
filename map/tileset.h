// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tilemap {

constexpr int32_t kTileCount = 9;

struct TileInfo {
    int32_t number; // 0 to kTileCount - 1, the value stored in a map cell
    char character; // how the tile is written in a map file
    // What the tile shows, in words ("sand", "boat"): the palette gives it to its tile buttons as
    // their accessible names and tool tips.
    std::string_view name;
};

// The nine tiles, indexed by number.
const std::array<TileInfo, kTileCount>& tileSet();

bool isTile(int32_t value);

// Throws std::out_of_range for numbers that are not tiles.
const TileInfo& tileInfo(int32_t tile);

// A map file stores each cell as one byte holding the value plus 64, so tile t is '@' + t.
// Any byte is accepted on reading, so cells range from -64 to 191.
constexpr int32_t kCharacterOffset = 64;

constexpr int32_t cellFromCharacter(char character) {
    return static_cast<unsigned char>(character) - kCharacterOffset;
}

// The byte that stores value, or nothing when value + 64 lies outside 0..255.
std::optional<char> characterForCell(int32_t value);

} // namespace tilemap
