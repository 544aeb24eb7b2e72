// SPDX-License-Identifier: MIT
// Map files for tests: builders for their lines and bytes, the sample map, and the one list of
// map file shapes that both the reader's table and the start-up battery run.
#pragma once

#include "map/geometry.h"
#include "map/mapfile.h"
#include "map/mapfile_detail.h"
#include "map/tilemap.h"
#include "map/tileset.h"

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#endif

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tilemap::test {

using Lines = std::vector<std::string>;

// An island that uses every tile. It is symmetric in neither direction, so a map read or
// written with rows and columns swapped does not match it.
inline constexpr std::array<std::string_view, kMapCells> kSampleRows = {
    "GGGGGGGGGGGGGGGGGGGGG", //
    "GGGGGGGGGGGGGGGGGHGGG", //
    "GGG@@@@@@@@@@@@@@@GGG", //
    "GG@@AAAAAAAAAAAAA@@GG", //
    "GG@AABAAAAFAAAABAA@GG", //
    "GG@AAFAAAAFAAAAFAA@GG", //
    "GG@CCECCCCDCCCCECC@GG", //
    "GG@AAAAAAAFAAAAAAA@GG", //
    "GG@AABAAAAFAAABAAA@GG", //
    "GG@AAFAAAAFAAAFAAA@GG", //
    "GG@CCECCCCDCCCECCC@GG", //
    "GG@AAAAAAAFAAAAAAA@GG", //
    "GG@AAAABAAFAABAAAA@GG", //
    "GG@AAAAFAAFAAFAAAA@GG", //
    "GG@CCCCECCECCECCCC@GG", //
    "GG@AAAAAAAAAAAAAAA@GG", //
    "GG@@AAAAAAAAAAAAA@@GG", //
    "GGG@@@@@@@@@@@@@@@GGG", //
    "GHGGGGGGGGGGGGGGGGGGG", //
    "GGGGGGGGGGGGGGGGGGGHG", //
    "GGGGGGGGGGGGGGGGGGGGG", //
};

inline Lines sampleLines() {
    return Lines(kSampleRows.begin(), kSampleRows.end());
}

// A map where every cell says where it is: column c, row r holds the character
// first + (c + 2r) % count; by default tile (c + 2r) % 9.
inline Lines patternRows(char first = '@', int count = kTileCount) {
    Lines rows;
    for (int32_t row = 0; row < kMapCells; ++row) {
        std::string line;
        for (int32_t column = 0; column < kMapCells; ++column)
            line += static_cast<char>(first + (column + 2 * row) % count);
        rows.push_back(line);
    }
    return rows;
}

inline int32_t patternTile(int32_t column, int32_t row) {
    return (column + 2 * row) % kTileCount;
}

// Joins lines, giving them the line ends in turn; the last gets one only if endLast.
inline std::string joined(const Lines& lines, const std::vector<std::string_view>& ends,
                          bool endLast = true) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || endLast)
            text += ends[i % ends.size()];
    }
    return text;
}

// The bytes of a map file as the editor writes it: CR LF after every line.
inline std::string crLf(const Lines& lines) {
    return joined(lines, {"\r\n"});
}

inline Lines replaced(Lines lines, std::size_t row, std::string text) {
    lines[row] = std::move(text);
    return lines;
}

inline Lines withCharacter(Lines lines, std::size_t row, std::size_t column, char character) {
    lines[row][column] = character;
    return lines;
}

inline Lines firstLines(const Lines& lines, std::size_t count) {
    return Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count));
}

// Where the map file is, if anywhere: a file, nothing, a folder of that name, or a file of a
// terabyte that takes no room on disk (reading it through would take many minutes).
enum class Place { File, Nothing, Directory, SparseTerabyte };

// One shape of map file and what reading it must do.
struct MapFileCase {
    std::string name; // a test name: letters and digits
    Place place = Place::File;
    // Made when a test asks, so the multi-megabyte files cost nothing to the other tests.
    std::function<std::string()> bytes;
    Lines lines; // how the reader should split the file (what it keeps of each line is enough)
    // The first cell in reading order the read leaves unchanged; row 21 when it succeeds.
    int32_t stopRow = kMapCells;
    int32_t stopColumn = 0;
    // The error text around the file's name; both empty when the map loads.
    std::string beforeName;
    std::string afterName;
    // For a map that loads: the text after the file's name of the notice its first view gives;
    // empty when that is not the point of the case.
    std::string noticeAfterName;

