// SPDX-License-Identifier: MIT
#include "map/mapfile.h"

#include "map/tilemap.h"
#include "map/tileset.h"
#include "samplemap.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

using namespace tilemap;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

Lines sampleLines() {
    return Lines(test::kSampleRows.begin(), test::kSampleRows.end());
}

// Joins lines, giving them the line ends in turn; the last gets one only if endLast.
std::string joined(const Lines& lines, const std::vector<std::string_view>& ends,
                   bool endLast = true) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || endLast) {
            text += ends[i % ends.size()];
        }
    }
    return text;
}

std::string crLf(const Lines& lines) {
    return joined(lines, {"\r\n"});
}

Lines replaced(Lines lines, std::size_t row, std::string text) {
    lines[row] = std::move(text);
    return lines;
}

Lines withCharacter(Lines lines, std::size_t row, std::size_t column, char character) {
    lines[row][column] = character;
    return lines;
}

Lines firstLines(const Lines& lines, std::size_t count) {
    return Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count));
}

// Filled with a character no test file holds, so unchanged cells stand out.
TileMap untouchedMap() {
    TileMap map;
    for (int32_t row = 0; row < kMapCells; ++row) {
        for (int32_t column = 0; column < kMapCells; ++column) {
            map.setCell(column, row, cellFromCharacter('~'));
        }
    }
    return map;
}

