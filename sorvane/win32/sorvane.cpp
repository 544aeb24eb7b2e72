// SPDX-License-Identifier: MIT
// The form helper on the form window's own standard scroll bars.
#include "sorvane/sorvane.h"

#include "winlayer/win32/native_p.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Posted to the form window: a clamp to report once the handler that changed the range is done.
constexpr UINT kReportClamp = WM_APP + 2;

class Axis {
public:
    Axis(HWND window, int bar, const winlayer::Event<int32_t, int32_t, int32_t>& event)
        : mWindow(window)
        , mBar(bar)
        , mEvent(event) {}

    bool shown() const { return mShown; }
    int32_t minimum() const { return mMinimum; }
    int32_t maximum() const { return mMaximum; }
    int32_t step() const { return mStep; }

    // The bar appears when one of its settings is first written, outside the client area.
    void show() {
        if (mShown)
            return;
        mShown = true;
        ::ShowScrollBar(mWindow, mBar, TRUE);
        update();
    }

    void setMinimum(int32_t value) { setRange(value, mMaximum); }
    void setMaximum(int32_t value) { setRange(mMinimum, value); }
    void setStep(int32_t value) { mStep = value; }
    void setPage(int value) {
        mPage = std::max(1, value);
        update();
    }

    // A scroll-bar message; for the thumb, its 32-bit position (not the message's 16 bits).
    void scrolled(WORD request) {
        int64_t target = mPosition;
        int32_t action = Sorvane::Track;
        switch (request) {
        case SB_LINEUP:
            target -= mStep;
            action = Sorvane::LineBack;
            break;
        case SB_LINEDOWN:
            target += mStep;
            action = Sorvane::LineForward;
            break;
        case SB_PAGEUP:
            target -= mPage;
            action = Sorvane::PageBack;
            break;
        case SB_PAGEDOWN:
            target += mPage;
            action = Sorvane::PageForward;
            break;
        case SB_TOP:
            target = mMinimum;
            action = Sorvane::ToStart;
            break;
        case SB_BOTTOM:
            target = mMaximum;
            action = Sorvane::ToEnd;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO info{sizeof(info), SIF_TRACKPOS, 0, 0, 0, 0, 0};
            ::GetScrollInfo(mWindow, mBar, &info);
            target = info.nTrackPos;
            break;
        }
        default:
            return;
        }
        moveTo(target, action);
    }

    void scrollByWheel(double notches) {
        if (!mShown || mMaximum <= mMinimum)
            return;
        UINT lines = 3;
        ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        mWheelRemainder += notches * lines * mStep;
        const double whole = std::trunc(mWheelRemainder);
        mWheelRemainder -= whole;
        if (whole != 0)
            moveTo(int64_t{mPosition} - static_cast<int64_t>(whole), Sorvane::Wheel);
    }

    // The clamp posted when the range changed, unless the position has changed since.
    void reportClamp(unsigned change, int32_t previous) {
        if (change == mChanges)
            mEvent.raise(Sorvane::RangeChanged, mPosition, previous);
    }

private:
    void setRange(int32_t minimum, int32_t maximum) {
        mMinimum = minimum;
        mMaximum = maximum;
        const int32_t previous = mPosition;
        const int32_t clamped = std::clamp(mPosition, minimum, std::max(minimum, maximum));
        if (clamped != mPosition) {
            mPosition = clamped;
            ++mChanges;
            ::PostMessageW(
                mWindow, kReportClamp, static_cast<WPARAM>(mBar),
                static_cast<LPARAM>(uint64_t{mChanges} << 32 | static_cast<uint32_t>(previous)));
        }
        update();
    }

    void moveTo(int64_t target, int32_t action) {
        if (mMaximum <= mMinimum)
            return;
        const auto position = static_cast<int32_t>(std::clamp<int64_t>(target, mMinimum, mMaximum));
        if (position == mPosition)
            return;
        const int32_t previous = mPosition;
        mPosition = position;
        ++mChanges;
        update();
        mEvent.raise(action, position, previous);
    }

    // The system's bar: positions run from nMin to nMax - nPage + 1, so the page is added to the
    // maximum; a bar with nothing to scroll stays in place, greyed.
    void update() {
        if (!mShown)
            return;
        SCROLLINFO info{sizeof(info), SIF_ALL | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
        if (mMaximum > mMinimum) {
            const int64_t top = int64_t{mMaximum} + mPage - 1;
            info.nMin = mMinimum;
            info.nMax = static_cast<int>(std::min<int64_t>(top, INT32_MAX));
            info.nPage = static_cast<UINT>(mPage);
            info.nPos = mPosition;
        }
        ::SetScrollInfo(mWindow, mBar, &info, TRUE);
        ::EnableScrollBar(mWindow, static_cast<UINT>(mBar),
                          mMaximum > mMinimum ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
    }

    HWND mWindow;
    int mBar;
    const winlayer::Event<int32_t, int32_t, int32_t>& mEvent;
    bool mShown = false;
    int32_t mMinimum = 0;
    int32_t mMaximum = 0;
    int32_t mStep = 1;
    int mPage = 1;
    int32_t mPosition = 0;
    unsigned mChanges = 0; // position changes so far, to tell a superseded clamp report
    double mWheelRemainder = 0;
};

} // namespace

class Sorvane::Native {
public:
    Native(Sorvane& helper, winlayer::Form& form)
        : mForm(form)
        , mHorizontal(winlayer::win32::window(form), SB_HORZ, helper.horizontalScroll)
        , mVertical(winlayer::win32::window(form), SB_VERT, helper.verticalScroll) {
        mHook = form.native().addMessageHook(
            [this](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
                return handle(message, wParam, lParam);
            });
    }
    ~Native() { mForm.native().removeMessageHook(mHook); }
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    Axis& axisOf(bool horizontal) { return horizontal ? mHorizontal : mVertical; }

    void attach(Axis& axis) {
        if (axis.shown())
            return;
        axis.show();
        updatePages();
    }

    void updatePages() {
        RECT client{};
        ::GetClientRect(winlayer::win32::window(mForm), &client);
        mHorizontal.setPage(client.right);
        mVertical.setPage(client.bottom);
    }

    // Messages of the form's window; the page follows the client size before the form's Resize.
    std::optional<LRESULT> handle(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_SIZE:
            updatePages();
            return std::nullopt;
        case WM_HSCROLL:
            mHorizontal.scrolled(LOWORD(wParam));
            return 0;
        case WM_VSCROLL:
            mVertical.scrolled(LOWORD(wParam));
            return 0;
        case WM_MOUSEWHEEL: {
            const double notches = GET_WHEEL_DELTA_WPARAM(wParam) / double(WHEEL_DELTA);
            if (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT)
                mHorizontal.scrollByWheel(notches);
            else
                mVertical.scrollByWheel(notches);
            return 0;
        }
        case WM_MOUSEHWHEEL:
            // Tilted right is positive here, and scrolls forward.
            mHorizontal.scrollByWheel(-GET_WHEEL_DELTA_WPARAM(wParam) / double(WHEEL_DELTA));
            return 0;
        case kReportClamp:
            (wParam == SB_HORZ ? mHorizontal : mVertical)
                .reportClamp(static_cast<unsigned>(static_cast<uint64_t>(lParam) >> 32),
                             static_cast<int32_t>(static_cast<uint32_t>(lParam)));
            return 0;
        default:
            return std::nullopt;
        }
    }

    winlayer::Form& mForm;
    Axis mHorizontal;
    Axis mVertical;
    int mHook = 0;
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
