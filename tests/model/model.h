// SPDX-License-Identifier: MIT
// What the user must see, stated on its own: the editor's two windows as a small model of plain
// values, changed by the user's actions. It calls nothing of the program (no window, no form, no
// control, not the map library's arithmetic): every rule is written here again from the
// behaviour as the README states it, so that a fault in the program cannot hide in the model.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace model {

// The map: 21 x 21 cells of 39 x 39-pixel tiles.
constexpr int kCells = 21;
constexpr int kTile = 39;
constexpr int kMapPixels = kCells * kTile; // 819
// The scroll range stops one tile short of the map: a client narrower than the map never shows
// the whole of column (row) 20.
constexpr int kExtent = (kCells - 1) * kTile; // 780
constexpr int kTiles = 9;
// The mouse wheel: three lines a notch, a line being one tile.
constexpr int kWheelLines = 3;

enum class Button { Left, Right, Middle };
enum class Key { Tab, ShiftTab, Left, Right, Up, Down, Space, Enter, Escape };
enum class Wheel { Vertical, Shifted, Sideways };

// The scroll maximum for a client of size pixels along one axis: 0 once the client covers the
// scroll range.
inline int scrollMaximum(int size) {
    return size >= kExtent ? 0 : kExtent - size;
}

// The cell under a client position, scrolled by scroll pixels: the sum rounded to the nearest
// pixel (halves to even), then divided by the tile with the division truncating toward zero, so
// up to a tile left of or above the map is still cell 0.
inline int cellAt(double position, int scroll) {
    return static_cast<int>(std::nearbyint(position + scroll)) / kTile;
}

inline bool inMap(int column, int row) {
    return column >= 0 && column < kCells && row >= 0 && row < kCells;
}

// A tile button's border styles, by number: flat, a line, raised, selected (sunken).
enum Border { Flat = 0, Line = 1, Raised = 2, Selected = 3 };

struct Editor {
    // The map, column by column: cells[column][row].
    std::array<std::array<int, kCells>, kCells> cells{};
    // The map window's client area, as the window system last gave it.
    int width = 435;
    int height = 389;
    // The map pixel at the client's left and top edge.
    int scrollX = 0;
    int scrollY = 0;
    // The pointer over the map window, in client pixels; the cell recorded at the last move that
    // reached the window, and whether a press has started painting that no release has ended.
    // (The pointer starts at (1, 1): Qt's test events take the point (0, 0) for the middle.)
    int pointerX = 1;
    int pointerY = 1;
    int cellX = 0;
    int cellY = 0;
    bool painting = false;
    std::array<bool, 3> held{}; // the buttons down, by Button
    // The palette: the selected tile (the label shows its number), the button under the pointer
    // (unknown after a click, whose pointer the window systems treat differently), whether the
    // palette is the active window and which button last had the keyboard focus in it.
    int selected = 0;
    std::optional<int> hot;
    bool hotKnown = false; // where a run starts, the pointer is where the last one left it
    bool paletteActive = false;
    std::optional<int> focus;

    int horizontalMaximum() const { return scrollMaximum(width); }
    int verticalMaximum() const { return scrollMaximum(height); }
    bool anyHeld() const { return held[0] || held[1] || held[2]; }
    bool pointerInside() const {
        return pointerX >= 0 && pointerY >= 0 && pointerX < width && pointerY < height;
    }

    // A cell takes the selected tile; one outside the map is never stored.
    void paint(int column, int row) {
        if (inMap(column, row))
            cells[std::size_t(column)][std::size_t(row)] = selected;
    }

    // A move records the cell under the pointer; while painting, a move into another cell than
    // the recorded one paints it first. With a button down, a move further than a pixel from the
    // last position the window heard of goes there along the straight line, in even steps of at
    // most a pixel, each a move of its own: a quick drag paints every cell it crosses. The k-th
    // of n steps is the fraction k / n of the way: a step that lands on a half pixel at a cell's
    // corner is rounded as that fraction of the way gives it, to the last bit.
    void move(int x, int y) {
        const double dx = x - pointerX, dy = y - pointerY;
        const double length = std::hypot(dx, dy);
        const int steps = anyHeld() && length > 1 ? static_cast<int>(std::ceil(length)) : 1;
        for (int step = 1; step < steps; ++step) {
            const double fraction = double(step) / steps;
            moveOnce(pointerX + dx * fraction, pointerY + dy * fraction);
        }
        moveOnce(x, y);
        pointerX = x;
        pointerY = y;
    }
    void moveOnce(double x, double y) {
        const int column = cellAt(x, scrollX);
        const int row = cellAt(y, scrollY);
        if (painting && (column != cellX || row != cellY))
            paint(column, row);
        cellX = column;
        cellY = row;
    }

