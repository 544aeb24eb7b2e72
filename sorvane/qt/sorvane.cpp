// SPDX-License-Identifier: MIT
#include "sorvane/sorvane.h"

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

class Axis : public QObject {
public:
    Axis(Qt::Orientation orientation, const winlayer::Event<int32_t, int32_t, int32_t>& event)
        : mOrientation(orientation)
        , mEvent(event) {}

    QScrollBar* bar() const { return mBar; }

    QScrollBar* ensureBar(winlayer::Form& form) {
        if (mBar)
            return mBar;
        mBar = new QScrollBar(mOrientation, winlayer::qt::window(form));
        mBar->setRange(mMinimum, mMaximum);
        mBar->setSingleStep(mStep);
        mBar->setEnabled(mMaximum > mMinimum);
        mBar->setFocusPolicy(Qt::NoFocus);
        mReported = mBar->value();
        connect(mBar, &QAbstractSlider::actionTriggered, this,
                [this](int action) { mAction = action; });
        connect(mBar, &QAbstractSlider::valueChanged, this,
                [this](int value) { positionChanged(value); });
        return mBar;
    }

    void setMinimum(int32_t value) { setRange(value, mMaximum); }
    void setMaximum(int32_t value) { setRange(mMinimum, value); }
    void setStep(int32_t value) {
        mStep = value;
        if (mBar)
            mBar->setSingleStep(value);
    }
    void setPage(int value) {
        if (mBar)
            mBar->setPageStep(std::max(1, value));
    }

    int32_t minimum() const { return mMinimum; }
    int32_t maximum() const { return mMaximum; }
    int32_t step() const { return mStep; }

    void scrollByWheel(double notches) {
        if (!mBar || !mBar->isEnabled())
            return;
        mWheelRemainder += notches * QApplication::wheelScrollLines() * mStep;
        const double whole = std::trunc(mWheelRemainder);
        mWheelRemainder -= whole;
        if (whole == 0)
            return;
        mAction = kWheelAction;
        mBar->setValue(mBar->value() - static_cast<int>(whole));
    }

private:
    static constexpr int kWheelAction = -1;
    static constexpr int kRangeAction = -2;

    void setRange(int32_t minimum, int32_t maximum) {
        mMinimum = minimum;
        mMaximum = maximum;
        if (!mBar)
            return;
        mAction = kRangeAction;
        mBar->setRange(minimum, maximum);
        mBar->setEnabled(maximum > minimum);
        mAction = QAbstractSlider::SliderNoAction;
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
        mReported = value;
        const unsigned change = ++mChanges;
        const int32_t action = scrollAction(mAction);
        mAction = QAbstractSlider::SliderNoAction;
        if (action == Sorvane::RangeChanged) {
            // The handler that changed the range finishes first; the clamp is reported after it.
            // A newer position (a wheel turn in the same batch of events, say) has been or will
            // be reported itself, so a superseded clamp is dropped rather than undo it. (A queued
            // call is dropped too if the axis is gone by then.)
            QMetaObject::invokeMethod(
                this,
                [this, change, value, previous] {
                    if (change == mChanges)
                        mEvent.raise(Sorvane::RangeChanged, value, previous);
                },
                Qt::QueuedConnection);
            return;
        }
        mEvent.raise(action, value, previous);
    }

    Qt::Orientation mOrientation;
    const winlayer::Event<int32_t, int32_t, int32_t>& mEvent;
    QPointer<QScrollBar> mBar;
    int32_t mMinimum = 0;
    int32_t mMaximum = 0;
    int32_t mStep = 1;
    int mAction = QAbstractSlider::SliderNoAction;
    int mReported = 0;
    unsigned mChanges = 0; // position changes so far, to tell a superseded clamp report
    double mWheelRemainder = 0;
};

} // namespace

class Sorvane::Native : public QObject {
public:
    Native(Sorvane& helper, winlayer::Form& form)
        : mForm(form)
        , mHorizontal(Qt::Horizontal, helper.horizontalScroll)
        , mVertical(Qt::Vertical, helper.verticalScroll) {
        winlayer::qt::clientArea(form)->installEventFilter(this);
    }

    Axis& axisOf(bool horizontal) { return horizontal ? mHorizontal : mVertical; }

    void attach(Axis& axis) {
        if (axis.bar())
            return;
        axis.ensureBar(mForm);
        mForm.native().attachScrollBars(mHorizontal.bar(), mVertical.bar());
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
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

    void wheel(QWheelEvent* event) {
        const QPoint delta = event->angleDelta();
        const bool sideways = std::abs(delta.x()) > std::abs(delta.y());
        if (sideways)
            mHorizontal.scrollByWheel(delta.x() / 120.0);
        else if (event->modifiers() & Qt::ShiftModifier)
            mHorizontal.scrollByWheel(delta.y() / 120.0);
        else
            mVertical.scrollByWheel(delta.y() / 120.0);
    }

    winlayer::Form& mForm;
    Axis mHorizontal;
    Axis mVertical;
};

Sorvane::Sorvane(winlayer::Form& form)
    : mForm(form)
    , mNative(std::make_unique<Native>(*this, form)) {}

Sorvane::~Sorvane() = default;

void Sorvane::setAxisSetting(Direction direction, Quantity quantity, int32_t value) {
    Axis& axis = mNative->axisOf(direction == Direction::Horizontal);
    mNative->attach(axis);
    switch (quantity) {
    case Quantity::Minimum:
        return axis.setMinimum(value);
    case Quantity::Maximum:
        return axis.setMaximum(value);
    case Quantity::Step:
        return axis.setStep(value);
    }
}

int32_t Sorvane::axisSetting(Direction direction, Quantity quantity) const {
    const Axis& axis = mNative->axisOf(direction == Direction::Horizontal);
    switch (quantity) {
    case Quantity::Minimum:
        return axis.minimum();
    case Quantity::Maximum:
        return axis.maximum();
    case Quantity::Step:
        break;
    }
    return axis.step();
}

QScrollBar* horizontalBar(const Sorvane& helper) {
    return helper.native().mHorizontal.bar();
}

QScrollBar* verticalBar(const Sorvane& helper) {
    return helper.native().mVertical.bar();
}
