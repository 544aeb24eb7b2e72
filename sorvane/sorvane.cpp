// SPDX-License-Identifier: MIT
// What the scroll-bar helper is on every backend: its settings by DISPID and its zorder.
#include "sorvane/sorvane.h"

#include "winlayer/form.h"

#include <sstream>
#include <stdexcept>
#include <utility>

namespace {

[[noreturn]] void unknownSetting(int32_t dispid) {
    std::ostringstream text;
    text << "the scroll-bar helper has no setting with DISPID 0x" << std::hex << dispid;
    throw std::invalid_argument(text.str());
}

} // namespace

void Sorvane::setSetting(int32_t dispid, int32_t value) {
    switch (dispid) {
    case kHorizontalMinimum:
        return setAxisSetting(Direction::Horizontal, Quantity::Minimum, value);
    case kHorizontalMaximum:
        return setAxisSetting(Direction::Horizontal, Quantity::Maximum, value);
    case kHorizontalStep:
        return setAxisSetting(Direction::Horizontal, Quantity::Step, value);
    case kVerticalMinimum:
        return setAxisSetting(Direction::Vertical, Quantity::Minimum, value);
    case kVerticalMaximum:
        return setAxisSetting(Direction::Vertical, Quantity::Maximum, value);
    case kVerticalStep:
        return setAxisSetting(Direction::Vertical, Quantity::Step, value);
    default:
        unknownSetting(dispid);
    }
}

int32_t Sorvane::setting(int32_t dispid) const {
    switch (dispid) {
    case kHorizontalMinimum:
        return axisSetting(Direction::Horizontal, Quantity::Minimum);
    case kHorizontalMaximum:
        return axisSetting(Direction::Horizontal, Quantity::Maximum);
    case kHorizontalStep:
        return axisSetting(Direction::Horizontal, Quantity::Step);
    case kVerticalMinimum:
        return axisSetting(Direction::Vertical, Quantity::Minimum);
    case kVerticalMaximum:
        return axisSetting(Direction::Vertical, Quantity::Maximum);
    case kVerticalStep:
        return axisSetting(Direction::Vertical, Quantity::Step);
    default:
        unknownSetting(dispid);
    }
}

void Sorvane::setZOrder(int32_t zorder) {
    mZOrder = zorder;
    mForm.setStacking(zorder == kZOrderAboveMainWindow ? winlayer::Stacking::AboveMainWindow
                                                       : winlayer::Stacking::Free);
}

int32_t Sorvane::zorder() const {
    return mZOrder;
}
