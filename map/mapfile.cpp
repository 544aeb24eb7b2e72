// SPDX-License-Identifier: MIT
#include "map/mapfile.h"

#include "map/mapfile_detail.h"
#include "map/nativefile.h"
#include "map/outsidetext.h"
#include "map/tilemap.h"
#include "map/tileset.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <istream>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace tilemap {

namespace {

std::string counted(std::size_t count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

MapFileError lineTooShort(const std::string& fileName, int32_t row, std::size_t length) {
    const std::string place = fileName + ", line " + std::to_string(row + 1) + ", column " +
                              std::to_string(length + 1) + " (counting from 1): ";
    const std::string problem =
        length == 0 ? "the line is empty"
                    : "the line ends after " + counted(length, "character", "characters");
    return MapFileError(place + problem + ", but every line needs " + std::to_string(kMapCells) +
                            " characters",
                        row, static_cast<int32_t>(length));
}

MapFileError tooFewLines(const std::string& fileName, int32_t lines) {
    const std::string problem =
        lines == 0
            ? "the file is empty"
            : "the file ends after " + counted(static_cast<std::size_t>(lines), "line", "lines");
    return MapFileError(fileName + ": " + problem + ", but a map needs " +
                            std::to_string(kMapCells) + " lines",
                        lines, 0);
}

MapFileError readFailed(const std::string& fileName, int32_t row) {
    return MapFileError(fileName + ": reading failed in line " + std::to_string(row + 1) +
                            " (counting from 1)",
                        row, 0);
}

// Where the line reader's bytes come from: fills up to count bytes, fewer only at the end, or
// returns nothing when reading failed.
class ByteSource {
public:
    virtual std::optional<std::size_t> read(char* into, std::size_t count) = 0;

protected:
    ~ByteSource() = default;
};

class StreamSource final : public ByteSource {
public:
    explicit StreamSource(std::istream& in)
        : mIn(in) {}

    std::optional<std::size_t> read(char* into, std::size_t count) override {
        mIn.read(into, static_cast<std::streamsize>(count));
        // A failing stream buffer loses the count of what it had read, so the whole chunk goes.
        if (mIn.bad())
            return std::nullopt;
        return static_cast<std::size_t>(mIn.gcount());
    }

private:
    std::istream& mIn;
};

// Splits a stream into lines while holding only one chunk and the first 21 bytes of the
// current line, so that a file with a gigabyte-long line costs no more memory than any other.
class LineReader {
public:
    LineReader(ByteSource& in, const std::string& fileName)
        : mIn(in)
        , mFileName(fileName)
        , mChunk(detail::kReadChunkBytes) {}

    // Reads line row; false when the stream ended before the line started.
    bool readLine(int32_t row);

    // The first 21 bytes of the line, or all of it when it is shorter.
    std::string_view line() const { return {mLine.data(), mLineLength}; }

private:
    bool fillChunk(int32_t row);
    void keep(const char* begin, const char* end);

    ByteSource& mIn;
    const std::string& mFileName;
    std::vector<char> mChunk;
    const char* mNext = nullptr;
    const char* mEnd = nullptr;
    bool mAtEnd = false;
    // The previous line ended in CR: an LF right after it, even in the next chunk, is part
    // of the same line end.
    bool mSkipLineFeed = false;
    std::array<char, kMapCells> mLine{};
    std::size_t mLineLength = 0; // stops growing at 21
};

const char* findLineEnd(const char* begin, const char* end) {
    const void* lineFeed = std::memchr(begin, '\n', static_cast<std::size_t>(end - begin));
    const char* limit = lineFeed != nullptr ? static_cast<const char*>(lineFeed) : end;
    const void* carriageReturn = std::memchr(begin, '\r', static_cast<std::size_t>(limit - begin));
    return carriageReturn != nullptr ? static_cast<const char*>(carriageReturn) : limit;
}

bool LineReader::readLine(int32_t row) {
    mLineLength = 0;
    bool started = false;
    for (;;) {
        if (mNext == mEnd && !fillChunk(row)) {
            return started;
        }
        if (std::exchange(mSkipLineFeed, false) && *mNext == '\n') {
            ++mNext;
            continue;
        }
        started = true;
        const char* stop = findLineEnd(mNext, mEnd);
        keep(mNext, stop);
        mNext = stop;
        if (stop != mEnd) {
            mSkipLineFeed = *stop == '\r';
            ++mNext;
            return true;
        }
    }
}

bool LineReader::fillChunk(int32_t row) {
    if (mAtEnd) {
        return false;
    }
    const std::optional<std::size_t> read = mIn.read(mChunk.data(), mChunk.size());
    if (!read) {
        throw readFailed(mFileName, row);
    }
    const std::size_t count = *read;
    mAtEnd = count < mChunk.size();
    mNext = mChunk.data();
    mEnd = mNext + count;
    return count > 0;
}

void LineReader::keep(const char* begin, const char* end) {
    const std::size_t room = mLine.size() - mLineLength;
    const std::size_t count = std::min(room, static_cast<std::size_t>(end - begin));
    std::copy_n(begin, count, mLine.data() + mLineLength);
    mLineLength += count;
}

MapFileError cellWithoutCharacter(const std::string& fileName, int32_t column, int32_t row,
                                  int32_t value) {
    return MapFileError(fileName + ": the cell at column " + std::to_string(column + 1) + ", row " +
                            std::to_string(row + 1) + " (counting from 1) holds " +
                            std::to_string(value) +
                            ", which no map file character stands for (cells must lie "
                            "between -64 and 191)",
                        row, column);
}

// Hands the reader the bytes of a file, at most limit of them; a read error or a file that goes
// on past the limit is noted for the message. Not a stream buffer: making the first of those sets
// up the C++ library's locales, memory the start-up benchmark's target has no room for.
class FileSource final : public ByteSource {
public:
    FileSource(detail::InputFile& file, std::uint64_t limit)
        : mFile(file)
        , mLeft(limit) {}

    bool pastLimit() const { return mPastLimit; }
    const std::error_code& failure() const { return mFailure; }

    std::optional<std::size_t> read(char* into, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            if (mLeft == 0) {
                char probe = 0;
                std::error_code ignored;
                mPastLimit = mFile.read(&probe, 1, ignored) > 0;
                break;
            }
            const std::size_t got = mFile.read(
                into + done, static_cast<std::size_t>(std::min<std::uint64_t>(count - done, mLeft)),
                mFailure);
            if (mFailure) {
                return std::nullopt;
            }
            if (got == 0) {
                break;
            }
            mLeft -= got;
            done += got;
        }
        return done;
    }

private:
    detail::InputFile& mFile;
    std::uint64_t mLeft;
    bool mPastLimit = false;
    std::error_code mFailure;
};

MapFileError tooLarge(const std::string& fileName, std::uint64_t size) {
    char gigabytes[32];
    std::snprintf(gigabytes, sizeof gigabytes, "%.1f",
                  static_cast<double>(size / 100'000'000) / 10.0);
    return MapFileError("cannot open " + fileName + " for reading: it is " + gigabytes +
                        " GB; a map file is at most " + std::to_string(kMapFileLimitBytes) +
                        " bytes");
}

// Reads the lines into map, as readMap describes.
void readLines(ByteSource& in, TileMap& map, const std::string& fileName) {
    LineReader reader(in, fileName);
    for (int32_t row = 0; row < kMapCells; ++row) {
        if (!reader.readLine(row)) {
            throw tooFewLines(fileName, row);
        }
        const std::string_view line = reader.line();
        for (std::size_t column = 0; column < line.size(); ++column) {
            map.setCell(static_cast<int32_t>(column), row, cellFromCharacter(line[column]));
        }
        if (line.size() < kMapCells) {
            throw lineTooShort(fileName, row, line.size());
        }
    }
}

// The kMapFileBytes bytes of a map file for map. Throws MapFileError, naming fileName and the
// cell, when a cell's value plus 64 lies outside 0..255.
std::string mapFileBytes(const TileMap& map, const std::string& fileName) {
    std::string bytes;
    bytes.reserve(kMapFileBytes);
    for (int32_t row = 0; row < kMapCells; ++row) {
        for (int32_t column = 0; column < kMapCells; ++column) {
            const int32_t value = map.cell(column, row);
            const auto character = characterForCell(value);
            if (!character) {
                throw cellWithoutCharacter(fileName, column, row, value);
            }
            bytes += *character;
        }
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace

std::string detail::pathText(const std::filesystem::path& path) {
#ifdef _WIN32
    // Windows' names are UTF-16 that need not be well-formed.
    const std::wstring& name = path.native();
    return isolated(utf8FromUtf16(
        std::u16string_view(reinterpret_cast<const char16_t*>(name.data()), name.size())));
#else
    // Elsewhere a name is bytes, which need not be UTF-8 either.
    return isolated(path.native());
#endif
}

MapFileError::MapFileError(const std::string& message, int32_t row, int32_t column)
    : std::runtime_error(message)
    , mRow(row)
    , mColumn(column) {}

void detail::readMap(std::istream& in, TileMap& map, const std::string& fileName) {
    if (!in) {
        throw MapFileError(fileName + ": the stream cannot be read");
    }
    StreamSource source(in);
    readLines(source, map, fileName);
}

void loadMapFile(TileMap& map, const std::filesystem::path& path) {
    const std::string fileName = detail::pathText(path);
    detail::InputFile file(path);
    if (file.size() > kMapFileLimitBytes) {
        throw tooLarge(fileName, file.size());
    }
    FileSource source(file, kMapFileLimitBytes);
    try {
        readLines(source, map, fileName);
    } catch (const MapFileError& error) {
        if (source.pastLimit()) {
            throw MapFileError(fileName + ": reading stopped after " +
                                   std::to_string(kMapFileLimitBytes) +
                                   " bytes; a map file is at most that long",
                               error.row(), error.column());
        }
        if (source.failure()) {
            throw MapFileError(error.what() + (": " + source.failure().message()), error.row(),
                               error.column());
        }
        throw;
    }
}

bool startsWithByteOrderMark(const TileMap& map) {
    for (std::size_t column = 0; column < kByteOrderMark.size(); ++column) {
        if (map.cell(static_cast<int32_t>(column), 0) !=
            cellFromCharacter(kByteOrderMark[column])) {
            return false;
        }
    }
    return true;
}

std::string byteOrderMarkProblem(const std::filesystem::path& path, int32_t column) {
    return detail::pathText(path) + ", line 1, column " + std::to_string(column + 1) +
           " (counting from 1): the file starts with a UTF-8 byte-order mark (EF BB BF), which "
           "the map cannot be drawn past; save the file as plain ASCII, or as UTF-8 without a "
           "byte-order mark";
}

void detail::writeMap(std::ostream& out, const TileMap& map, const std::string& fileName) {
    const std::string bytes = mapFileBytes(map, fileName);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw MapFileError("cannot write " + fileName);
    }
}

void writeMapFile(const TileMap& map, const std::filesystem::path& path) {
    // Every cell is checked before anything is created, so a bad cell leaves no trace.
    detail::replaceFile(path, mapFileBytes(map, detail::pathText(path)));
}

} // namespace tilemap
