// SPDX-License-Identifier: MIT
#include "map/tilemap.h"

#include "map/mapfile_detail.h"

#include "support/mapfiles.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

using namespace tilemap;

namespace {

// Checks the grid of a map: what a new one holds, how column and row become a position, which
// indexes and values it takes, and how it turns into rows of letters and back. Indexes outside the
// grid throw at once, while a cell takes values no tile has, and toRows() is where one that cannot
// be written is refused. The helper here builds the text toRows() must give, with a newline after
// each row, the last one too.
std::string joinedRows(const std::array<std::string_view, kMapCells>& rows) {
    std::string text;
    for (const std::string_view row : rows) {
        text.append(row).append("\n");
    }
    return text;
}

TEST(TileMap, StartsAsSand) {
    const TileMap map;
    for (int32_t row = 0; row < kMapCells; ++row) {
        for (int32_t column = 0; column < kMapCells; ++column) {
            ASSERT_EQ(map.cell(column, row), 0) << column << ", " << row;
        }
    }
}

// The position is row * 21 + column: (3, 1) gives 24 and its mirror (1, 3) gives 64, so swapped
// axes show. The last cell, (20, 20), is 440.
TEST(TileMap, StoresColumnsFastest) {
    const struct {
        int32_t column;
        int32_t row;
        int32_t position;
    } cases[] = {{0, 0, 0}, {3, 1, 24}, {1, 3, 64}, {20, 0, 20}, {0, 1, 21}, {20, 20, 440}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + ", " + std::to_string(c.row));
        EXPECT_EQ(TileMap::position(c.column, c.row), c.position);
    }
}

// Comparing the whole text also catches a write that lands elsewhere. Letters count up from @ for
// 0, so 2, 8 and 7 appear as B, H and G.
TEST(TileMap, SetCellChangesOnlyThatCell) {
    TileMap map;
    map.setCell(3, 1, 2);
    map.setCell(1, 3, 8);
    map.setCell(20, 20, 7);
    EXPECT_EQ(detail::toRows(map), "@@@@@@@@@@@@@@@@@@@@@\n"
                                   "@@@B@@@@@@@@@@@@@@@@@\n"
                                   "@@@@@@@@@@@@@@@@@@@@@\n"
                                   "@H@@@@@@@@@@@@@@@@@@@\n"
                                   "@@@@@@@@@@@@@@@@@@@@@\n"
                                   "@@@@@@@@@@@@@@@@@@@@@\n"
                                   "@@@@@@@@@@@@@@@@@@@@@\n"
                                   "@@@@@@@@@@@@@@@@@@@@@\n"
                                   "@@@@@@@@@@@@@@@@@@@@@\n"
                                   "@@@@@@@@@@@@@@@@@@@@@\n"
                                   "@@@@@@@@@@@@@@@@@@@@@\n"
                                   "@@@@@@@@@@@@@@@@@@@@@\n"
                                   "@@@@@@@@@@@@@@@@@@@@@\n"
                                   "@@@@@@@@@@@@@@@@@@@@@\n"
                                   "@@@@@@@@@@@@@@@@@@@@@\n"
                                   "@@@@@@@@@@@@@@@@@@@@@\n"
                                   "@@@@@@@@@@@@@@@@@@@@@\n"
                                   "@@@@@@@@@@@@@@@@@@@@@\n"
                                   "@@@@@@@@@@@@@@@@@@@@@\n"
                                   "@@@@@@@@@@@@@@@@@@@@@\n"
                                   "@@@@@@@@@@@@@@@@@@@@G\n");
}

// Values come back exactly, neither clamped nor narrowed, and the cell before stays 0.
TEST(TileMap, KeepsValuesOutsideTheTileSet) {
    for (const int32_t value : {-1, 9, 33, -64, 191, std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE(value);
        TileMap map;
        map.setCell(20, 20, value);
        EXPECT_EQ(map.cell(20, 20), value);
        EXPECT_EQ(map.cell(19, 20), 0);
    }
}

// Column and row must each be checked before the position is worked out: (21, 0) would give 21,
// which is cell (0, 1), and (-21, 1) would give 0, both inside the grid. With kMax as the row the
// multiplication itself would overflow.
TEST(TileMap, RejectsIndexesOutsideTheMap) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const struct {
        int32_t column;
        int32_t row;
    } cases[] = {{21, 0}, {0, 21}, {-1, 0}, {0, -1}, {21, 21}, {kMin, 0}, {0, kMax}, {-21, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + ", " + std::to_string(c.row));
        TileMap map;
        EXPECT_THROW(TileMap::position(c.column, c.row), std::out_of_range);
        EXPECT_THROW(map.cell(c.column, c.row), std::out_of_range);
        EXPECT_THROW(map.setCell(c.column, c.row, 5), std::out_of_range);
        // A refused setCell() must leave the map untouched.
        EXPECT_EQ(map, TileMap());
    }
    // EXPECT_THROW does not look at the message, so it is caught and compared here.
    try {
        TileMap().cell(21, 0);
        FAIL() << "no error";
    } catch (const std::out_of_range& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cell (21, 0) is outside the map: columns and rows run from 0 to 20");
    }
}

TEST(TileMap, ConvertsToAndFromRows) {
    const TileMap map = detail::fromRows(test::kSampleRows);
    // These two cells mirror each other and differ, H and G, so a conversion that swaps the axes
    // fails here.
    EXPECT_EQ(map.cell(17, 1), 8);
    EXPECT_EQ(map.cell(1, 17), 7);
    EXPECT_EQ(detail::toRows(map), joinedRows(test::kSampleRows));

    auto rows = test::kSampleRows;
    // One letter short, 20 instead of 21.
    rows[5] = "GG@AAFAAAAFAAAAFAA@G";
    EXPECT_THROW(detail::fromRows(rows), std::invalid_argument);

    TileMap unwritable;
    // Counted up from @, which is 64, this value gives 256, one more than a byte holds. setCell()
    // still takes it; the conversion throws.
    unwritable.setCell(4, 2, 192);
    EXPECT_THROW(detail::toRows(unwritable), std::range_error);
}

} // namespace