testing::AssertionResult contains(std::string_view text, std::string_view part) {
    if (text.find(part) != std::string_view::npos) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "\"" << text << "\" lacks \"" << part << "\"";
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "map_tests.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        }
        mPath = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::permissions(mPath, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(mPath, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return mPath; }

private:
    fs::path mPath;
};

void writeBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ReadCase {
    std::string name;
    std::string bytes;
    Lines lines; // how the reader should split the file
    // The first cell in reading order the read leaves unchanged; row 21 when it succeeds.
    int32_t stopRow = kMapCells;
    int32_t stopColumn = 0;
    std::string message; // part of the error message; empty when the read succeeds
};

// Keeps multi-megabyte cases out of failure reports.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

ReadCase success(std::string name, std::string bytes, Lines lines) {
    return {std::move(name), std::move(bytes), std::move(lines), kMapCells, 0, {}};
}

ReadCase failure(std::string name, std::string bytes, Lines lines, int32_t row, int32_t column,
                 std::string message) {
    return {std::move(name), std::move(bytes), std::move(lines), row, column, std::move(message)};
}

TileMap expectedMap(const ReadCase& c) {
    TileMap map = untouchedMap();
    for (int32_t row = 0; row < kMapCells; ++row) {
        for (int32_t column = 0; column < kMapCells; ++column) {
            if (row > c.stopRow || (row == c.stopRow && column >= c.stopColumn)) {
                return map;
            }
            const std::string& line = c.lines[static_cast<std::size_t>(row)];
            map.setCell(column, row, cellFromCharacter(line[static_cast<std::size_t>(column)]));
        }
    }
    return map;
}

std::vector<ReadCase> readCases() {
    const Lines sample = sampleLines();
    Lines longer = sample;
    for (std::string& line : longer) {
        line += "XYZW";
    }
    // The CR of this first line is the last byte of the first chunk.
    const Lines chunkLine = replaced(sample, 0, sample[0] + std::string(kReadChunkBytes - 22, 'x'));
    const Lines hugeLine = replaced(sample, 0, sample[0] + std::string(5'000'000, 'B'));
    Lines lfCr = sample;
    lfCr.insert(lfCr.begin() + 1, "");
    const Lines highBytes = withCharacter(
        withCharacter(withCharacter(withCharacter(sample, 0, 0, '\0'), 7, 3, '\x7f'), 7, 4, '\x80'),
        20, 20, '\xff');

    return {
        success("CrLf", crLf(sample), sample),
        success("LfOnly", joined(sample, {"\n"}), sample),
        success("CrOnly", joined(sample, {"\r"}), sample),
        success("MixedLineEnds", joined(sample, {"\r\n", "\n", "\r"}), sample),
        success("NoFinalLineEnd", joined(sample, {"\r\n"}, false), sample),
        success("LinesOf25Characters", crLf(longer), longer),
        success("TwentySecondLineIgnored", crLf(sample) + "short\r\n", sample),
        success("EmptyLineAfterTheMap", crLf(sample) + "\r\n", sample),
        success("SpaceAndLowercase",
                crLf(withCharacter(withCharacter(sample, 3, 0, ' '), 3, 20, 'a')),
                withCharacter(withCharacter(sample, 3, 0, ' '), 3, 20, 'a')),
        success("NulAndBytesAbove127", crLf(highBytes), highBytes),
        success("CrLfSplitAcrossChunks", crLf(chunkLine), chunkLine),
        success("CrEndingAChunk", joined(chunkLine, {"\r"}), chunkLine),
        success("LineOfFiveMegabytes", crLf(hugeLine), hugeLine),
        failure("EmptyFirstLine", "\r\n" + crLf(sample), replaced(sample, 0, ""), 0, 0,
                "line 1, column 1 (counting from 1): the line is empty, but every line needs 21"),
        failure("EmptyFifthLine", crLf(replaced(sample, 4, "")), replaced(sample, 4, ""), 4, 0,
                "line 5, column 1 (counting from 1): the line is empty"),
        failure("ThreeCharacterFifthLine", crLf(replaced(sample, 4, "GG@")),
                replaced(sample, 4, "GG@"), 4, 3,
                "line 5, column 4 (counting from 1): the line ends after 3 characters, but "
                "every line needs 21 characters"),
        failure("OneCharacterLine", joined(replaced(sample, 2, "G"), {"\n"}),
                replaced(sample, 2, "G"), 2, 1,
                "line 3, column 2 (counting from 1): the line ends after 1 character,"),
        failure("Short21stLine", crLf(replaced(sample, 20, sample[20].substr(0, 20))),
                replaced(sample, 20, sample[20].substr(0, 20)), 20, 20,
                "line 21, column 21 (counting from 1): the line ends after 20 characters"),
        failure("ShortLineAfterLongLine",
                crLf(replaced(replaced(sample, 0, sample[0] + "xxxx"), 1, "GG")),
                replaced(replaced(sample, 0, sample[0] + "xxxx"), 1, "GG"), 1, 2,
                "line 2, column 3 (counting from 1)"),
        failure("LfCrIsTwoLineEnds",
                sample[0] + "\n\r" + crLf(Lines(sample.begin() + 1, sample.end())), lfCr, 1, 0,
                "line 2, column 1 (counting from 1)"),
        failure("TwentyLines", crLf(firstLines(sample, 20)), sample, 20, 0,
                "the file ends after 20 lines, but a map needs 21"),
        failure("TwentyLinesNoFinalLineEnd", joined(firstLines(sample, 20), {"\r\n"}, false),
                sample, 20, 0, "the file ends after 20 lines"),
        failure("OneLine", crLf(firstLines(sample, 1)), sample, 1, 0,
                "the file ends after 1 line,"),
        failure("EmptyFile", "", {}, 0, 0, "the file is empty, but a map needs 21 lines"),
    };
}

class ReadMapFile : public testing::TestWithParam<ReadCase> {
protected:
    TempDir mDir;
};

TEST_P(ReadMapFile, ReplacesTheCellsBeforeTheFirstMissingOne) {
    const ReadCase& c = GetParam();
    const std::string path = (mDir.path() / "MyMap.txt").string();
    writeBytes(path, c.bytes);
    TileMap map = untouchedMap();
    if (c.message.empty()) {
        EXPECT_NO_THROW(loadMapFile(map, path));
    } else {
        try {
            loadMapFile(map, path);
            ADD_FAILURE() << "the file was accepted";
        } catch (const MapFileError& error) {
            EXPECT_TRUE(contains(error.what(), path + ", ") || contains(error.what(), path + ": "));
            EXPECT_TRUE(contains(error.what(), c.message));
            EXPECT_EQ(error.row(), c.stopRow);
            EXPECT_EQ(error.column(), c.stopColumn);
        }
    }
    EXPECT_EQ(map.toRows(), expectedMap(c).toRows());
}

INSTANTIATE_TEST_SUITE_P(Files, ReadMapFile, testing::ValuesIn(readCases()),
                         [](const testing::TestParamInfo<ReadCase>& info) {
                             return info.param.name;
                         });

TEST(ReadMap, StopsPartWayThroughTheShortLine) {
    std::istringstream in(crLf(replaced(sampleLines(), 4, "GG@")));
    TileMap map = untouchedMap();
    EXPECT_THROW(readMap(in, map, "MyMap.txt"), MapFileError);
    EXPECT_EQ(map.toRows(), "GGGGGGGGGGGGGGGGGGGGG\n"
                            "GGGGGGGGGGGGGGGGGHGGG\n"
                            "GGG@@@@@@@@@@@@@@@GGG\n"
                            "GG@@AAAAAAAAAAAAA@@GG\n"
                            "GG@~~~~~~~~~~~~~~~~~~\n"
                            "~~~~~~~~~~~~~~~~~~~~~\n"
                            "~~~~~~~~~~~~~~~~~~~~~\n"
                            "~~~~~~~~~~~~~~~~~~~~~\n"
                            "~~~~~~~~~~~~~~~~~~~~~\n"
                            "~~~~~~~~~~~~~~~~~~~~~\n"
                            "~~~~~~~~~~~~~~~~~~~~~\n"
                            "~~~~~~~~~~~~~~~~~~~~~\n"
                            "~~~~~~~~~~~~~~~~~~~~~\n"
                            "~~~~~~~~~~~~~~~~~~~~~\n"
                            "~~~~~~~~~~~~~~~~~~~~~\n"
                            "~~~~~~~~~~~~~~~~~~~~~\n"
                            "~~~~~~~~~~~~~~~~~~~~~\n"
                            "~~~~~~~~~~~~~~~~~~~~~\n"
                            "~~~~~~~~~~~~~~~~~~~~~\n"
                            "~~~~~~~~~~~~~~~~~~~~~\n"
                            "~~~~~~~~~~~~~~~~~~~~~\n");
}

// Hands out its bytes, then fails the way a disk read error does.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string bytes)
        : mBytes(std::move(bytes)) {
        setg(mBytes.data(), mBytes.data(), mBytes.data() + mBytes.size());
    }

protected:
    int_type underflow() override { throw std::ios_base::failure("disk read error"); }

private:
    std::string mBytes;
};

