// SPDX-License-Identifier: MIT
// The scroll-bar helper on Qt: QScrollBars in the form's grid, below and right of the client
// area: the helper's Native (sorvane/axis_p.h). The settings and the axes' arithmetic are shared
// (sorvane/sorvane.cpp, sorvane/axis_p.h).
//
// Implemented (Sorvane::Native, sorvane/axis_p.h):
//  [x] A QScrollBar per axis, made when the axis is first written, greyed with nothing to scroll,
//      its page the client area's size, named for assistive technology.
//  [x] The scroll events with the bar's action; a clamp by a new range reported once the handler
//      is done (a queued call), unless superseded.
//  [x] The wheel over the client area, at the system's lines a notch: sideways from a sideways
//      wheel or with Shift.
// Not implemented:
//  [ ] Keyboard scrolling: the bars take no focus, as the form takes no keys.
#include "sorvane/sorvane.h"

#include "sorvane/axis_p.h"
#include "sorvane/qt/sorvane_p.h"
#include "winlayer/qt/native_p.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>
#include <stdexcept>

namespace {

class BarAxis final : public QObject, public Sorvane::Axis {
public:
    BarAxis(Qt::Orientation orientation, const ScrollEvent& event)
        : Sorvane::Axis(event)
        , mOrientation(orientation) {}

    QScrollBar* bar() const { return mBar; }

    QScrollBar* ensureBar(winlayer::Form& form) {
        if (mBar)
            return mBar;
        mBar = new QScrollBar(mOrientation, winlayer::qt::window(form));
        mBar->setRange(minimum(), maximum());
        mBar->setSingleStep(step());
        mBar->setEnabled(maximum() > minimum());
        mBar->setFocusPolicy(Qt::NoFocus);
        mBar->setAccessibleName(QString::fromLatin1(
            mOrientation == Qt::Horizontal ? kHorizontalBarName : kVerticalBarName));
        mReported = mBar->value();
        connect(mBar, &QAbstractSlider::actionTriggered, this,
                [this](int action) { mAction = action; });
        connect(mBar, &QAbstractSlider::valueChanged, this,
                [this](int value) { positionChanged(value); });
        return mBar;
    }

    void setPage(int value) {
        // A client area of no width or height still gives a page of 1.
        if (mBar)
            mBar->setPageStep(std::max(1, value));
    }

    void scrollByWheel(double notches) {
        if (!mBar || !mBar->isEnabled())
            return;
        // With 3 lines a notch and a step of 1, half a notch gives 1.5: the bar moves 1 and 0.5 is
        // carried over. A positive turn lowers the position.
        const double whole = wheelDistance(notches, QApplication::wheelScrollLines());
        if (whole == 0)
            return;
        // setValue emits no actionTriggered, so the cause is set by hand.
        mAction = kWheelAction;
        mBar->setValue(mBar->value() - static_cast<int>(whole));
    }

private:
    // Negative, to stay clear of Qt's own slider actions, which start at 0.
    static constexpr int kWheelAction = -1;
    static constexpr int kRangeAction = -2;

    void rangeChanged() override {
        if (!mBar)
            return;
        // setRange emits valueChanged before it returns if it has to clamp: at position 80, a new
        // maximum of 50 reaches positionChanged as 50 with this action. If nothing is clamped, the
        // reset below keeps the action from sticking to a later move.
        mAction = kRangeAction;
        mBar->setRange(minimum(), maximum());
        mBar->setEnabled(maximum() > minimum());
        mAction = QAbstractSlider::SliderNoAction;
    }

    void stepChanged() override {
        if (mBar)
            mBar->setSingleStep(step());
    }

