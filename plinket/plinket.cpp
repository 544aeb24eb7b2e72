// SPDX-License-Identifier: MIT
// What the tile button is on every backend: its settings by DISPID and its look.
#include "plinket/plinket.h"

#include "plinket/look_p.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Checks and stores the button's settings and asks the backend to show them. Border styles go
// through setBorderStyles, which each backend defines; the other values are written straight into
// the shared look, followed by a repaint request.
[[noreturn]] void unknownSetting(int32_t dispid) {
    std::ostringstream text;
    text << "the tile button has no setting with DISPID 0x" << std::hex << dispid;
    throw std::invalid_argument(text.str());
}

} // namespace

void Plinket::setSetting(int32_t dispid, int32_t value) {
    if (dispid != kBorderStyle && dispid != kHotBorderStyle)
        unknownSetting(dispid);
    // Both checks come before any change, so a rejected call leaves the button as it was.
    if (value < Flat || value > Selected)
        throw std::invalid_argument("a tile button's border style runs from 0 to 3, not " +
                                    std::to_string(value));
    // The backend takes both styles together, so the one not being set is passed back unchanged.
    // From the defaults, setting kBorderStyle to 3 passes 3 and 2.
    if (dispid == kBorderStyle)
        setBorderStyles(value, look().mHotBorder);
    else
        setBorderStyles(look().mBorder, value);
}

int32_t Plinket::setting(int32_t dispid) const {
    if (dispid == kBorderStyle)
        return look().mBorder;
    if (dispid == kHotBorderStyle)
        return look().mHotBorder;
    // Does not return, so no value is needed after it.
    unknownSetting(dispid);
}

void Plinket::setPicture(winlayer::Picture picture) {
    look().mPicture = std::move(picture);
    repaint();
}

void Plinket::setDisabledPicture(winlayer::Picture picture) {
    look().mDisabledPicture = std::move(picture);
    repaint();
}

void Plinket::setPictureAlignment(int32_t alignment) {
    look().mAlignment = alignment;
    repaint();
}

void Plinket::setForeColor(uint32_t rgb) {
    look().mForeColor = rgb;
    repaint();
}

void Plinket::setHotForeColor(uint32_t rgb) {
    look().mHotForeColor = rgb;
    repaint();
}

void Plinket::setFocusRect(bool shown) {
    look().mFocusRect = shown;
    repaint();
}
