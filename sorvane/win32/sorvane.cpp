// SPDX-License-Identifier: MIT
// The scroll-bar helper on the form window's own standard scroll bars: the helper's Native
// (sorvane/axis_p.h). The settings and the axes' arithmetic are shared (sorvane/sorvane.cpp).
//
// Implemented (Sorvane::Native, sorvane/axis_p.h):
//  [x] The window's own bars (WS_HSCROLL, WS_VSCROLL), shown when the axis is first written,
//      greyed with nothing to scroll, its page the client area's size in logical pixels; a
//      32-bit thumb position (SIF_TRACKPOS); the accessible names.
//  [x] The scroll events from WM_HSCROLL and WM_VSCROLL; a clamp by a new range reported once
//      the handler is done (a posted message), unless superseded.
//  [x] WM_MOUSEWHEEL at the system's lines a notch (with Shift, sideways), WM_MOUSEHWHEEL.
// Not implemented:
//  [ ] Keyboard scrolling: the form takes no keys.
#include "sorvane/sorvane.h"

#include "sorvane/axis_p.h"
#include "winlayer/win32/messages_p.h"
#include "winlayer/win32/native_p.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

using winlayer::detail::kReportClamp;

class BarAxis final : public Sorvane::Axis {
public:
    BarAxis(HWND window, int bar, const ScrollEvent& event)
        : Sorvane::Axis(event)
        , mWindow(window)
        , mBar(bar) {}

    bool shown() const { return mShown; }

    // The bar appears when one of its settings is first written, outside the client area. On a
    // window not yet on screen it is only written into the style, and the frame is worked out
    // once as the window is first shown (FormWindow::showWindow), not once for each bar: each
    // costs a frame change and a new framebuffer of the smaller client area.
    void show() {
        if (mShown)
            return;
        mShown = true;
        if (::IsWindowVisible(mWindow)) {
            ::ShowScrollBar(mWindow, mBar, TRUE);
        } else {
            const LONG_PTR style = ::GetWindowLongPtrW(mWindow, GWL_STYLE);
            ::SetWindowLongPtrW(mWindow, GWL_STYLE,
                                style | (mBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL));
        }
        update();
    }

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
            target -= step();
            action = Sorvane::LineBack;
            break;
        case SB_LINEDOWN:
            target += step();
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
            target = minimum();
            action = Sorvane::ToStart;
            break;
        case SB_BOTTOM:
            target = maximum();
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
        if (!mShown || maximum() <= minimum())
            return;
        UINT lines = 3;
        ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        const double whole = wheelDistance(notches, lines);
        if (whole != 0)
            moveTo(int64_t{mPosition} - static_cast<int64_t>(whole), Sorvane::Wheel);
    }

    // The clamp posted when the range changed.
    void reportClamp(unsigned change) const { raiseClampIfLatest(change, mPosition, mClampedFrom); }

