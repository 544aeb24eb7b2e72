// SPDX-License-Identifier: MIT
// What a tile button shows, kept the same way on every backend; each backend's button derives
// from it and draws it.
#pragma once

#include "plinket/plinket.h"
#include "winlayer/picture.h"

#include <array>
#include <cstdint>
#include <optional>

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

    // The palette's selected tile: the selected look both idle and under the pointer.
    bool selected() const { return mBorder == Selected && mHotBorder == Selected; }
    int32_t borderShown(bool hot) const { return hot ? mHotBorder : mBorder; }
    uint32_t foreColorShown(bool hot) const { return hot ? mHotForeColor : mForeColor; }
    // A disabled button shows its disabled picture, where it has one.
    const winlayer::Picture& pictureShown(bool enabled) const {
        return !enabled && !mDisabledPicture.isNull() ? mDisabledPicture : mPicture;
    }
};

namespace plinket::detail {

// The button's geometry, in logical pixels (a backend that scales multiplies them).
constexpr int kMargin = 4;     // from the edge to a picture aligned to it, and round the caption
constexpr int kBevel = 2;      // a raised or selected border's width; a line border is 1 wide
constexpr int kFocusInset = 3; // from the edge to the focus rectangle

// The colours a border is drawn in, by role; each backend gives the system's colour of the role.
enum class Role {
    Light,     // the lit edge of a raised bevel (Qt: Light; Windows: COLOR_3DHILIGHT)
    Dark,      // the shaded edge of a raised bevel (Qt: Dark; Windows: COLOR_3DSHADOW)
    Shadow,    // a line, and the shaded edge of a sunken bevel (Qt: Shadow; COLOR_3DDKSHADOW)
    Highlight, // the selected button's face (Qt: Highlight; COLOR_HIGHLIGHT)
};

// A border style as a bevel: rings of width pixels, the top and left edges in lit, the bottom and
// right in shaded, over the face filled first where filled is set; none for a flat border.
struct Bevel {
    std::optional<Role> filled;
    Role lit;
    Role shaded;
    int width;
};
inline std::optional<Bevel> bevelOf(int32_t style) {
    switch (style) {
    case Plinket::Line:
        return Bevel{std::nullopt, Role::Shadow, Role::Shadow, 1};
    case Plinket::Raised:
        return Bevel{std::nullopt, Role::Light, Role::Dark, kBevel};
    case Plinket::Selected:
        return Bevel{Role::Highlight, Role::Shadow, Role::Light, kBevel};
    default:
        return std::nullopt;
    }
}

struct Offset {
    int x, y;
};
// Where a picture's top-left corner goes for the alignment, given the room the button leaves
// beside it (its size less the picture's) and the margin, all in one unit of pixels.
inline Offset pictureOrigin(int32_t alignment, int roomX, int roomY, int margin) {
    switch (alignment) {
    case Plinket::TopLeft:
        return {margin, margin};
    case Plinket::BottomRight:
        return {roomX - margin, roomY - margin};
    default:
        return {roomX / 2, roomY / 2};
    }
}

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
