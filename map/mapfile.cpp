// SPDX-License-Identifier: MIT
#include "map/mapfile.h"

#include "map/nativefile.h"
#include "map/tilemap.h"
#include "map/tileset.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <istream>
#include <streambuf>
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

// Splits a stream into lines while holding only one chunk and the first 21 bytes of the
// current line, so that a file with a gigabyte-long line costs no more memory than any other.
class LineReader {
public:
    LineReader(std::istream& in, const std::string& fileName)
        : mIn(in)
        , mFileName(fileName)
        , mChunk(kReadChunkBytes) {}

    // Reads line row; false when the stream ended before the line started.
    bool readLine(int32_t row);

    // The first 21 bytes of the line, or all of it when it is shorter.
    std::string_view line() const { return {mLine.data(), mLineLength}; }

private:
    bool fillChunk(int32_t row);
    void keep(const char* begin, const char* end);

    std::istream& mIn;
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
    mIn.read(mChunk.data(), static_cast<std::streamsize>(mChunk.size()));
    // A failing stream buffer loses the count of what it had read, so the whole chunk goes.
    if (mIn.bad()) {
        throw readFailed(mFileName, row);
    }
    const auto count = static_cast<std::size_t>(mIn.gcount());
    mAtEnd = !mIn;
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

// Hands the reader the bytes of a file, at most limit of them. A read error or a file that goes
// on past the limit can only look like the end of the stream to the reader, so both are noted.
class FileBuffer : public std::streambuf {
public:
    FileBuffer(detail::InputFile& file, std::uint64_t limit)
        : mFile(file)
        , mLeft(limit)
        , mBuffer(kReadChunkBytes) {}

    bool pastLimit() const { return mPastLimit; }
    const std::error_code& failure() const { return mFailure; }

protected:
    int_type underflow() override {
        if (mLeft == 0) {
            char probe = 0;
            std::error_code ignored;
            mPastLimit = mFile.read(&probe, 1, ignored) > 0;
            return traits_type::eof();
        }
        const std::size_t count = mFile.read(
            mBuffer.data(),
            static_cast<std::size_t>(std::min<std::uint64_t>(mBuffer.size(), mLeft)), mFailure);
        if (mFailure) {
            // The stream turns this into its bad state, which the reader reports.
            throw std::system_error(mFailure);
        }
        if (count == 0) {
            return traits_type::eof();
        }
        mLeft -= count;
        setg(mBuffer.data(), mBuffer.data(), mBuffer.data() + count);
        return traits_type::to_int_type(mBuffer.front());
    }

private:
    detail::InputFile& mFile;
    std::uint64_t mLeft;
    std::vector<char> mBuffer;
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

} // namespace

std::string detail::pathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

MapFileError::MapFileError(const std::string& message, int32_t row, int32_t column)
    : std::runtime_error(message)
    , mRow(row)
    , mColumn(column) {}

void readMap(std::istream& in, TileMap& map, const std::string& fileName) {
    if (!in) {
        throw MapFileError(fileName + ": the stream cannot be read");
    }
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

void loadMapFile(TileMap& map, const std::filesystem::path& path) {
    const std::string fileName = detail::pathText(path);
    detail::InputFile file(path);
    if (file.size() > kMapFileLimitBytes) {
        throw tooLarge(fileName, file.size());
    }
    FileBuffer buffer(file, kMapFileLimitBytes);
    std::istream in(&buffer);
    try {
        readMap(in, map, fileName);
    } catch (const MapFileError& error) {
        if (buffer.pastLimit()) {
            throw MapFileError(fileName + ": reading stopped after " +
                                   std::to_string(kMapFileLimitBytes) +
                                   " bytes; a map file is at most that long",
                               error.row(), error.column());
        }
        if (buffer.failure()) {
            throw MapFileError(error.what() + (": " + buffer.failure().message()), error.row(),
                               error.column());
        }
        throw;
    }
}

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

void writeMap(std::ostream& out, const TileMap& map, const std::string& fileName) {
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
