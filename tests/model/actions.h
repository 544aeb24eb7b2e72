// SPDX-License-Identifier: MIT
// The user's actions of the model runs: what each is, when a user can take it, what it does to
// the model (model.h), and RapidCheck's generator of them, weighted to reach the corners (the
// edges of the map, scrolled to the end, a client wider than the map). Shared by the runs through
// the test driver (model_test.cpp) and the script of the runs through the real program
// (script.cpp).
#pragma once

#include "model.h"

#include <rapidcheck.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace model {

// One user action; a and b are its numbers (a position, a size, a tile, a key, a count).
enum class Do {
    Move,            // the pointer to (a, b) on the map window
    Press,           // button a down where the pointer is
    Release,         // button a up
    Click,           // a click on tile button a
    Hover,           // the pointer onto tile button a
    Key,             // key a in the palette
    ActivatePalette, // a click on the palette's window
    ActivateMap,     // a click on the map window's frame
    ClosePalette,    // the window system's close request to the palette
    Resize,          // the map window's client to a x b
    Arrow,           // a scroll arrow: a horizontal (1) or vertical (0), b forward (1) or back
    Page,            // a click in a trough, as Arrow
    Thumb,           // the scroll box of bar a dragged to b
    Wheel,           // b notches of the wheel of kind a
};

struct Step {
    Do kind;
    int a = 0;
    int b = 0;
};

inline const char* nameOf(Do kind) {
    static const char* const names[] = {
        "Move",        "Press",        "Release", "Click", "Hover", "Key",   "ActivatePalette",
        "ActivateMap", "ClosePalette", "Resize",  "Arrow", "Page",  "Thumb", "Wheel"};
    return names[static_cast<int>(kind)];
}

inline std::string rowOf(const Step& step) {
    return std::string("{Do::") + nameOf(step.kind) + ", " + std::to_string(step.a) + ", " +
           std::to_string(step.b) + "}";
}

// The smallest client the window system gives, found by a resize to 1 x 1 at the start.
struct Minimum {
    int width = 1, height = 1;
};
inline Minimum gMinimum;

// Whether the step can be taken by a user in this state.
inline bool possible(const model::Editor& m, const Step& s) {
    switch (s.kind) {
    case Do::Move:
        // A move goes somewhere else: the window systems report no move to where the pointer is.
        if ((s.a == 0 && s.b == 0) || (s.a == m.pointerX && s.b == m.pointerY))
            return false;
        // With no button down, moves outside the client go to other windows.
        return m.anyHeld() || (s.a >= 0 && s.b >= 0 && s.a < m.width && s.b < m.height);
    case Do::Press:
        return !m.held[std::size_t(s.a)] && m.pointerInside();
    case Do::Release:
        return m.held[std::size_t(s.a)];
    case Do::Click:
    case Do::Hover:
    case Do::Arrow:
        // The pointer is the map window's while a button is down on it.
        return !m.anyHeld();
    case Do::Key:
        return m.paletteActive;
    case Do::Thumb:
        return s.b >= 0 && s.b <= (s.a ? m.horizontalMaximum() : m.verticalMaximum());
    default:
        return true;
    }
}

inline void apply(model::Editor& m, const Step& s) {
    if (s.kind != Do::Hover && s.kind != Do::Key && s.kind != Do::ActivatePalette &&
        s.kind != Do::ActivateMap && s.kind != Do::ClosePalette)
        m.hotKnown = false; // the windows systems differ in when a button hears the pointer left
    switch (s.kind) {
    case Do::Move:
        m.move(s.a, s.b);
        break;
    case Do::Press:
        m.press(model::Button(s.a));
        break;
    case Do::Release:
        m.release(model::Button(s.a));
        break;
    case Do::Click:
        m.click(s.a);
        break;
    case Do::Hover:
        m.hover(s.a);
        break;
    case Do::Key:
        m.key(model::Key(s.a));
        break;
    case Do::ActivatePalette:
        m.activatePalette();
        break;
    case Do::ActivateMap:
        m.activateMap();
        break;
    case Do::ClosePalette:
        break; // ignored
    case Do::Resize:
        // The window system gives no client smaller than its minimum.
        m.resize(std::max(s.a, gMinimum.width), std::max(s.b, gMinimum.height));
        break;
    case Do::Arrow:
        m.arrow(s.a != 0, s.b != 0);
        break;
    case Do::Page:
        m.page(s.a != 0, s.b != 0);
        break;
    case Do::Thumb:
        m.scrollTo(s.a != 0, s.b);
        break;
    case Do::Wheel:
        m.wheel(model::Wheel(s.a), s.b);
        break;
    }
}

// A size along one axis that reaches the corners: tiny, about the scroll range and the map, or
// any up to 1000.
inline rc::Gen<int> genSize() {
    return rc::gen::weightedOneOf<int>(
        {{2, rc::gen::inRange(1, 60)},
         {3, rc::gen::element(300, 400, 435, 779, 780, 781, 818, 819, 820)},
         {4, rc::gen::inRange(1, 1001)}});
}

