// SPDX-License-Identifier: MIT
// What a tile button shows, kept the same way on every backend; each backend's button derives
// from it and draws it.
#pragma once

#include "plinket/plinket.h"
#include "winlayer/picture.h"

#include <array>
#include <cstdint>

class Plinket::Look {
public:
    int32_t mBorder = Flat;
    int32_t mHotBorder = Raised;
    int32_t mAlignment = Centred;
    bool mFocusRect = true;
    uint32_t mForeColor = 0x000000;    // 0xRRGGBB
    uint32_t mHotForeColor = 0x000000; // 0xRRGGBB
    winlayer::Picture mPicture;
    winlayer::Picture mDisabledPicture;
};

namespace plinket::detail {

// One edge of a border, in the button's pixels (left, top inclusive; right, bottom exclusive).
struct Edge {
    int left, top, right, bottom;
    bool lit; // a top or left edge: drawn in the first colour; else in the second
};

// The edges of a border rings pixels wide round a button of this size, to be filled in order:
// each ring's top and left edge, then its bottom and right edge over their ends, each reaching
// the ring's outer corner. Both backends fill these, so both draw the same bevel.
inline std::array<Edge, 4> ringEdges(int width, int height, int ring) {
    const int left = ring, top = ring, right = width - ring, bottom = height - ring;
    return {Edge{left, top, right, top + 1, true}, Edge{left, top, left + 1, bottom, true},
            Edge{left, bottom - 1, right, bottom, false},
            Edge{right - 1, top, right, bottom, false}};
}

} // namespace plinket::detail
