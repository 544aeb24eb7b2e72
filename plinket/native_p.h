// SPDX-License-Identifier: MIT
// The tile button's native half: all that the shared Plinket (plinket/plinket.cpp) asks of a
// backend. Each backend derives a button from Native and defines the one `driver` that makes it.
// Left out, a function of Native fails the build at make_unique ("abstract type"), an entry of
// Driver at the driver's definition ("uninitialized reference"), each naming what is missing.
#pragma once

#include "plinket/look_p.h"
#include "plinket/plinket.h"
#include "winlayer/label.h"

#include <cstdint>
#include <memory>
#include <string>

class Plinket::Native {
public:
    virtual ~Native() = default;

    // What the button shows, kept by the backend's button, which draws it.
    virtual Look& look() = 0;
    // Asks for the button to be drawn again.
    virtual void repaint() = 0;
    // Tells assistive technology that the checked state (Look::selected) has changed.
    virtual void announceChecked() = 0;
    // The caption's font: family, size in points at the program's scale, weight.
    virtual void setFont(const std::string& family, double points, Weight weight) = 0;
    // The caption, drawn centred and wrapped at words within the margin.
    virtual void setCaption(const std::string& caption) = 0;
    // What assistive technology reads out for the button.
    virtual void setAccessibleName(const std::string& name) = 0;
    // The tip shown under the pointer, as plain text.
    virtual void setToolTip(const std::string& text) = 0;
    // A disabled button takes no input and shows its disabled picture.
    virtual void setEnabled(bool enabled) = 0;
    // Whether the pointer is over the button while it is enabled.
    virtual bool isHot() const = 0;
};

namespace plinket::detail {

// What a backend defines: references, so that an entry left out is a compile error.
struct Driver {
    // A focusable button at bounds (the form's logical pixels) on the form's client area, raising
    // owner.activated with index on a left click and on Space; the arrow keys move the focus as
    // Tab and Shift+Tab do.
    std::unique_ptr<Plinket::Native> (&makeNative)(Plinket& owner, winlayer::Form& form,
                                                   int16_t index, winlayer::Bounds bounds);
};

// The backend's (plinket/qt/plinket.cpp, plinket/win32/plinket.cpp).
extern const Driver driver;

} // namespace plinket::detail