TEST(ReadMap, ReportsReadErrorsAsSuchNotAsTheEndOfTheFile) {
    // The error strikes after the first chunk, in the middle of the sixth line.
    std::string bytes = crLf(firstLines(sampleLines(), 5));
    bytes.resize(kReadChunkBytes, 'G');
    FailingBuffer buffer(bytes);
    std::istream in(&buffer);
    TileMap map = untouchedMap();
    try {
        readMap(in, map, "MyMap.txt");
        FAIL() << "the read error went unnoticed";
    } catch (const MapFileError& error) {
        EXPECT_TRUE(
            contains(error.what(), "MyMap.txt: reading failed in line 6 (counting from 1)"));
        EXPECT_EQ(error.row(), 5);
        EXPECT_EQ(error.column(), 0);
    }
    ReadCase complete = success("", "", sampleLines());
    complete.stopRow = 5;
    EXPECT_EQ(map.toRows(), expectedMap(complete).toRows());

    // std::ifstream opens a directory on Linux; reading it must fail the same way.
    const TempDir dir;
    std::ifstream directory(dir.path(), std::ios::binary);
    if (directory.is_open()) {
        TileMap unchanged = untouchedMap();
        EXPECT_THROW(readMap(directory, unchanged, dir.path().string()), MapFileError);
        EXPECT_EQ(unchanged, untouchedMap());
    }
}

