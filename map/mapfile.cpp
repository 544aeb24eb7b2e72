// SPDX-License-Identifier: MIT
#include "map/mapfile.h"

#include "map/tilemap.h"
#include "map/tileset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace tilemap {

namespace {

std::string counted(std::size_t count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string errorText(int error) {
    return error == 0 ? std::string("unknown reason") : std::system_category().message(error);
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

mode_t currentUmask() {
    // POSIX has no call that reads the mask without setting it; it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

mode_t permissionsFor(const std::string& fileName) {
    constexpr mode_t permissionBits = S_IRWXU | S_IRWXG | S_IRWXO;
    struct stat info {};
    if (::stat(fileName.c_str(), &info) == 0) {
        return info.st_mode & permissionBits;
    }
    return (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH) & ~currentUmask();
}

// Best effort: the rename has happened, this only makes it survive a power cut sooner.
void syncDirectoryOf(const std::string& fileName) {
    std::filesystem::path directory = std::filesystem::path(fileName).parent_path();
    if (directory.empty()) {
        directory = ".";
    }
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A file created beside the target under an unpredictable name. It is removed again unless
// it was renamed over the target.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void write(std::string_view bytes);
    // Syncs and closes the file and moves it over the target.
    void replaceTarget();

private:
    [[noreturn]] void fail(const char* what, int error) const;

    std::string mTarget;
    std::string mPath;
    int mFd = -1;
    bool mReplaced = false;
};

TemporaryFile::TemporaryFile(const std::string& target)
    : mTarget(target) {
    std::string pattern = target + ".XXXXXX";
    mFd = ::mkstemp(pattern.data());
    if (mFd < 0) {
        fail("cannot create a temporary file beside it", errno);
    }
    mPath = std::move(pattern);
}

TemporaryFile::~TemporaryFile() {
    if (mFd >= 0) {
        ::close(mFd);
    }
    if (!mReplaced && !mPath.empty()) {
        ::unlink(mPath.c_str());
    }
}

void TemporaryFile::fail(const char* what, int error) const {
    throw MapFileError("cannot save " + mTarget + ": " + what + ": " + errorText(error));
}

void TemporaryFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(mFd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            fail("cannot write the temporary file", errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void TemporaryFile::replaceTarget() {
    if (::fchmod(mFd, permissionsFor(mTarget)) != 0) {
        fail("cannot set the permissions of the temporary file", errno);
    }
    if (::fsync(mFd) != 0) {
        fail("cannot flush the temporary file to disk", errno);
    }
    if (::close(std::exchange(mFd, -1)) != 0) {
        fail("cannot close the temporary file", errno);
    }
    if (::rename(mPath.c_str(), mTarget.c_str()) != 0) {
        fail("cannot replace the file", errno);
    }
    mReplaced = true;
    syncDirectoryOf(mTarget);
}

} // namespace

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
    const std::string fileName = path.string();
    // std::ifstream opens a directory without complaint on Linux and then fails to read it; a
    // pipe or a device could block the open or never end, so only regular files are read.
    std::error_code ignored;
    const auto status = std::filesystem::status(path, ignored);
    if (std::filesystem::is_directory(status)) {
        throw MapFileError("cannot open " + fileName + " for reading: " + errorText(EISDIR));
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw MapFileError("cannot open " + fileName + " for reading: it is not a regular file");
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        throw MapFileError("cannot open " + fileName + " for reading: " + errorText(errno));
    }
    readMap(in, map, fileName);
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
    const std::string fileName = path.string();
    // Every cell is checked before anything is created, so a bad cell leaves no trace.
    const std::string bytes = mapFileBytes(map, fileName);
    TemporaryFile file(fileName);
    file.write(bytes);
    file.replaceTarget();
}

} // namespace tilemap
