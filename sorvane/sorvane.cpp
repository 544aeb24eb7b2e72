// SPDX-License-Identifier: MIT
// What the scroll-bar helper is on every backend: its settings by DISPID, its zorder, and its
// axes over the backend's bars (Sorvane::Native, sorvane/axis_p.h).
#include "sorvane/sorvane.h"

#include "sorvane/axis_p.h"

#include "winlayer/form.h"

#include <sstream>
#include <stdexcept>
#include <utility>

namespace {

// Routes each setting, by its DISPID, to the horizontal or vertical axis of the Native that the
// backend's driver makes with the helper. Writes go through axisWithBar, which attaches the bar
// before the setter runs; reads go through axis, which attaches nothing. The zorder bypasses the
// axes and goes to the form.
[[noreturn]] void unknownSetting(int32_t dispid) {
    std::ostringstream text;
    text << "the scroll-bar helper has no setting with DISPID 0x" << std::hex << dispid;
    throw std::invalid_argument(text.str());
}

} // namespace

// makeNative gets the helper half built: the backend's axes bind references to its scroll events,
// so mNative must stay declared after them, which also destroys it first.
Sorvane::Sorvane(winlayer::Form& form)
    : mForm(form)
    , mNative(sorvane::detail::driver.makeNative(*this, form)) {}

// Defaulted here, where Native is a complete type, as unique_ptr needs to delete it.
Sorvane::~Sorvane() = default;

const Sorvane::Axis& Sorvane::axis(Direction direction) const {
    return mNative->axisOf(direction == Direction::Horizontal);
}

// Attaching comes first so that the setter's rangeChanged or stepChanged finds a bar to update.
Sorvane::Axis& Sorvane::axisWithBar(Direction direction) {
    const bool horizontal = direction == Direction::Horizontal;
    mNative->attach(horizontal);
    return mNative->axisOf(horizontal);
}

void Sorvane::setSetting(int32_t dispid, int32_t value) {
    switch (dispid) {
    case kHorizontalMinimum:
        return axisWithBar(Direction::Horizontal).setMinimum(value);
    case kHorizontalMaximum:
        return axisWithBar(Direction::Horizontal).setMaximum(value);
    case kHorizontalStep:
        return axisWithBar(Direction::Horizontal).setStep(value);
    case kVerticalMinimum:
        return axisWithBar(Direction::Vertical).setMinimum(value);
    case kVerticalMaximum:
        return axisWithBar(Direction::Vertical).setMaximum(value);
    case kVerticalStep:
        return axisWithBar(Direction::Vertical).setStep(value);
    default:
        // Throws before an axis is touched, so an unknown DISPID makes no bar appear.
        unknownSetting(dispid);
    }
}

// An axis never written reads as minimum 0, maximum 0 and step 1.
int32_t Sorvane::setting(int32_t dispid) const {
    switch (dispid) {
    case kHorizontalMinimum:
        return axis(Direction::Horizontal).minimum();
    case kHorizontalMaximum:
        return axis(Direction::Horizontal).maximum();
    case kHorizontalStep:
        return axis(Direction::Horizontal).step();
    case kVerticalMinimum:
        return axis(Direction::Vertical).minimum();
    case kVerticalMaximum:
        return axis(Direction::Vertical).maximum();
    case kVerticalStep:
        return axis(Direction::Vertical).step();
    default:
        unknownSetting(dispid);
    }
}

void Sorvane::setZOrder(int32_t zorder) {
    // Kept as given, so 5 reads back as 5 though the form gets Stacking::Free.
    mZOrder = zorder;
    mForm.setStacking(zorder == kZOrderAboveMainWindow ? winlayer::Stacking::AboveMainWindow
                                                       : winlayer::Stacking::Free);
}

int32_t Sorvane::zorder() const {
    return mZOrder;
}