    bool loads() const { return beforeName.empty() && afterName.empty(); }
    std::string error(const std::string& fileName) const {
        return beforeName + fileName + afterName;
    }
    // The cell the error names: -1 when it is about the file as a whole.
    int32_t errorRow() const { return place == Place::File ? stopRow : -1; }
    int32_t errorColumn() const { return place == Place::File ? stopColumn : -1; }

    // What a map that held filler everywhere holds after the read.
    TileMap expectedMap(int32_t filler) const {
        TileMap map;
        for (int32_t row = 0; row < kMapCells; ++row) {
            for (int32_t column = 0; column < kMapCells; ++column) {
                const bool read = row < stopRow || (row == stopRow && column < stopColumn);
                map.setCell(column, row,
                            read ? cellFromCharacter(lines[static_cast<std::size_t>(row)]
                                                          [static_cast<std::size_t>(column)])
                                 : filler);
            }
        }
        return map;
    }
};

// Keeps multi-megabyte cases out of failure reports.
inline void PrintTo(const MapFileCase& c, std::ostream* out) {
    *out << c.name;
}

// Puts the case's map file (or folder, or nothing) at path, replacing whatever was there.
inline void placeMapFile(const MapFileCase& c, const std::filesystem::path& path) {
    std::filesystem::remove_all(path);
    switch (c.place) {
    case Place::File: {
        const std::string bytes = c.bytes();
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        break;
    }
    case Place::Nothing:
        break;
    case Place::Directory:
        std::filesystem::create_directory(path);
        break;
    case Place::SparseTerabyte:
#ifdef _WIN32
    {
        // Windows makes a file sparse only when asked, and MinGW's resize_file stops at 2 GB.
        const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD ignored = 0;
        ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        LARGE_INTEGER end{};
        end.QuadPart = std::int64_t(1) << 40;
        ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
        ::SetEndOfFile(file);
        ::CloseHandle(file);
        break;
    }
#else
        std::ofstream(path, std::ios::binary).flush();
        std::filesystem::resize_file(path, std::uintmax_t(1) << 40);
        break;
#endif
    }
}