    // Any button: a press starts painting and paints the recorded cell (not the one under the
    // press, which is where the pointer is anyway unless it went elsewhere since).
    void press(Button button) {
        held[std::size_t(button)] = true;
        painting = true;
        paint(cellX, cellY);
    }

    // The release of any button ends painting, even with another button still down.
    void release(Button button) {
        held[std::size_t(button)] = false;
        painting = false;
    }

    // A new client size: new maxima, and an offset past its new maximum clamped to it.
    void resize(int newWidth, int newHeight) {
        width = newWidth;
        height = newHeight;
        scrollX = std::min(scrollX, horizontalMaximum());
        scrollY = std::min(scrollY, verticalMaximum());
    }

    // Scrolling on one axis, kept within 0 to that axis's maximum.
    void scrollBy(bool horizontal, int distance) {
        scrollTo(horizontal, (horizontal ? scrollX : scrollY) + distance);
    }
    void scrollTo(bool horizontal, int position) {
        const int maximum = horizontal ? horizontalMaximum() : verticalMaximum();
        (horizontal ? scrollX : scrollY) = std::clamp(position, 0, maximum);
    }
    // An arrow moves one tile; a click in the trough one page, the visible size.
    void arrow(bool horizontal, bool forward) { scrollBy(horizontal, forward ? kTile : -kTile); }
    void page(bool horizontal, bool forward) {
        const int page = horizontal ? width : height;
        scrollBy(horizontal, forward ? page : -page);
    }
    // Notches away from the user scroll up (left with Shift held, or a sideways wheel tilted
    // left), three tiles a notch.
    void wheel(Wheel kind, int notches) {
        scrollBy(kind != Wheel::Vertical, -notches * kWheelLines * kTile);
    }

    // A click on a tile button: it rises under the pointer, becomes the selection, and takes the
    // focus of the palette, which the click makes the active window.
    void click(int tile) {
        selected = tile;
        hotKnown = false;
        paletteActive = true;
        focus = tile;
    }
    // Which button is hot after a hover is left out: the test systems tell a button that the
    // pointer left at different times (Qt's offscreen windows not at all after a click, whose
    // events the test sends to the button itself). A look must be the button's normal or its hot
    // one.
    void hover(int tile) {
        hot = tile;
        hotKnown = false;
    }
    // Activated, the palette gives the focus back to the button that last had it; before any
    // had, to button 0.
    void activatePalette() {
        paletteActive = true;
        if (!focus)
            focus = 0;
    }
    void activateMap() { paletteActive = false; }

    // Keys in the active palette: Tab, Right and Down forward through the buttons in tile order,
    // Shift+Tab, Left and Up back, round at the ends; Space chooses the focused tile; Enter and
    // Escape do nothing.
    void key(Key key) {
        const int at = focus.value_or(0);
        switch (key) {
        case Key::Tab:
        case Key::Right:
        case Key::Down:
            focus = (at + 1) % kTiles;
            break;
        case Key::ShiftTab:
        case Key::Left:
        case Key::Up:
            focus = (at + kTiles - 1) % kTiles;
            break;
        case Key::Space:
            selected = at;
            break;
        case Key::Enter:
        case Key::Escape:
            break;
        }
    }

    // A tile button's two border styles: the selected one sunken in both looks, the others flat
    // and raised under the pointer.
    struct Styles {
        int normal;
        int hot;
        bool operator==(const Styles&) const = default;
    };
    Styles styles(int tile) const {
        return tile == selected ? Styles{Selected, Selected} : Styles{Flat, Raised};
    }

    std::string label() const { return std::to_string(selected); }

    // What the client area shows at (x, y): the tile of the map cell there, placed at
    // 39 x column - scrollX, 39 x row - scrollY, or the background (-1) beyond the map.
    struct Source {
        int tile; // -1: the background
        int x, y; // the pixel of the tile's picture
    };
    Source shownAt(int x, int y) const {
        const int mapX = x + scrollX;
        const int mapY = y + scrollY;
        if (mapX >= kMapPixels || mapY >= kMapPixels)
            return {-1, 0, 0};
        return {cells[std::size_t(mapX / kTile)][std::size_t(mapY / kTile)], mapX % kTile,
                mapY % kTile};
    }
};

} // namespace model