    static int32_t scrollAction(int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return Sorvane::LineBack;
        case QAbstractSlider::SliderSingleStepAdd:
            return Sorvane::LineForward;
        case QAbstractSlider::SliderPageStepSub:
            return Sorvane::PageBack;
        case QAbstractSlider::SliderPageStepAdd:
            return Sorvane::PageForward;
        case QAbstractSlider::SliderToMinimum:
            return Sorvane::ToStart;
        case QAbstractSlider::SliderToMaximum:
            return Sorvane::ToEnd;
        case kWheelAction:
            return Sorvane::Wheel;
        case kRangeAction:
            return Sorvane::RangeChanged;
        default:
            return Sorvane::Track;
        }
    }

    void positionChanged(int value) {
        const int previous = mReported;
        // Updated even when the report is queued: after a clamp from 80 to 50, a wheel turn to 47
        // gives 50 as its previous position, and its higher change number drops the waiting clamp.
        mReported = value;
        const unsigned change = countChange();
        const int32_t action = scrollAction(mAction);
        mAction = QAbstractSlider::SliderNoAction;
        if (action == Sorvane::RangeChanged) {
            // The handler that changed the range finishes first; the clamp is reported after it,
            // unless a newer position (a wheel turn in the same batch of events, say) has
            // superseded it. (A queued call is dropped too if the axis is gone by then.)
            QMetaObject::invokeMethod(
                this,
                [this, change, value, previous] { raiseClampIfLatest(change, value, previous); },
                Qt::QueuedConnection);
            return;
        }
        raise(action, value, previous);
    }

    Qt::Orientation mOrientation;
    // The form's window is the bar's parent and may delete it first; the pointer then turns null,
    // which the checks above rely on.
    QPointer<QScrollBar> mBar;
    int mAction = QAbstractSlider::SliderNoAction;
    int mReported = 0;
};

class Bars final : public QObject, public Sorvane::Native {
public:
    Bars(Sorvane& helper, winlayer::Form& form)
        : mForm(form)
        , mHorizontal(Qt::Horizontal, helper.horizontalScroll)
        , mVertical(Qt::Vertical, helper.verticalScroll) {
        winlayer::qt::clientArea(form)->installEventFilter(this);
    }

    BarAxis& axisOf(bool horizontal) override { return horizontal ? mHorizontal : mVertical; }

    void attach(bool horizontal) override {
        BarAxis& axis = axisOf(horizontal);
        if (axis.bar())
            return;
        axis.ensureBar(mForm);
        winlayer::qt::formWindow(mForm).attachScrollBars(mHorizontal.bar(), mVertical.bar());
        updatePages();
    }

    void updatePages() {
        mHorizontal.setPage(winlayer::qt::clientArea(mForm)->width());
        mVertical.setPage(winlayer::qt::clientArea(mForm)->height());
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            updatePages();
        if (event->type() == QEvent::Wheel) {
            wheel(static_cast<QWheelEvent*>(event));
            // The wheel event stops here, even if no bar moved.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

    void wheel(QWheelEvent* event) {
        const QPoint delta = event->angleDelta();
        // Qt counts 120 to a notch, so a delta of 60 is half a notch. Equal deltas count as
        // upright, and Shift sends an upright turn to the horizontal bar.
        const bool sideways = std::abs(delta.x()) > std::abs(delta.y());
        if (sideways)
            mHorizontal.scrollByWheel(delta.x() / 120.0);
        else if (event->modifiers() & Qt::ShiftModifier)
            mHorizontal.scrollByWheel(delta.y() / 120.0);
        else
            mVertical.scrollByWheel(delta.y() / 120.0);
    }

    winlayer::Form& mForm;
    BarAxis mHorizontal;
    BarAxis mVertical;
};

std::unique_ptr<Sorvane::Native> makeBars(Sorvane& helper, winlayer::Form& form) {
    return std::make_unique<Bars>(helper, form);
}

} // namespace

const sorvane::detail::Driver sorvane::detail::driver{.makeNative = makeBars};

QScrollBar* horizontalBar(const Sorvane& helper) {
    return static_cast<Bars&>(helper.native()).mHorizontal.bar();
}

QScrollBar* verticalBar(const Sorvane& helper) {
    return static_cast<Bars&>(helper.native()).mVertical.bar();
}
