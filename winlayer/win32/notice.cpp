// SPDX-License-Identifier: MIT
#include "winlayer/form.h"
#include "winlayer/win32/messages_p.h"
#include "winlayer/win32/native_p.h"

#include <algorithm>
#include <string>

namespace winlayer::detail {
namespace {

constexpr wchar_t kPostClass[] = L"TileMapEditorNotices";
constexpr wchar_t kBoxClass[] = L"TileMapEditorNotice";
using detail::kShowNotice;

// The map window, where the user is looking; none while it is hidden or minimised.
HWND messageOwner() {
    const Form* main = Form::mainWindow();
    HWND window = main ? win32::window(*main) : nullptr;
    return window && ::IsWindowVisible(window) && !::IsIconic(window) ? window : nullptr;
}

RECT workAreaNear(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    const HMONITOR monitorNear = window ? ::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY)
                                        : ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    ::GetMonitorInfoW(monitorNear, &monitor);
    return monitor.rcWork;
}

// A window of the given size with its centre on centre, wholly on the work area where it fits.
POINT placeAround(POINT centre, SIZE size, const RECT& work) {
    const LONG x =
        std::clamp(centre.x - size.cx / 2, work.left, std::max(work.left, work.right - size.cx));
    const LONG y =
        std::clamp(centre.y - size.cy / 2, work.top, std::max(work.top, work.bottom - size.cy));
    return {x, y};
}

POINT centreOf(const RECT& rect) {
    return {rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2};
}

// A warning with an OK button, laid out as a message box is, but not modal: MessageBoxW owned by
// the map window would disable it, and unowned it is neither kept above the map window nor
// placed over it. Owned by the map window, it stays above it (and above the palette when it
// opens); a later notice replaces its text.
class NoticeBox final : public MessageTarget {
public:
    ~NoticeBox() override {
        if (mWindow)
            ::DestroyWindow(mWindow);
    }

    void show(const std::wstring& title, const std::wstring& text) {
        if (mWindow) {
            ::SetWindowTextW(mText, text.c_str());
            layOut(centreOf(windowRect()));
            return;
        }
        HWND owner = messageOwner();
        mWindow = ::CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kBoxClass,
                                    title.c_str(), kStyle, 0, 0, 0, 0, owner, nullptr,
                                    ::GetModuleHandleW(nullptr), static_cast<MessageTarget*>(this));
        if (!mWindow)
            return; // the report is on standard error already
        HINSTANCE instance = ::GetModuleHandleW(nullptr);
        mIcon = ::CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON, 0, 0, 0,
                                  0, mWindow, nullptr, instance, nullptr);
        ::SendMessageW(mIcon, STM_SETICON,
                       reinterpret_cast<WPARAM>(::LoadIconW(nullptr, IDI_WARNING)), 0);
        mText = ::CreateWindowExW(0, L"STATIC", text.c_str(),
                                  WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0,
                                  mWindow, nullptr, instance, nullptr);
        mButton = ::CreateWindowExW(0, L"BUTTON", L"OK",
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0,
                                    0, mWindow, reinterpret_cast<HMENU>(IDOK), instance, nullptr);
        for (HWND child : {mText, mButton})
            ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(guiFont()), FALSE);
        // Centred over the map window; with none on screen, on the screen, as a message box is.
        layOut(centreOf(owner ? windowRectOf(owner) : workAreaNear(nullptr)));
        ::MessageBeep(MB_ICONWARNING);
        ::ShowWindow(mWindow, SW_SHOW);
    }

    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_SETFOCUS:
            ::SetFocus(mButton);
            return 0;
        case DM_GETDEFID: // asked by IsDialogMessageW, for Enter
            return MAKELRESULT(IDOK, DC_HASDEFID);
        case WM_COMMAND:
            // OK, Enter, Space on the button and Escape.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                ::DestroyWindow(window);
                return 0;
            }
            break;
        case WM_NCDESTROY:
            mWindow = mIcon = mText = mButton = nullptr;
            break;
        default:
            break;
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    static const wchar_t* windowClass() {
        return detail::windowClass(kBoxClass, 0, ::LoadCursorW(nullptr, IDC_ARROW),
                                   ::GetSysColorBrush(COLOR_BTNFACE));
    }

