// SPDX-License-Identifier: MIT
#include "map/tileset.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

using namespace tilemap;

namespace {

TEST(TileSet, ListsTheNineTilesInOrder) {
    // The index is the tile's number, so the order of these entries matters.
    const struct {
        char character;
        std::string_view name;
    } expected[kTileCount] = {
        {'@', "sand"},
        {'A', "grass"},
        {'B', "house"},
        {'C', "road, left to right"},
        {'D', "road, T-junction down"},
        {'E', "road, T-junction up"},
        {'F', "road, top to bottom"},
        {'G', "water"},
        {'H', "boat"},
    };
    for (int32_t tile = 0; tile < kTileCount; ++tile) {
        SCOPED_TRACE(tile);
        const TileInfo& info = tileInfo(tile);
        // Comparing addresses shows that tileInfo() returns a reference into the table of
        // tileSet(), not to a copy.
        EXPECT_EQ(&info, &tileSet()[static_cast<std::size_t>(tile)]);
        EXPECT_EQ(info.number, tile);
        EXPECT_EQ(info.character, expected[tile].character);
        EXPECT_EQ(info.name, expected[tile].name);
        EXPECT_EQ(characterForCell(tile), info.character);
        EXPECT_TRUE(isTile(tile));
    }
}

TEST(TileSet, NumbersOutsideZeroToEightAreNoTiles) {
    // 9 is the first number past the tiles. 33 is the cell of the character 'a' (97 - 64), so a
    // value can have a character and still be no tile.
    for (const int32_t value :
         {-1, 9, 33, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(isTile(value));
        try {
            tileInfo(value);
            // Unlike FAIL, this does not return, so the remaining values are still tried.
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& error) {
            EXPECT_EQ(std::string(error.what()),
                      "no tile " + std::to_string(value) + " (tiles are 0 to 8)");
        }
    }
}

// Every byte is a cell and back again; char being signed must not turn 255 into -65.
TEST(CellCharacters, EachByteStandsForOneCell) {
    for (int byte = 0; byte <= 255; ++byte) {
        SCOPED_TRACE(byte);
        // Where char is signed, bytes from 128 up become negative here: 255 becomes -1, yet its
        // cell must be 255 - 64 = 191.
        const char character = static_cast<char>(byte);
        EXPECT_EQ(cellFromCharacter(character), byte - 64);
        EXPECT_EQ(characterForCell(byte - 64), character);
    }
    // -65 and 192 lie just outside the cells that bytes stand for, as adding 64 gives -1 and 256.
    // For the largest int32_t that addition would overflow, so the range has to be checked without
    // it. The answer is an empty optional, where tileInfo() throws.
    for (const int32_t value :
         {-65, 192, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(characterForCell(value), std::nullopt);
    }
}

} // namespace
