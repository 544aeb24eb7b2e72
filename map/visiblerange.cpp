// SPDX-License-Identifier: MIT
#include "map/visiblerange.h"

#include "map/checked.h"
#include "map/geometry.h"

namespace tilemap {

namespace {

// The first cell at scroll offset and how many more fit in size pixels, plus one for the
// partly covered cell at the far edge, never going past the last cell.
void visibleSpan(int32_t offset, int32_t size, int32_t& first, int32_t& last) {
    first = offset / kTileSize;
    const int32_t cellsLeft = checkedSub(kLastCell, first);
    int32_t extra = checkedAdd(size / kTileSize, 1);
    if (extra > cellsLeft) {
        extra = cellsLeft;
    }
    last = checkedAdd(first, extra);
}

} // namespace

TileRange visibleTiles(int32_t scrollX, int32_t scrollY, int32_t clientWidth,
                       int32_t clientHeight) {
    TileRange range{};
    visibleSpan(scrollX, clientWidth, range.firstColumn, range.lastColumn);
    visibleSpan(scrollY, clientHeight, range.firstRow, range.lastRow);
    return range;
}

int32_t scrollMaximum(double clientSize) {
    constexpr double extent = kScrollExtent;
    if (clientSize >= extent) {
        return 0;
    }
    return roundToInt32(extent - clientSize);
}

int32_t cellUnderPointer(double position, int32_t scroll) {
    return roundToInt32(position + scroll) / kTileSize;
}

} // namespace tilemap
