// SPDX-License-Identifier: MIT
#pragma once
// What the map tests, the behaviour tests and the fuzzer use of the map file format beyond
// map/mapfile.h: the reader and writer on streams, and maps written as rows of characters.

#include "map/geometry.h"
#include "map/tilemap.h"

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace tilemap::detail {

// How many bytes the reader takes from the stream at a time. Its memory use stays at about
// this much however long the lines in the file are.
constexpr std::size_t kReadChunkBytes = 64 * 1024;

// Reads a map, replacing cells in reading order as it goes. Lines may end in CR LF, LF or CR;
// the last may end the file instead. Only the first 21 bytes of the first 21 lines count.
// A short line, a file of fewer lines or a read error throws MapFileError, leaving the cells
// before the missing one replaced and the rest unchanged. fileName is only used in messages.
void readMap(std::istream& in, TileMap& map, const std::string& fileName);

// Writes the map file's bytes of map to out (as writeMapFile would to a file); nothing is
// written if a cell has no character. Throws MapFileError.
void writeMap(std::ostream& out, const TileMap& map, const std::string& fileName);

// Builds a map from 21 rows of 21 map file characters ('@' sand, 'A' grass, ...). Throws
// std::invalid_argument when a row has another length.
TileMap fromRows(const std::array<std::string_view, kMapCells>& rows);

// The map as 21 lines of 21 map file characters, each line ending in '\n'. Throws
// std::range_error for a cell that has no character.
std::string toRows(const TileMap& map);

} // namespace tilemap::detail