private:
    void rangeChanged() override {
        const int32_t previous = mPosition;
        const int32_t clamped = std::clamp(mPosition, minimum(), std::max(minimum(), maximum()));
        if (clamped != mPosition) {
            mPosition = clamped;
            // Kept here, not in the message: LPARAM has only 32 bits on 32-bit Windows.
            mClampedFrom = previous;
            const unsigned change = countChange();
            ::PostMessageW(mWindow, kReportClamp, static_cast<WPARAM>(mBar),
                           static_cast<LPARAM>(change));
        }
        update();
    }

    void moveTo(int64_t target, int32_t action) {
        if (maximum() <= minimum())
            return;
        const auto position =
            static_cast<int32_t>(std::clamp<int64_t>(target, minimum(), maximum()));
        if (position == mPosition)
            return;
        const int32_t previous = mPosition;
        mPosition = position;
        countChange();
        // The view first: its handler draws and shows it at once, while the bar's redraw costs a
        // few milliseconds under Wine's themes and the user watches the view.
        raise(action, position, previous);
        update();
    }

    // The system's bar: positions run from nMin to nMax - nPage + 1, so the page is added to the
    // maximum; a bar with nothing to scroll stays in place, greyed.
    void update() {
        if (!mShown)
            return;
        SCROLLINFO info{sizeof(info), SIF_ALL | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
        if (maximum() > minimum()) {
            const int64_t top = int64_t{maximum()} + mPage - 1;
            info.nMin = minimum();
            info.nMax = static_cast<int>(std::min<int64_t>(top, INT32_MAX));
            info.nPage = static_cast<UINT>(mPage);
            info.nPos = mPosition;
        }
        // Each call redraws the bar, a few milliseconds under Wine's themes: the same settings
        // again (the form's Resize after the page's own update, say) leave it as it is.
        const bool enabled = maximum() > minimum();
        if (mApplied && mApplied->nMin == info.nMin && mApplied->nMax == info.nMax &&
            mApplied->nPage == info.nPage && mApplied->nPos == info.nPos &&
            mAppliedEnabled == enabled)
            return;
        ::SetScrollInfo(mWindow, mBar, &info, TRUE);
        ::EnableScrollBar(mWindow, static_cast<UINT>(mBar),
                          enabled ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
        mApplied = info;
        mAppliedEnabled = enabled;
    }

    HWND mWindow;
    int mBar;
    bool mShown = false;
    int mPage = 1;
    int32_t mPosition = 0;
    // The position before the latest clamp.
    int32_t mClampedFrom = 0;
    // What the system's bar was last given; nothing else sets the form's bars.
    std::optional<SCROLLINFO> mApplied;
    bool mAppliedEnabled = false;
};

class Bars final : public Sorvane::Native {
public:
    Bars(Sorvane& helper, winlayer::Form& form)
        : mForm(form)
        , mHorizontal(winlayer::win32::window(form), SB_HORZ, helper.horizontalScroll)
        , mVertical(winlayer::win32::window(form), SB_VERT, helper.verticalScroll) {
        mHook = winlayer::win32::formWindow(form).addMessageHook(
            [this](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
                return handle(message, wParam, lParam);
            });
    }
    ~Bars() override { winlayer::win32::formWindow(mForm).removeMessageHook(mHook); }
    Bars(const Bars&) = delete;
    Bars& operator=(const Bars&) = delete;

    BarAxis& axisOf(bool horizontal) override { return horizontal ? mHorizontal : mVertical; }

    void attach(bool horizontal) override {
        BarAxis& axis = axisOf(horizontal);
        if (axis.shown())
            return;
        axis.show();
        updatePages();
    }

    // Positions and pages are in the form's logical pixels.
    void updatePages() {
        RECT client{};
        ::GetClientRect(winlayer::win32::window(mForm), &client);
        mHorizontal.setPage(winlayer::detail::toLogical(client.right));
        mVertical.setPage(winlayer::detail::toLogical(client.bottom));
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
        case WM_GETOBJECT: {
            const LONG object = winlayer::detail::askedObject(lParam);
            const bool horizontal = object == OBJID_HSCROLL && mHorizontal.shown();
            if (!horizontal && !(object == OBJID_VSCROLL && mVertical.shown()))
                return std::nullopt;
            winlayer::detail::AccessibleAnswers answers;
            answers.name = [horizontal] {
                return winlayer::detail::wide(horizontal ? kHorizontalBarName : kVerticalBarName);
            };
            if (const LRESULT answer = winlayer::detail::accessibleObject(
                    winlayer::win32::window(mForm), wParam, object, std::move(answers)))
                return answer;
            return std::nullopt;
        }
        case kReportClamp:
            (wParam == SB_HORZ ? mHorizontal : mVertical)
                .reportClamp(static_cast<unsigned>(lParam));
            return 0;
        default:
            return std::nullopt;
        }
    }

    winlayer::Form& mForm;
    BarAxis mHorizontal;
    BarAxis mVertical;
    int mHook = 0;
};

std::unique_ptr<Sorvane::Native> makeBars(Sorvane& helper, winlayer::Form& form) {
    return std::make_unique<Bars>(helper, form);
}

} // namespace

const sorvane::detail::Driver sorvane::detail::driver{.makeNative = makeBars};
