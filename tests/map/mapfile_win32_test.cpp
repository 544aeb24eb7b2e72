// SPDX-License-Identifier: MIT
// Reading and saving map files on Windows: UTF-16 names, what a save keeps and refuses, and that a
// failed save leaves the folder as it was. (The format itself is tested in mapfile_test.cpp.)
#include "map/mapfile.h"

#include "map/tilemap.h"
#include "map/tileset.h"
#include "support/files.h"
#include "support/mapfiles.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

using namespace tilemap;
namespace fs = std::filesystem;

namespace {

using test::contains;
using test::readBytes;
using test::writeBytes;

std::string utf8(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

std::string sampleFile() {
    return test::crLf(test::sampleLines());
}

class MapFileOnWindows : public testing::Test {
protected:
    fs::path target() const { return mDir.path() / "MyMap.txt"; }

    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(mDir.path())) {
            const std::string name = fs::relative(entry.path(), mDir.path()).string();
            entries[name] = entry.is_directory() ? "<directory>" : readBytes(entry.path());
        }
        return entries;
    }

    // A failed save must leave the folder byte for byte as it was.
    void expectFailedSave(const fs::path& path, std::string_view reason) {
        const auto before = snapshot();
        try {
            writeMapFile(mMap, path);
            ADD_FAILURE() << "the save succeeded";
        } catch (const MapFileError& error) {
            EXPECT_TRUE(contains(error.what(), "cannot save " + path.string() + ": "));
            EXPECT_TRUE(contains(error.what(), reason));
        }
        EXPECT_EQ(snapshot(), before);
    }

    TempDir mDir;
    const TileMap mMap = TileMap::fromRows(test::kSampleRows);
};

// Names outside the code page reach the system as UTF-16, and messages show them as UTF-8.
TEST_F(MapFileOnWindows, NamesOutsideTheCodePageWork) {
    const fs::path folder = mDir.path() / L"J\u00f6rg" / L"\u041a\u0430\u0440\u0442\u044b";
    fs::create_directories(folder);
    writeMapFile(mMap, folder / "MyMap.txt");
    EXPECT_EQ(readBytes(folder / "MyMap.txt"), sampleFile());
    TileMap readBack;
    loadMapFile(readBack, folder / "MyMap.txt");
    EXPECT_EQ(readBack, mMap);
    try {
        loadMapFile(readBack, folder / "Missing.txt");
        ADD_FAILURE() << "no error";
    } catch (const MapFileError& error) {
        EXPECT_TRUE(contains(
            error.what(),
            utf8(u8"J\u00f6rg\\\u041a\u0430\u0440\u0442\u044b\\Missing.txt for reading: ")));
    }
}

TEST_F(MapFileOnWindows, LoadRefusesWhatIsNoMapFile) {
    fs::create_directory(mDir.path() / "Folder.txt");
    const struct {
        fs::path path;
        std::string_view reason;
    } cases[] = {
        {mDir.path() / "Missing.txt", "No such file or directory"},
        {mDir.path() / "Folder.txt", "Is a directory"},
        {L"\\\\.\\NUL", "it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        TileMap map = TileMap::fromRows(test::kSampleRows);
        try {
            loadMapFile(map, c.path);
            ADD_FAILURE() << "no error";
        } catch (const MapFileError& error) {
            EXPECT_TRUE(contains(error.what(), "cannot open " + c.path.string() +
                                                   " for reading: " + std::string(c.reason)));
            EXPECT_EQ(error.row(), -1);
        }
        EXPECT_EQ(map, TileMap::fromRows(test::kSampleRows));
    }
}

TEST_F(MapFileOnWindows, SaveCreatesOrReplacesTheFileAlone) {
    writeMapFile(mMap, target());
    EXPECT_EQ(readBytes(target()), sampleFile());
    writeBytes(target(), std::string(2000, 'x'));
    writeMapFile(mMap, target());
    EXPECT_EQ(readBytes(target()), sampleFile());
    EXPECT_EQ(snapshot().size(), 1u);
}

// As the POSIX writer keeps the permission bits, a replaced file keeps its attributes.
TEST_F(MapFileOnWindows, SaveKeepsTheAttributes) {
    writeBytes(target(), "the map as it was\r\n");
    ASSERT_TRUE(::SetFileAttributesW(target().c_str(), FILE_ATTRIBUTE_HIDDEN));
    writeMapFile(mMap, target());
    EXPECT_EQ(readBytes(target()), sampleFile());
    EXPECT_EQ(::GetFileAttributesW(target().c_str()) & FILE_ATTRIBUTE_HIDDEN,
              DWORD{FILE_ATTRIBUTE_HIDDEN});
}

TEST_F(MapFileOnWindows, FailedSavesLeaveTheFolderAsItWas) {
    writeBytes(target(), "the map as it was\r\n");
    ASSERT_TRUE(::SetFileAttributesW(target().c_str(), FILE_ATTRIBUTE_READONLY));
    expectFailedSave(target(), "it is read-only");
    ::SetFileAttributesW(target().c_str(), FILE_ATTRIBUTE_NORMAL);

    fs::create_directory(mDir.path() / "Folder.txt");
    writeBytes(mDir.path() / "Folder.txt" / "inside.txt", "keep me");
    expectFailedSave(mDir.path() / "Folder.txt", "Is a directory");

    expectFailedSave(mDir.path() / "Missing" / "MyMap.txt",
                     "cannot create a temporary file beside it");
}

} // namespace