private:
    static constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

    static RECT windowRectOf(HWND window) {
        RECT rect{};
        ::GetWindowRect(window, &rect);
        return rect;
    }
    RECT windowRect() const { return windowRectOf(mWindow); }

    // Sizes the box to its text and puts its centre on centre. In dialog units of the message
    // font, as the system lays out its own boxes: margins of 7, a button of 50 x 14.
    void layOut(POINT centre) {
        HDC context = ::GetDC(mWindow);
        HGDIOBJ old = ::SelectObject(context, guiFont());
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(context, &metrics);
        const int unitX = std::max<int>(metrics.tmAveCharWidth, 1);
        const int unitY = std::max<int>(metrics.tmHeight, 1);
        const int marginX = ::MulDiv(7, unitX, 4);
        const int marginY = ::MulDiv(7, unitY, 8);
        const SIZE button{::MulDiv(50, unitX, 4), ::MulDiv(14, unitY, 8)};
        const SIZE icon{::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON)};
        const RECT work = workAreaNear(::GetWindow(mWindow, GW_OWNER));

        // Long text wraps at some 60 characters, a line that reads easily, or narrower on a small
        // screen.
        const int length = ::GetWindowTextLengthW(mText);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        ::GetWindowTextW(mText, text.data(), length + 1);
        const LONG wrap = std::min<LONG>(60 * unitX, (work.right - work.left) / 2);
        RECT textRect{0, 0, std::max<LONG>(wrap, 8 * unitX), 0};
        ::DrawTextW(context, text.c_str(), length, &textRect,
                    DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        ::SelectObject(context, old);
        ::ReleaseDC(mWindow, context);

        const SIZE textSize{textRect.right, textRect.bottom};
        const int content = std::max(icon.cy, textSize.cy);
        const int clientWidth =
            std::max(marginX + icon.cx + marginX + textSize.cx + marginX, button.cx + 2 * marginX);
        const int clientHeight = marginY + content + marginY + button.cy + marginY;
        ::MoveWindow(mIcon, marginX, marginY + (content - icon.cy) / 2, icon.cx, icon.cy, FALSE);
        ::MoveWindow(mText, marginX + icon.cx + marginX, marginY + (content - textSize.cy) / 2,
                     textSize.cx, textSize.cy, FALSE);
        ::MoveWindow(mButton, clientWidth - marginX - button.cx, clientHeight - marginY - button.cy,
                     button.cx, button.cy, FALSE);

        RECT frame{0, 0, clientWidth, clientHeight};
        ::AdjustWindowRectEx(&frame, kStyle, FALSE, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
        const SIZE size{frame.right - frame.left, frame.bottom - frame.top};
        const POINT place = placeAround(centre, size, work);
        ::SetWindowPos(mWindow, nullptr, place.x, place.y, size.cx, size.cy,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::InvalidateRect(mWindow, nullptr, TRUE);
    }

    HWND mWindow = nullptr;
    HWND mIcon = nullptr;
    HWND mText = nullptr;
    HWND mButton = nullptr;
};

// Notices are shown from the event loop, after the handler that failed has returned, so that no
// window is made or activated inside a handler (a Paint, say). The window they are posted to is
// made with the first notice, which most runs never have: a window costs start-up time.
class Notices final : public MessageTarget {
public:
    ~Notices() override {
        if (mWindow)
            ::DestroyWindow(mWindow);
    }

    void post(const std::wstring& title, std::wstring text) {
        mTitle = title;
        mLatest = std::move(text);
        if (!mWindow)
            mWindow =
                ::CreateWindowExW(0, kPostClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  ::GetModuleHandleW(nullptr), static_cast<MessageTarget*>(this));
        if (mWindow && !mPosted)
            mPosted = ::PostMessageW(mWindow, kShowNotice, 0, 0) != FALSE;
    }

    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kShowNotice) {
            mPosted = false;
            mBox.show(mTitle, mLatest);
            return 0;
        }
        if (message == WM_NCDESTROY)
            mWindow = nullptr;
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

private:
    HWND mWindow = nullptr;
    bool mPosted = false;
    std::wstring mTitle;
    std::wstring mLatest;
    NoticeBox mBox;
};

} // namespace

void prepareNotices() {
    windowClass(kPostClass, 0, nullptr, nullptr);
    NoticeBox::windowClass();
}

void postNotice(const std::wstring& title, const std::wstring& text) {
    static Notices notices;
    notices.post(title, text);
}

} // namespace winlayer::detail
