// SPDX-License-Identifier: MIT
#pragma once

#include "winlayer/event.h"
#include "winlayer/label.h"
#include "winlayer/picture.h"

#include <cstdint>
#include <memory>
#include <string>

namespace winlayer {
class Form;
}

// A flat picture button with a normal look and a hot look (while the pointer is over it).
//
// Choices:
// - DISPID 0x68030011 is `borderstyle` (the normal look), 0x68030010 is `hotborderstyle`.
// - Border style 0 (Flat): no border; 1 (Line): a thin dark line; 2 (Raised): a light and dark
//   bevel; 3 (Selected): sunken bevel around a margin in the highlight colour. Other values are
//   errors.
// - Defaults: `borderstyle` Flat and `hotborderstyle` Raised, so an idle button is flat and rises
//   under the pointer, and never looks selected.
// - `picturealignment` 0 (TopLeft) puts the picture at the top-left, 1 (Centred) centres it,
//   2 (BottomRight) puts it at the bottom-right; pictures are drawn at their natural size, never
//   scaled. Default Centred.
// - The activation event is raised by a click with the left button, and by the space key while the
//   button has focus; it carries the button's index.
// - The arrow keys move the focus as Tab and Shift+Tab do, on both backends: Right and Down to the
//   next control in the tab order, Left and Up to the one before, round at the ends.
// - `focusrect` True draws a dotted focus rectangle while the button has focus. Default True.
//   Without it the focus is not drawn, but assistive technology still hears where it is.
// - To assistive technology a button is checked while both its border styles are Selected. On
//   Linux it is a radio button (one of a set is chosen) whose press action activates it as a
//   click does; on Windows a push button, as the system's own buttons are announced there.
class Plinket {
public:
    // Settings addressed by DISPID; values are signed 32-bit, a Border.
    static constexpr int32_t kHotBorderStyle = 0x68030010;
    static constexpr int32_t kBorderStyle = 0x68030011;

    enum Border : int32_t { Flat = 0, Line = 1, Raised = 2, Selected = 3 };
    enum Alignment : int32_t { TopLeft = 0, Centred = 1, BottomRight = 2 };
    enum class Weight { Normal, Bold };

    Plinket(winlayer::Form& form, int16_t index, winlayer::Bounds bounds);
    ~Plinket();
    Plinket(const Plinket&) = delete;
    Plinket& operator=(const Plinket&) = delete;

    // Throws std::invalid_argument for an unknown DISPID or a border style that is not 0 to 3.
    void setSetting(int32_t dispid, int32_t value);
    int32_t setting(int32_t dispid) const;

    void setPicture(winlayer::Picture picture);
    void setDisabledPicture(winlayer::Picture picture);
    void setPictureAlignment(int32_t alignment);
    void setFont(const std::string& family, double points, Weight weight);
    void setCaption(const std::string& caption);
    void setForeColor(uint32_t rgb);    // 0xRRGGBB
    void setHotForeColor(uint32_t rgb); // 0xRRGGBB
    void setFocusRect(bool shown);
    // What assistive technology reads out for the button, and the tip shown under the pointer.
    void setAccessibleName(const std::string& name);
    void setToolTip(const std::string& text);
    void setEnabled(bool enabled);

    bool isHot() const;

    // Raised with the button's index.
    winlayer::Event<int16_t> activated;

    // The backend's button, behind the interface of plinket/native_p.h.
    class Native;
    Native& native() const { return *mNative; }
    // What the button shows, as every backend keeps it (plinket/look_p.h); the backend's button
    // derives from it.
    class Look;

private:
    // Both at once, announcing a change of the checked state.
    void setBorderStyles(int32_t normal, int32_t hot);

    std::unique_ptr<Native> mNative;
};
