// SPDX-License-Identifier: MIT
// One axis of the scroll-bar helper as every backend keeps it: its settings, the wheel's carried
// fraction and the count of position changes that tells a superseded clamp report. A backend's
// bar derives from it and follows the range and the step.
#pragma once

#include "sorvane/sorvane.h"

#include <cmath>
#include <cstdint>
#include <memory>

// What assistive technology calls the bars.
constexpr char kHorizontalBarName[] = "Horizontal scroll bar";
constexpr char kVerticalBarName[] = "Vertical scroll bar";

class Sorvane::Axis {
public:
    using ScrollEvent = winlayer::Event<int32_t, int32_t, int32_t>;

    explicit Axis(const ScrollEvent& event)
        : mEvent(event) {}
    Axis(const Axis&) = delete;
    Axis& operator=(const Axis&) = delete;

    int32_t minimum() const { return mMinimum; }
    int32_t maximum() const { return mMaximum; }
    int32_t step() const { return mStep; }

    void setMinimum(int32_t value) {
        mMinimum = value;
        rangeChanged();
    }
    void setMaximum(int32_t value) {
        mMaximum = value;
        rangeChanged();
    }
    void setStep(int32_t value) {
        mStep = value;
        stepChanged();
    }

protected:
    ~Axis() = default;

    virtual void rangeChanged() = 0;
    virtual void stepChanged() {}

    // The whole positions a wheel turn of notches moves, at lines steps a notch; the fraction left
    // over is carried to the next turn.
    double wheelDistance(double notches, double lines) {
        mWheelRemainder += notches * lines * mStep;
        const double whole = std::trunc(mWheelRemainder);
        mWheelRemainder -= whole;
        return whole;
    }

    // Counts a change of the position; returns its number, for raiseClampIfLatest.
    unsigned countChange() { return ++mChanges; }

    void raise(int32_t action, int32_t position, int32_t previous) const {
        mEvent.raise(action, position, previous);
    }

    // The clamp of change, reported once the handler that changed the range is done; dropped if
    // the position has changed again since, as that newer position is reported itself.
    void raiseClampIfLatest(unsigned change, int32_t position, int32_t previous) const {
        if (change == mChanges)
            mEvent.raise(RangeChanged, position, previous);
    }

private:
    const ScrollEvent& mEvent;
    int32_t mMinimum = 0;
    int32_t mMaximum = 0;
    int32_t mStep = 1;
    unsigned mChanges = 0;
    double mWheelRemainder = 0;
};

// The backend's half of the helper, all the shared one (sorvane/sorvane.cpp) asks of it: its two
// axes, each a bar of the backend's that derives from Axis. Each backend defines the one `driver`
// that makes it. Left out, a function of Native fails the build at make_unique ("abstract type"),
// an entry of Driver at the driver's definition ("uninitialized reference"), each naming it.
class Sorvane::Native {
public:
    virtual ~Native() = default;
    // The horizontal or the vertical axis, whether it has its bar yet or not.
    virtual Axis& axisOf(bool horizontal) = 0;
    // Gives the axis its bar if it has none yet: along the bottom or right edge, outside the
    // client area, following the axis and raising the scroll events through Axis::raise.
    virtual void attach(bool horizontal) = 0;
};

namespace sorvane::detail {

// What a backend defines: references, so that an entry left out is a compile error.
struct Driver {
    // The helper's axes on the form, each raising the helper's scroll event of its direction;
    // no bar yet.
    std::unique_ptr<Sorvane::Native> (&makeNative)(Sorvane& helper, winlayer::Form& form);
};

// The backend's (sorvane/qt/sorvane.cpp, sorvane/win32/sorvane.cpp).
extern const Driver driver;

} // namespace sorvane::detail
