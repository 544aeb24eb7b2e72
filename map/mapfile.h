// SPDX-License-Identifier: MIT
#pragma once

#include "map/geometry.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tilemap {

class TileMap;

// A map file is 21 lines of 21 one-byte characters; each byte minus 64 is a cell, read row by
// row. The writer ends every line, the last included, with CR LF.
constexpr std::size_t kMapFileBytes = kMapCells * (kMapCells + 2);

// The most loadMapFile reads of a file: a map is 483 bytes, and this is far above any file the
// editor could mean, yet bounds what a huge or endless file can cost at start-up.
constexpr std::uint64_t kMapFileLimitBytes = 1'000'000'000;

class MapFileError : public std::runtime_error {
public:
    explicit MapFileError(const std::string& message, int32_t row = -1, int32_t column = -1);

    // The cell the error is about, counting from 0: after a failed read, the first cell in
    // reading order that was left unchanged; after a failed write, the cell without a
    // character. Both are -1 when the error concerns the file as a whole.
    int32_t row() const { return mRow; }
    int32_t column() const { return mColumn; }

private:
    int32_t mRow;
    int32_t mColumn;
};

// Reads the map from the file, replacing cells in reading order as it goes. Lines may end in
// CR LF, LF or CR; the last may end the file instead. Only the first 21 bytes of the first 21
// lines count. A short line, a file of fewer lines or a read error throws MapFileError, leaving
// the cells before the missing one replaced and the rest unchanged; so does a file that is no
// regular file, cannot be opened, or is larger than kMapFileLimitBytes (also when it only turns
// out so while reading).
void loadMapFile(TileMap& map, const std::filesystem::path& path);

// What a text editor that saves UTF-8 may put at the start of a file (Windows' Notepad does). The
// reader takes these bytes as it takes any, as the cells 175, 123 and 127 at the start of row 0,
// none of which is a tile.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whether the cells at the start of row 0 are those a byte-order mark gives.
bool startsWithByteOrderMark(const TileMap& map);

// The report for one of those cells (column 0 to 2) of the map read from path, which names the
// file, line 1 and the cell's column, and says how to save the file without the mark.
std::string byteOrderMarkProblem(const std::filesystem::path& path, int32_t column);

// Saves map to path as detail::replaceFile (map/nativefile.h) says; throws MapFileError.
// Nothing in the program calls it (the editor does not save): kept sound and tested for a save.
void writeMapFile(const TileMap& map, const std::filesystem::path& path);

} // namespace tilemap