TEST(LoadMapFile, ReportsFilesThatCannotBeOpened) {
    const TempDir dir;
    fs::create_directory(dir.path() / "Folder.txt");
    ASSERT_EQ(::mkfifo((dir.path() / "Pipe.txt").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.path() / "Endless.txt");
    const struct {
        fs::path path;
        std::string_view reason;
    } cases[] = {
        {dir.path() / "Missing.txt", "No such file or directory"},
        {dir.path() / "Folder.txt", "Is a directory"},
        // Neither may block or read for ever.
        {dir.path() / "Pipe.txt", "it is not a regular file"},
        {dir.path() / "Endless.txt", "it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TileMap map = untouchedMap();
        try {
            loadMapFile(map, c.path.string());
            ADD_FAILURE() << "no error";
        } catch (const MapFileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "cannot open " + c.path.string() + " for reading: " + std::string(c.reason));
            EXPECT_EQ(error.row(), -1);
        }
        EXPECT_EQ(map, untouchedMap());
    }
}

// Printable ASCII, every value from -32 to 62 in turn.
TileMap printableMap() {
    TileMap map;
    for (int32_t row = 0; row < kMapCells; ++row) {
        for (int32_t column = 0; column < kMapCells; ++column) {
            map.setCell(column, row, -32 + TileMap::position(column, row) % 95);
        }
    }
    return map;
}

TEST(WriteMap, WritesEveryRowWithCrLf) {
    std::ostringstream out;
    writeMap(out, TileMap::fromRows(test::kSampleRows), "MyMap.txt");
    EXPECT_EQ(out.str(), crLf(sampleLines()));
    EXPECT_EQ(out.str().size(), 483u);
}

TEST(WriteMap, WrittenMapsReadBackUnchanged) {
    for (const TileMap& map : {TileMap::fromRows(test::kSampleRows), printableMap()}) {
        SCOPED_TRACE(map.toRows());
        std::stringstream file;
        writeMap(file, map, "MyMap.txt");
        EXPECT_EQ(file.str().size(), kMapFileBytes);
        TileMap readBack = untouchedMap();
        readMap(file, readBack, "MyMap.txt");
        EXPECT_EQ(readBack.toRows(), map.toRows());
    }
}

TEST(WriteMap, RefusesCellsWithoutACharacter) {
    const struct {
        int32_t column;
        int32_t row;
        int32_t value;
        std::string_view place;
    } cases[] = {
        {0, 0, -65, "column 1, row 1 (counting from 1)"},
        {20, 20, 192, "column 21, row 21 (counting from 1)"},
        {3, 1, std::numeric_limits<int32_t>::max(), "column 4, row 2 (counting from 1)"},
        {1, 3, std::numeric_limits<int32_t>::min(), "column 2, row 4 (counting from 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TileMap map = TileMap::fromRows(test::kSampleRows);
        map.setCell(c.column, c.row, c.value);
        std::ostringstream out;
        try {
            writeMap(out, map, "MyMap.txt");
            ADD_FAILURE() << "no error";
        } catch (const MapFileError& error) {
            EXPECT_TRUE(contains(error.what(), "MyMap.txt: "));
            EXPECT_TRUE(contains(error.what(), c.place));
            EXPECT_TRUE(contains(error.what(), "holds " + std::to_string(c.value)));
            EXPECT_EQ(error.row(), c.row);
            EXPECT_EQ(error.column(), c.column);
        }
        EXPECT_EQ(out.str(), "");
    }
}

TEST(WriteMap, ReportsAFailingStream) {
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    EXPECT_THROW(writeMap(out, TileMap(), "MyMap.txt"), MapFileError);
}

class WriteMapFile : public testing::Test {
protected:
    fs::path target() const { return mDir.path() / "MyMap.txt"; }

    // Everything in the directory with its contents.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(mDir.path())) {
            const std::string name = fs::relative(entry.path(), mDir.path()).string();
            entries[name] = entry.is_directory() ? "<directory>" : readBytes(entry.path());
        }
        return entries;
    }

    static std::size_t openFileCount() {
        const fs::directory_iterator descriptors("/proc/self/fd");
        return static_cast<std::size_t>(std::distance(begin(descriptors), end(descriptors)));
    }

    fs::perms permissions(const fs::path& path) const {
        return fs::status(path).permissions() & fs::perms::all;
    }

    // A failed save must leave the directory byte for byte as it was and no file open.
    void expectFailedSave(const TileMap& map, const fs::path& path, std::string_view reason) {
        const auto before = snapshot();
        const std::size_t openFiles = openFileCount();
        try {
            writeMapFile(map, path.string());
            ADD_FAILURE() << "the save succeeded";
        } catch (const MapFileError& error) {
            EXPECT_TRUE(contains(error.what(), path.string()));
            EXPECT_TRUE(contains(error.what(), reason));
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(openFileCount(), openFiles);
    }

    void writeExistingFile() {
        writeBytes(target(), "the map as it was\r\n");
        fs::permissions(target(), fs::perms::owner_read | fs::perms::owner_write);
    }

    TempDir mDir;
    const TileMap mMap = TileMap::fromRows(test::kSampleRows);
};

TEST_F(WriteMapFile, CreatesANewFileHonouringTheUmask) {
    const mode_t oldMask = ::umask(027);
    writeMapFile(mMap, target().string());
    ::umask(oldMask);
    EXPECT_EQ(readBytes(target()), crLf(sampleLines()));
    EXPECT_EQ(permissions(target()), fs::perms(0640));
    EXPECT_EQ(snapshot().size(), 1u);
}

TEST_F(WriteMapFile, ReplacesAFileKeepingItsPermissions) {
    writeBytes(target(), std::string(2000, 'x'));
    fs::permissions(target(), fs::perms(0604));
    writeMapFile(mMap, target().string());
    EXPECT_EQ(readBytes(target()), crLf(sampleLines()));
    EXPECT_EQ(permissions(target()), fs::perms(0604));
    EXPECT_EQ(snapshot().size(), 1u);
}

TEST_F(WriteMapFile, CellWithoutACharacterLeavesTheFileAlone) {
    writeExistingFile();
    TileMap map = mMap;
    map.setCell(5, 5, 300);
    expectFailedSave(map, target(), "column 6, row 6 (counting from 1) holds 300");
}

TEST_F(WriteMapFile, MissingDirectoryIsReported) {
    expectFailedSave(mMap, mDir.path() / "Missing" / "MyMap.txt", "No such file or directory");
}

// The temporary file is complete by the time the rename fails; it must not be left behind.
TEST_F(WriteMapFile, DirectoryInTheWayIsLeftAlone) {
    fs::create_directory(target());
    writeBytes(target() / "inside.txt", "keep me");
    expectFailedSave(mMap, target(), "Is a directory");
}

TEST_F(WriteMapFile, ReadOnlyDirectoryLeavesTheFileAlone) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop root from writing";
    }
    writeExistingFile();
    fs::permissions(mDir.path(), fs::perms(0555));
    expectFailedSave(mMap, target(), "Permission denied");
}

} // namespace
