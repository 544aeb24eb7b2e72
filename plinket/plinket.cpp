// SPDX-License-Identifier: MIT
// What the tile button is on every backend: its settings by DISPID and its look, over the
// backend's button (Plinket::Native, plinket/native_p.h).
#include "plinket/plinket.h"

#include "plinket/look_p.h"
#include "plinket/native_p.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Puts the button's settings over whichever backend supplies the driver. Look setters write into
// the Look kept by the native button and ask for a repaint, while font, caption, name, tip and
// enabled state are handed straight on. Border styles go through setSetting, which validates them,
// to setBorderStyles, which also reports a change of the checked state.
[[noreturn]] void unknownSetting(int32_t dispid) {
    std::ostringstream text;
    text << "the tile button has no setting with DISPID 0x" << std::hex << dispid;
    throw std::invalid_argument(text.str());
}

} // namespace

// The event activated is declared before mNative, so it exists before the native button that
// raises it and is destroyed after it.
Plinket::Plinket(winlayer::Form& form, int16_t index, winlayer::Bounds bounds)
    : mNative(plinket::detail::driver.makeNative(*this, form, index, bounds)) {}

// Defined here because unique_ptr needs the complete Native type to delete it, and the public
// header only declares that type.
Plinket::~Plinket() = default;

void Plinket::setBorderStyles(int32_t normal, int32_t hot) {
    Look& look = mNative->look();
    // Taken before the writes, since look refers to the live object. From Flat and Raised, setting
    // the normal style to 3 announces nothing; then setting the hot style to 3 announces once.
    const bool wasSelected = look.selected();
    look.mBorder = normal;
    look.mHotBorder = hot;
    mNative->repaint();
    if (look.selected() != wasSelected)
        mNative->announceChecked();
}

void Plinket::setSetting(int32_t dispid, int32_t value) {
    if (dispid != kBorderStyle && dispid != kHotBorderStyle)
        unknownSetting(dispid);
    // Both checks come before any write, so a rejected call leaves the look as it was.
    if (value < Flat || value > Selected)
        throw std::invalid_argument("a tile button's border style runs from 0 to 3, not " +
                                    std::to_string(value));
    if (dispid == kBorderStyle)
        setBorderStyles(value, mNative->look().mHotBorder);
    else
        setBorderStyles(mNative->look().mBorder, value);
}

int32_t Plinket::setting(int32_t dispid) const {
    if (dispid == kBorderStyle)
        return mNative->look().mBorder;
    if (dispid == kHotBorderStyle)
        return mNative->look().mHotBorder;
    unknownSetting(dispid);
}

void Plinket::setPicture(winlayer::Picture picture) {
    mNative->look().mPicture = std::move(picture);
    mNative->repaint();
}

// With a null picture here, a disabled button shows its normal picture.
void Plinket::setDisabledPicture(winlayer::Picture picture) {
    mNative->look().mDisabledPicture = std::move(picture);
    mNative->repaint();
}

void Plinket::setPictureAlignment(int32_t alignment) {
    mNative->look().mAlignment = alignment;
    mNative->repaint();
}

void Plinket::setForeColor(uint32_t rgb) {
    mNative->look().mForeColor = rgb;
    mNative->repaint();
}

void Plinket::setHotForeColor(uint32_t rgb) {
    mNative->look().mHotForeColor = rgb;
    mNative->repaint();
}

void Plinket::setFocusRect(bool shown) {
    mNative->look().mFocusRect = shown;
    mNative->repaint();
}

// No repaint is asked for here; redrawing in the new font is left to the backend.
void Plinket::setFont(const std::string& family, double points, Weight weight) {
    mNative->setFont(family, points, weight);
}

void Plinket::setCaption(const std::string& caption) {
    mNative->setCaption(caption);
}

void Plinket::setAccessibleName(const std::string& name) {
    mNative->setAccessibleName(name);
}

void Plinket::setToolTip(const std::string& text) {
    mNative->setToolTip(text);
}

void Plinket::setEnabled(bool enabled) {
    mNative->setEnabled(enabled);
}

bool Plinket::isHot() const {
    return mNative->isHot();
}