// Every shape of map file the tests know, built on rows (21 lines of 21 characters that hold
// neither '~' nor 'x', so unchanged cells and extra characters stand out). A new shape added
// here is run by the reader's table and by the start-up battery.
inline std::vector<MapFileCase> mapFileCases(const Lines& rows) {
    // Bytes as they are, or a function that makes them when asked.
    const auto lazy = [](auto bytes) -> std::function<std::string()> {
        if constexpr (std::is_convertible_v<decltype(bytes), std::string>)
            return [made = std::string(bytes)] { return made; };
        else
            return bytes;
    };
    const auto loads = [lazy](std::string name, auto bytes, Lines lines, std::string notice = {}) {
        return MapFileCase{std::move(name),
                           Place::File,
                           lazy(std::move(bytes)),
                           std::move(lines),
                           kMapCells,
                           0,
                           {},
                           {},
                           std::move(notice)};
    };
    const auto fails = [lazy](std::string name, auto bytes, Lines lines, int32_t row,
                              int32_t column, std::string afterName) {
        return MapFileCase{std::move(name),
                           Place::File,
                           lazy(std::move(bytes)),
                           std::move(lines),
                           row,
                           column,
                           {},
                           std::move(afterName),
                           {}};
    };
    const auto unopened = [](std::string name, Place place, std::string reason) {
        return MapFileCase{std::move(name),
                           place,
                           {},
                           {},
                           0,
                           0,
                           "cannot open ",
                           " for reading: " + std::move(reason),
                           {}};
    };
    const std::string empty =
        " (counting from 1): the line is empty, but every line needs 21 characters";
    const auto endsAfter = [](int characters) {
        return " (counting from 1): the line ends after " + std::to_string(characters) +
               (characters == 1 ? " character" : " characters") +
               ", but every line needs 21 characters";
    };

    Lines longer = rows;
    for (std::string& line : longer)
        line += "XYZW";
    // The CR of this first line is the last byte of the first chunk.
    const Lines chunkLine =
        replaced(rows, 0, rows[0] + std::string(detail::kReadChunkBytes - 22, 'x'));
    Lines lfCr = rows;
    lfCr.insert(lfCr.begin() + 1, "");
    const Lines highBytes = withCharacter(
        withCharacter(withCharacter(withCharacter(rows, 0, 0, '\0'), 7, 3, '\x7f'), 7, 4, '\x80'),
        20, 20, '\xff');
    const Lines spaceAndLowercase = withCharacter(withCharacter(rows, 3, 0, ' '), 3, 20, 'a');
    const Lines afterLong = replaced(replaced(rows, 0, rows[0] + "xxxx"), 1, rows[1].substr(0, 2));

    return {
        loads("CrLf", crLf(rows), rows),
        loads("LfOnly", joined(rows, {"\n"}), rows),
        loads("CrOnly", joined(rows, {"\r"}), rows),
        loads("MixedLineEnds", joined(rows, {"\r\n", "\n", "\r"}), rows),
        loads("NoFinalLineEnd", joined(rows, {"\r\n"}, false), rows),
        loads("LinesOf25Characters", crLf(longer), longer),
        loads("TwentySecondLineIgnored", crLf(rows) + "short\r\n", rows),
        loads("EmptyLineAfterTheMap", crLf(rows) + "\r\n", rows),
        loads("SpaceAndLowercase", crLf(spaceAndLowercase), spaceAndLowercase),
        loads("NulAndBytesAbove127", crLf(highBytes), highBytes),
        loads("CrLfSplitAcrossChunks", crLf(chunkLine), chunkLine),
        loads("CrEndingAChunk", joined(chunkLine, {"\r"}), chunkLine),
        // As Windows' Notepad may save it: the mark's three bytes are the first three cells.
        loads("ByteOrderMark", std::string(kByteOrderMark) + crLf(rows),
              replaced(rows, 0, std::string(kByteOrderMark) + rows[0]),
              ", line 1, column 1 (counting from 1): the file starts with a UTF-8 "
              "byte-order mark (EF BB BF), which the map cannot be drawn past; save the "
              "file as plain ASCII, or as UTF-8 without a byte-order mark"),
        loads(
            "LineOfFiveMegabytes",
            [rows] { return crLf(replaced(rows, 0, rows[0] + std::string(5'000'000, 'B'))); },
            rows),
        unopened("Missing", Place::Nothing, "No such file or directory"),
        unopened("Directory", Place::Directory, "Is a directory"),
        unopened("SparseTerabyte", Place::SparseTerabyte,
                 "it is 1099.5 GB; a map file is at most 1000000000 bytes"),
        fails("EmptyFile", "", {}, 0, 0, ": the file is empty, but a map needs 21 lines"),
        fails("EmptyFirstLine", "\r\n" + crLf(rows), replaced(rows, 0, ""), 0, 0,
              ", line 1, column 1" + empty),
        fails("EmptyFifthLine", crLf(replaced(rows, 4, "")), replaced(rows, 4, ""), 4, 0,
              ", line 5, column 1" + empty),
        fails("ThreeCharacterFifthLine", crLf(replaced(rows, 4, rows[4].substr(0, 3))),
              replaced(rows, 4, rows[4].substr(0, 3)), 4, 3, ", line 5, column 4" + endsAfter(3)),
        fails("OneCharacterLine", joined(replaced(rows, 2, rows[2].substr(0, 1)), {"\n"}),
              replaced(rows, 2, rows[2].substr(0, 1)), 2, 1, ", line 3, column 2" + endsAfter(1)),
        fails("Short21stLine", crLf(replaced(rows, 20, rows[20].substr(0, 20))),
              replaced(rows, 20, rows[20].substr(0, 20)), 20, 20,
              ", line 21, column 21" + endsAfter(20)),
        fails("ShortLineAfterLongLine", crLf(afterLong), afterLong, 1, 2,
              ", line 2, column 3" + endsAfter(2)),
        fails("LfCrIsTwoLineEnds", rows[0] + "\n\r" + crLf(Lines(rows.begin() + 1, rows.end())),
              lfCr, 1, 0, ", line 2, column 1" + empty),
        fails("TwentyLines", crLf(firstLines(rows, 20)), rows, 20, 0,
              ": the file ends after 20 lines, but a map needs 21 lines"),
        fails("TwentyLinesNoFinalLineEnd", joined(firstLines(rows, 20), {"\r\n"}, false), rows, 20,
              0, ": the file ends after 20 lines, but a map needs 21 lines"),
        fails("OneLine", crLf(firstLines(rows, 1)), rows, 1, 0,
              ": the file ends after 1 line, but a map needs 21 lines"),
        fails(
            "FiftyMegabyteSingleLine",
            [character = rows[0][0]] { return std::string(50'000'000, character); },
            {std::string(kMapCells, rows[0][0])}, 1, 0,
            ": the file ends after 1 line, but a map needs 21 lines"),
    };
}

} // namespace tilemap::test