constexpr int kHoverWeight = 1;
constexpr int kArrowWeight = 3;

inline rc::Gen<Step> genStep(const model::Editor& m) {
    using rc::gen::inRange;
    const auto step = [](Do kind, rc::Gen<int> a, rc::Gen<int> b) {
        return rc::gen::map(rc::gen::pair(std::move(a), std::move(b)),
                            [kind](std::pair<int, int> ab) {
                                return Step{kind, ab.first, ab.second};
                            });
    };
    const auto none = rc::gen::just(0);
    // Moves: a pixel on, a jump anywhere in the client, and while painting beyond it, left of and
    // above it too.
    const int reach = m.anyHeld() ? 120 : 0;
    // (A step from outside the client with no button down is not taken: see possible.)
    const auto nearX = inRange(m.pointerX - 2, m.pointerX + 3);
    const auto nearY = inRange(m.pointerY - 2, m.pointerY + 3);
    const auto anyX = rc::gen::weightedOneOf<int>(
        {{3, inRange(-reach, m.width + reach)},
         {1, rc::gen::element(0, m.width - 1, -reach, m.width + reach - 1)}});
    const auto anyY = rc::gen::weightedOneOf<int>(
        {{3, inRange(-reach, m.height + reach)},
         {1, rc::gen::element(0, m.height - 1, -reach, m.height + reach - 1)}});
    const int maximumX = m.horizontalMaximum(), maximumY = m.verticalMaximum();
    // Qt's test events take (0, 0) for the middle of the window: (1, 0) stands in for it.
    const auto moveTo = [](rc::Gen<int> x, rc::Gen<int> y) {
        return rc::gen::map(rc::gen::pair(std::move(x), std::move(y)), [](std::pair<int, int> at) {
            return Step{Do::Move, at.first == 0 && at.second == 0 ? 1 : at.first, at.second};
        });
    };
    // With a button down, a drag through the cell corner nearest the pointer (between the last
    // pixel of a cell and the first of the next, on both axes), or past it by a pixel or two: the
    // path cuts the cell beside the corner by a sliver, which it paints only if its points are at
    // most a pixel apart. From within a pixel of the corner, this is the one-pixel diagonal step
    // across it, whose middle falls in the third cell there; it is made likelier there.
    const auto corner = [](int at, int scroll) {
        return (at + scroll + kTile / 2) / kTile * kTile - scroll;
    };
    const int cornerX = corner(m.pointerX, m.scrollX), cornerY = corner(m.pointerY, m.scrollY);
    const auto through = [](int at, int cornerAt) {
        return rc::gen::map(rc::gen::element(0, 0, 0, -1, 1, -2, 2),
                            [at, cornerAt](int off) { return 2 * cornerAt - 1 - at + off; });
    };
    const bool atCorner =
        std::abs(m.pointerX - cornerX + 0.5) < 1 && std::abs(m.pointerY - cornerY + 0.5) < 1;
    const std::size_t throughWeight = m.anyHeld() ? (atCorner ? 40 : 6) : 0;
    return rc::gen::weightedOneOf<Step>({
        {12, moveTo(nearX, nearY)},
        {throughWeight, moveTo(through(m.pointerX, cornerX), through(m.pointerY, cornerY))},
        // To a pixel beside that corner, from where the step above crosses it.
        {4, moveTo(inRange(cornerX - 1, cornerX + 1), inRange(cornerY - 1, cornerY + 1))},
        {8, moveTo(anyX, anyY)},
        // To a corner of where the pointer can go: with a button down, a jump across the whole
        // client, which paints a diagonal of cells in one move.
        {3, moveTo(rc::gen::element(-reach, m.width + reach - 1),
                   rc::gen::element(-reach, m.height + reach - 1))},
        {5, step(Do::Press, inRange(0, 3), none)},
        {5, step(Do::Release, inRange(0, 3), none)},
        {3, step(Do::Click, inRange(0, model::kTiles), none)},
        {kHoverWeight, step(Do::Hover, inRange(0, model::kTiles), none)},
        {4, step(Do::Key, inRange(0, 9), none)},
        {1, step(Do::ActivatePalette, none, none)},
        {1, step(Do::ActivateMap, none, none)},
        {1, step(Do::ClosePalette, none, none)},
        {3, step(Do::Resize, genSize(), genSize())},
        {kArrowWeight, step(Do::Arrow, inRange(0, 2), inRange(0, 2))},
        {2, step(Do::Page, inRange(0, 2), inRange(0, 2))},
        {2, rc::gen::map(rc::gen::pair(inRange(0, 2), rc::gen::element(0, 1, 2)),
                         [maximumX, maximumY](std::pair<int, int> which) {
                             const int maximum = which.first ? maximumX : maximumY;
                             const int to = which.second == 0   ? 0
                                            : which.second == 1 ? maximum
                                                                : maximum / 2;
                             return Step{Do::Thumb, which.first, to};
                         })},
        {2, step(Do::Wheel, inRange(0, 3), rc::gen::element(-3, -1, 1, 2))},
    });
}

} // namespace model
