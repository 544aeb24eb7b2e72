// SPDX-License-Identifier: MIT
#pragma once

#include "map/geometry.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tilemap {

class TileMap;

// A map file is 21 lines of 21 one-byte characters; each byte minus 64 is a cell, read row by
// row. The writer ends every line, the last included, with CR LF.
constexpr std::size_t kMapFileBytes = kMapCells * (kMapCells + 2);

// How many bytes the reader takes from the stream at a time. Its memory use stays at about
// this much however long the lines in the file are.
constexpr std::size_t kReadChunkBytes = 64 * 1024;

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

// Reads a map, replacing cells in reading order as it goes. Lines may end in CR LF, LF or CR;
// the last may end the file instead. Only the first 21 bytes of the first 21 lines count.
// A short line, a file of fewer lines or a read error throws MapFileError, leaving the cells
// before the missing one replaced and the rest unchanged. fileName is only used in messages.
void readMap(std::istream& in, TileMap& map, const std::string& fileName);

// Opens the file and reads it as readMap does. Throws MapFileError if it is no regular file, cannot
// be opened, or is larger than kMapFileLimitBytes (also when it only turns out so while reading).
void loadMapFile(TileMap& map, const std::filesystem::path& path);

// The kMapFileBytes bytes of a map file for map. Throws MapFileError, naming fileName and the
// cell, when a cell's value plus 64 lies outside 0..255.
std::string mapFileBytes(const TileMap& map, const std::string& fileName);

// What a text editor that saves UTF-8 may put at the start of a file (Windows' Notepad does). The
// reader takes these bytes as it takes any, as the cells 175, 123 and 127 at the start of row 0,
// none of which is a tile.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whether the cells at the start of row 0 are those a byte-order mark gives.
bool startsWithByteOrderMark(const TileMap& map);

// The report for one of those cells (column 0 to 2) of the map read from path, which names the
// file, line 1 and the cell's column, and says how to save the file without the mark.
std::string byteOrderMarkProblem(const std::filesystem::path& path, int32_t column);

// Writes mapFileBytes(map, fileName) to out; nothing is written if a cell has no character.
void writeMap(std::ostream& out, const TileMap& map, const std::string& fileName);

// Saves map so that the file is either left as it was or holds the whole new map: the bytes go to
// a new file beside it (unnamed until complete where the file system allows, so a killed save
// leaves nothing), which is synced and then renamed over it. Refuses what a plain open for
// writing would refuse (a read-only file, unless root) and anything but a regular file or a
// missing one. A symbolic link stays and the file it leads to is replaced. That file keeps its
// permission bits, and its owner and group where the process may set them; a new one gets 0666
// less the umask. The rename splits hard links: the other names keep the old map. Where the
// folder takes no new file, or lets only the file's owner replace it (a sticky folder such as
// /tmp), but the file may be written, it is overwritten in place, the one save that is not
// atomic. Throws MapFileError.
void writeMapFile(const TileMap& map, const std::filesystem::path& path);

} // namespace tilemap
