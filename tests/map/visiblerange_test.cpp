// SPDX-License-Identifier: MIT
#include "map/visiblerange.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

using namespace tilemap;

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Cells are 39 pixels wide and high. The first is scroll / 39 and the last is first + size / 39 +
// 1, at most 20: scroll 380 and width 400 give 9 and 9 + 10 + 1 = 20. The divisions come before
// the sum: scroll 38 and width 38 give 0 + 0 + 1 = 1, where (38 + 38) / 39 + 1 would be 2. It also
// keeps kMax + kMax from overflowing. Only the last cell is capped, so a range past the map has
// first > last.
TEST(VisibleTiles, CoversTheClientPlusOnePartlyVisibleCell) {
    const struct {
        int32_t scrollX, scrollY, width, height;
        TileRange range;
    } cases[] = {
        {0, 0, 435, 389, {0, 12, 0, 10}},
        {0, 0, 400, 300, {0, 11, 0, 8}},
        {380, 0, 400, 300, {9, 20, 0, 8}},
        {0, 380, 300, 400, {0, 8, 9, 20}},
        {0, 0, 900, 900, {0, 20, 0, 20}},
        {0, 0, 0, 0, {0, 1, 0, 1}},
        {38, 39, 38, 39, {0, 1, 1, 3}},
        {780, 780, 400, 400, {20, 20, 20, 20}},
        {819, 819, 400, 400, {21, 20, 21, 20}}, // past the map: nothing to draw
        {kMax, kMax, kMax, kMax, {55063683, 20, 55063683, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(c.scrollX) + ", " + std::to_string(c.scrollY));
        const TileRange range = visibleTiles(c.scrollX, c.scrollY, c.width, c.height);
        EXPECT_EQ(range.firstColumn, c.range.firstColumn);
        EXPECT_EQ(range.lastColumn, c.range.lastColumn);
        EXPECT_EQ(range.firstRow, c.range.firstRow);
        EXPECT_EQ(range.lastRow, c.range.lastRow);
    }
}

// The maximum is 780 (20 * 39) less the client size, and 0 for larger clients. Ties go to the even
// number: 779.5 leaves 0.5, which becomes 0, while 778.5 and 777.5 leave 1.5 and 2.5, which both
// become 2.
TEST(ScrollMaximum, IsTheExtentLessTheClientRoundedTiesToEven) {
    const struct {
        double clientSize;
        int32_t maximum;
    } cases[] = {
        {400, 380}, {300, 480}, {435, 345}, {389, 391}, {780, 0},   {779, 1},
        {800, 0},   {0, 780},   {-20, 800}, {779.5, 0}, {778.5, 2}, {777.5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clientSize);
        EXPECT_EQ(scrollMaximum(c.clientSize), c.maximum);
    }
    EXPECT_THROW(scrollMaximum(std::numeric_limits<double>::quiet_NaN()), std::range_error);
}

// The cell is (rounded position + scroll) / 39: 10 + 100 = 110 gives 2. Ties round to even, so
// 38.5 becomes 38 and stays in cell 0. Truncation puts -38 to -1 in cell 0 as well, and 819 gives
// 21, so the result is not limited to the map. In the last case the position fits an int32_t but
// its sum with the scroll does not.
TEST(CellUnderPointer, RoundsThePixelThenTruncatesTowardZero) {
    const struct {
        double position;
        int32_t scroll;
        std::optional<int32_t> cell; // nothing: std::range_error
    } cases[] = {
        {10, 100, 2},
        {-38, 0, 0},
        {-1, 0, 0},
        {-39, 0, -1},
        {818, 0, 20},
        {819, 0, 21},
        {77.5, 0, 2},
        {76.5, 0, 1},
        {80, 39, 3},
        {0, 780, 20},
        {-0.5, 0, 0},
        {38.5, 0, 0},
        {1e12, 0, std::nullopt},
        {-1e12, 0, std::nullopt},
        {2147483647.0, kMax, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " + " + std::to_string(c.scroll));
        if (c.cell) {
            EXPECT_EQ(cellUnderPointer(c.position, c.scroll), *c.cell);
        } else {
            EXPECT_THROW(cellUnderPointer(c.position, c.scroll), std::range_error);
        }
    }
}

TEST(CellOrigin, IsTheCellsPixelLessTheScroll) {
    EXPECT_EQ(cellOrigin(2, 100), -22);
    EXPECT_EQ(cellOrigin(0, 0), 0);
    EXPECT_EQ(cellOrigin(20, 780), 0);
    // 55063683 * 39 is 2147483637, 10 below the largest int32_t. One more cell exceeds it, and so
    // does a scroll of -11, which adds 11.
    EXPECT_EQ(cellOrigin(55063683, 0), 2147483637);
    EXPECT_THROW(cellOrigin(55063684, 0), std::overflow_error);
    EXPECT_THROW(cellOrigin(55063683, -11), std::overflow_error);
}

} // namespace
