// SPDX-License-Identifier: MIT
#pragma once

#include "winlayer/event.h"

#include <cstdint>
#include <memory>

namespace winlayer {
class Form;
}

// The form helper: gives the form it sits on standard scroll bars along the bottom and right edges,
// outside the client area, and reports scrolling. It shows nothing else.
//
// Choices:
// - An axis gets its bar when one of its settings is first written; until then it has none.
// - A bar with nothing to scroll (maximum at or below minimum) stays in place, greyed.
// - A step is one arrow click; a page (a click in the trough) is the client area's visible size.
// - The mouse wheel over the form scrolls vertically, by three steps a notch; with Shift held, or
//   from a sideways wheel, horizontally.
// - When a new range leaves the position outside it, the position is clamped and reported through
//   the scroll event, after the handler that changed the range has finished, unless the position
//   has changed again by then (that newer position is reported instead, in its own event).
// - Scroll event values: the action (a ScrollAction), the new position, the previous position.
// - zorder 0 (the default) leaves stacking to the window system; 2 makes the form a tool window
//   owned by the program's main window, which the window system keeps above that window and
//   minimises and restores with it (message boxes still come in front); other values are kept
//   and act like 0.
class Sorvane {
public:
    // Numeric settings, addressed by DISPID; values are signed 32-bit.
    static constexpr int32_t kVerticalMinimum = 0x68030004;
    static constexpr int32_t kVerticalMaximum = 0x68030005;
    static constexpr int32_t kHorizontalMinimum = 0x68030006;
    static constexpr int32_t kHorizontalMaximum = 0x68030007;
    static constexpr int32_t kVerticalStep = 0x68030008;
    static constexpr int32_t kHorizontalStep = 0x68030009;

    // zorder values: stacking left to the window system (the default), and a tool window kept
    // above the program's main window.
    static constexpr int32_t kZOrderWindowSystem = 0;
    static constexpr int32_t kZOrderAboveMainWindow = 2;

    enum ScrollAction : int32_t {
        LineBack = 0,
        LineForward = 1,
        PageBack = 2,
        PageForward = 3,
        Track = 5,
        ToStart = 6,
        ToEnd = 7,
        Wheel = 9,
        RangeChanged = 10,
    };

    explicit Sorvane(winlayer::Form& form);
    ~Sorvane();
    Sorvane(const Sorvane&) = delete;
    Sorvane& operator=(const Sorvane&) = delete;

    // Throws std::invalid_argument for a DISPID that is none of the above.
    void setSetting(int32_t dispid, int32_t value);
    int32_t setting(int32_t dispid) const;

    void setZOrder(int32_t zorder);
    int32_t zorder() const;

    // Raised with (action, new position, previous position) whenever the position changes.
    winlayer::Event<int32_t, int32_t, int32_t> horizontalScroll;
    winlayer::Event<int32_t, int32_t, int32_t> verticalScroll;

    // The backend's bars, behind the interface of sorvane/axis_p.h.
    class Native;
    Native& native() const { return *mNative; }
    // An axis as every backend keeps it (sorvane/axis_p.h); each backend's bar derives from it.
    class Axis;

private:
    enum class Direction { Horizontal, Vertical };

    // axisWithBar gives the axis its bar if it has none yet.
    const Axis& axis(Direction direction) const;
    Axis& axisWithBar(Direction direction);

    winlayer::Form& mForm;
    int32_t mZOrder = kZOrderWindowSystem;
    std::unique_ptr<Native> mNative;
};
