// SPDX-License-Identifier: MIT
#include "winlayer/form.h"

#include "winlayer/backend.h"
#include "winlayer/runtime_p.h"
#include "winlayer/win32/messages_p.h"
#include "winlayer/win32/native_p.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace winlayer {
namespace {

constexpr wchar_t kFormClass[] = L"TileMapEditorForm";
using detail::kRestoreOwned;

int pointerButtons(WPARAM keys) {
    int result = 0;
    if (keys & MK_LBUTTON)
        result |= LeftButton;
    if (keys & MK_RBUTTON)
        result |= RightButton;
    if (keys & MK_MBUTTON)
        result |= MiddleButton;
    if (keys & (MK_XBUTTON1 | MK_XBUTTON2))
        result |= OtherButton;
    return result;
}

int buttonOf(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return LeftButton;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return RightButton;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return MiddleButton;
    default:
        return OtherButton;
    }
}

int modifierKeys(WPARAM keys) {
    int result = 0;
    if (keys & MK_SHIFT)
        result |= ShiftKey;
    if (keys & MK_CONTROL)
        result |= ControlKey;
    if (::GetKeyState(VK_MENU) < 0)
        result |= AltKey;
    return result;
}

// Logical client coordinates, negative left of and above the client area while the pointer is
// captured.
PointF positionOf(LPARAM lParam) {
    return {static_cast<double>(detail::toLogical(GET_X_LPARAM(lParam))),
            static_cast<double>(detail::toLogical(GET_Y_LPARAM(lParam)))};
}

POINT toScreen(HWND window, LPARAM lParam) {
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ClientToScreen(window, &point);
    return point;
}

DWORD styleFor(Frame frame) {
    // A fixed tool window: caption only, no system menu and so no buttons, and nothing that
    // offers to minimise it. Under Wine it carries WS_MINIMIZEBOX all the same (drawn nowhere
    // without the system menu): Wine tells a window that the window manager minimised it only when
    // it has one, and the form would otherwise never learn of it and stay hidden.
    static const bool underWine =
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return frame == Frame::FixedToolWindow
               ? WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN | (underWine ? WS_MINIMIZEBOX : 0)
               : WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
}

// The messages by which the user uses a window or gets it back from the taskbar.
bool usedOrRestored(UINT message, WPARAM wParam) {
    switch (message) {
    case WM_ACTIVATE:
        return LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam);
    case WM_SIZE:
        return wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_NCLBUTTONDOWN: // the scroll bars and the frame
    case WM_NCRBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return true;
    default:
        return false;
    }
}

// Where nothing is kept, the client area shows the button face colour.
uint32_t backgroundPixel() {
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    return kOpaque | uint32_t{GetRValue(face)} << 16 | uint32_t{GetGValue(face)} << 8 |
           GetBValue(face);
}

// A framebuffer's memory: a 32-bit DIB section, shown straight from its pixels.
class DibMemory final : public detail::PixelMemory {
public:
    DibMemory(int width, int height) {
        void* bits = nullptr;
        mBitmap = detail::makeDibSection(width, height, &bits);
        if (!mBitmap)
            throw std::runtime_error("cannot make the window's image");
        mPixels = static_cast<uint32_t*>(bits);
    }
    ~DibMemory() override { ::DeleteObject(mBitmap); }
    DibMemory(const DibMemory&) = delete;
    DibMemory& operator=(const DibMemory&) = delete;

private:
    HBITMAP mBitmap = nullptr;
};

DWORD extendedStyleFor(Frame frame) {
    return frame == Frame::FixedToolWindow ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
}

// Where an owned window of the given size first shows: the main window comes where Windows
// cascades it (CW_USEDEFAULT), and its tool window beside it, not over the map: to its right,
// top edges level, or to its left where the right side of the monitor has no room.
POINT placeBeside(HWND owner, SIZE size) {
    RECT frame{};
    ::GetWindowRect(owner, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    LONG x = frame.right;
    if (x + size.cx > work.right && frame.left - size.cx >= work.left)
        x = frame.left - size.cx;
    // Wholly on the monitor even where neither side has room.
    x = std::clamp(x, work.left, std::max(work.left, work.right - size.cx));
    const LONG y = std::clamp(frame.top, work.top, std::max(work.top, work.bottom - size.cy));
    return {x, y};
}

// The quits asked so far, and the status of the latest.
unsigned gQuitsAsked = 0;
int gQuitStatus = 0;

// The system's modal loops run inside DefWindowProc: a scroll bar tracking the pointer (from a
// press on it), moving or sizing the window (from a press on the frame or a system command). Such
// a loop may take the WM_QUIT posted while it runs and return without putting it back (Wine's
// scroll bar does), which would leave the program without windows waiting for a quit that never
// comes: one asked meanwhile is posted again. (Posting it twice is harmless: it is a flag.)
LRESULT runSystemLoop(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const unsigned asked = gQuitsAsked;
    const LRESULT result = ::DefWindowProcW(window, message, wParam, lParam);
    if (gQuitsAsked != asked)
        ::PostQuitMessage(gQuitStatus);
    return result;
}

} // namespace

namespace detail {

void quitEvents(int status) {
    ++gQuitsAsked;
    gQuitStatus = status;
    // A modal loop of the system still running (the scroll bar tracking a held button) is ended
    // first, as WM_CANCELMODE is documented to do; it then returns to the program's own loop.
    if (const HWND captured = ::GetCapture())
        ::SendMessageW(captured, WM_CANCELMODE, 0, 0);
    ::PostQuitMessage(status);
}

} // namespace detail

namespace win32 {

FormWindow::FormWindow(Form& form, const FormDefinition& definition)
    : mForm(form)
    , mView(backgroundPixel(),
            [](int width, int height) { return std::make_unique<DibMemory>(width, height); }) {
    // Only the part drawing can reach is kept; beyond it the window shows the background.
    mView.image().setLimit(definition.drawnWidth, definition.drawnHeight);
    const wchar_t* windowClass =
        detail::windowClass(kFormClass, 0, ::LoadCursorW(nullptr, IDC_ARROW), nullptr);
    const DWORD style = styleFor(definition.frame);
    const DWORD extended = extendedStyleFor(definition.frame);
    RECT frame{0, 0, detail::toDevice(definition.clientWidth),
               detail::toDevice(definition.clientHeight)};
    ::AdjustWindowRectEx(&frame, style, FALSE, extended);
    mWindow = ::CreateWindowExW(extended, windowClass, detail::wide(definition.caption).c_str(),
                                style, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), static_cast<MessageTarget*>(this));
    if (!mWindow)
        throw std::runtime_error("cannot create the window " + definition.caption);
    RECT client{};
    ::GetClientRect(mWindow, &client);
    mClientWidth = detail::toLogical(client.right);
    mClientHeight = detail::toLogical(client.bottom);
    mView.image().resizeClient(mClientWidth, mClientHeight);
}

FormWindow::~FormWindow() {
    if (mWindow)
        ::DestroyWindow(mWindow);
}

SIZE FormWindow::windowSizeFor(int clientWidth, int clientHeight) const {
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(mWindow, GWL_STYLE));
    const DWORD extended = static_cast<DWORD>(::GetWindowLongPtrW(mWindow, GWL_EXSTYLE));
    RECT frame{0, 0, detail::toDevice(clientWidth), detail::toDevice(clientHeight)};
    detail::adjustFrame(frame, mWindow, style, extended);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

void FormWindow::showWindow(const Form* owner) {
    // Owned by the main window (on screen by now), the form stays above it and is minimised with
    // it; message boxes still come in front.
    HWND ownerWindow = owner ? win32::window(*owner) : nullptr;
    if (ownerWindow)
        ::SetWindowLongPtrW(mWindow, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(ownerWindow));
    if (!mShown) {
        // The definition gives the client area; the window grows by whatever lies outside it.
        const FormDefinition& definition = detail::FormEvents::definition(mForm);
        const SIZE size = windowSizeFor(definition.clientWidth, definition.clientHeight);
        const POINT place = ownerWindow ? placeBeside(ownerWindow, size) : POINT{};
        // The frame is worked out anew: scroll bars may have been given to the style since the
        // window was made.
        ::SetWindowPos(mWindow, nullptr, place.x, place.y, size.cx, size.cy,
                       (ownerWindow ? 0 : SWP_NOMOVE) | SWP_NOZORDER | SWP_NOACTIVATE |
                           SWP_FRAMECHANGED);
        mShown = true;
        detail::FormEvents::resize(mForm);
    }
    // The main window keeps the keyboard: a tool window is activated by using it.
    ::ShowWindow(mWindow, ownerWindow ? SW_SHOWNOACTIVATE : SW_SHOW);
    ::UpdateWindow(mWindow);
}

void FormWindow::closeWindow() {
    ::SendMessageW(mWindow, WM_CLOSE, 0, 0);
}

void FormWindow::followSystemColours() {
    // What nothing was drawn on takes the new button face; the form draws its view again over it
    // (its pictures keep their colours), and the frame with the scroll bars and the controls are
    // drawn anew.
    mView.image().setBackground(backgroundPixel());
    ::RedrawWindow(mWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

void FormWindow::finishDrawing(bool handlerFailed) {
    switch (mView.finishHandler(handlerFailed)) {
    case detail::FramebufferView::Show::Nothing:
        return;
    case detail::FramebufferView::Show::Whole:
        mView.image().clearToShow();
        ::InvalidateRect(mWindow, nullptr, FALSE);
        return;
    case detail::FramebufferView::Show::Drawn:
        break;
    }
    detail::Framebuffer& image = mView.image();
    if (image.toShow().empty() || !::IsWindowVisible(mWindow)) {
        image.clearToShow();
        return;
    }
    // Shown at once, straight from the framebuffer: no Paint is needed for it.
    HDC screen = ::GetDC(mWindow);
    for (const detail::PixelRect& part : image.toShow())
        detail::showFramebuffer(screen, image, RECT{part.left, part.top, part.right, part.bottom});
    ::ReleaseDC(mWindow, screen);
    image.clearToShow();
}

void FormWindow::paint() {
    PAINTSTRUCT paint{};
    HDC screen = ::BeginPaint(mWindow, &paint);
    // The system needs the view again: the form redraws it, then it is copied.
    mView.setInPaint(true);
    detail::FormEvents::paint(mForm);
    mView.setInPaint(false);
    showArea(screen, paint.rcPaint);
    ::EndPaint(mWindow, &paint);
}

void FormWindow::showArea(HDC screen, const RECT& area) const {
    // The system asks in device pixels: the logical ones that cover them are shown.
    const int factor = detail::scale();
    const RECT logical{detail::toLogical(area.left), detail::toLogical(area.top),
                       detail::toLogical(area.right + factor - 1),
                       detail::toLogical(area.bottom + factor - 1)};
    const detail::Framebuffer& image = mView.image();
    RECT kept{0, 0, image.width(), image.height()};
    if (::IntersectRect(&kept, &kept, &logical))
        detail::showFramebuffer(screen, image, kept);
    // Beyond the framebuffer: the background.
    const auto keptRight = static_cast<LONG>(detail::toDevice(image.width()));
    const auto keptBottom = static_cast<LONG>(detail::toDevice(image.height()));
    const RECT right{std::max(area.left, keptRight), area.top, area.right, area.bottom};
    const RECT below{area.left, std::max(area.top, keptBottom), std::min(area.right, keptRight),
                     area.bottom};
    for (const RECT& part : {right, below})
        if (part.left < part.right && part.top < part.bottom)
            ::FillRect(screen, &part, ::GetSysColorBrush(COLOR_BTNFACE));
}

void FormWindow::pointerPressed(UINT message, WPARAM wParam, LPARAM lParam) {
    // Moves and the release keep coming while a button is held, even outside the window.
    if (mButtonsHeld == 0)
        ::SetCapture(mWindow);
    const int button = buttonOf(message);
    mButtonsHeld |= button;
    mHistory.press(toScreen(mWindow, lParam));
    detail::FormEvents::pointerPressedAt(mForm, button, modifierKeys(wParam), positionOf(lParam));
}

void FormWindow::pointerMoved(WPARAM wParam, LPARAM lParam) {
    // The positions the system merged into this move (GetMouseMovePointsEx), asked only while a
    // button is held: they come first, each reached along the same dense path as the move.
    const auto mergedStops = [&] {
        POINT origin{0, 0};
        ::ClientToScreen(mWindow, &origin);
        std::vector<PointF> stops;
        for (const POINT& merged :
             mHistory.merged(toScreen(mWindow, lParam), static_cast<DWORD>(::GetMessageTime())))
            stops.push_back({double(detail::toLogical(merged.x - origin.x)),
                             double(detail::toLogical(merged.y - origin.y))});
        return stops;
    };
    detail::FormEvents::pointerMovedTo(mForm, pointerButtons(wParam), modifierKeys(wParam),
                                       positionOf(lParam), mergedStops);
}

void FormWindow::pointerReleased(UINT message, WPARAM wParam, LPARAM lParam) {
    const int button = buttonOf(message);
    mButtonsHeld &= ~button;
    if (mButtonsHeld == 0 && ::GetCapture() == mWindow)
        ::ReleaseCapture();
    if (mButtonsHeld == 0)
        mHistory.release();
    detail::FormEvents::pointerReleasedAt(mForm, button, modifierKeys(wParam), positionOf(lParam));
}

// A window manager may minimise an owned form on its own (under Wine, fluxbox does): using or
// restoring its owner shows it again, without taking the activation. Posted: a restored owner
// shows its owned windows again only after its own WM_SIZE.
void FormWindow::restoreOwnedForms() {
    const detail::Runtime* runtime = detail::runtime();
    if (!runtime)
        return;
    for (Form* form : std::vector<Form*>(runtime->forms)) {
        const HWND owned = win32::window(*form);
        if (form->owner() == &mForm && owned && ::IsWindowVisible(owned) && ::IsIconic(owned))
            ::ShowWindow(owned, SW_SHOWNOACTIVATE);
    }
}

// As a dialog does, and as Qt does for its windows: on activation the keyboard focus goes back to
// the control that had it when the window was last deactivated, or the first time to the first
// control in the tab order. (DefWindowProc alone would give it to the window itself.)
LRESULT FormWindow::activationChanged(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        // The focus has not left yet.
        const HWND focused = ::GetFocus();
        if (focused && ::IsChild(window, focused))
            mLastFocus = focused;
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    const LRESULT result = ::DefWindowProcW(window, message, wParam, lParam);
    if (HIWORD(wParam)) // minimised: nothing takes the focus
        return result;
    const HWND target = mLastFocus && ::IsChild(window, mLastFocus)
                            ? mLastFocus
                            : ::GetNextDlgTabItem(window, nullptr, FALSE);
    if (target)
        ::SetFocus(target);
    return result;
}

int FormWindow::addMessageHook(MessageHook hook) {
    mHooks.emplace(mNextHook, std::move(hook));
    return mNextHook++;
}

void FormWindow::removeMessageHook(int hook) {
    mHooks.erase(hook);
}

LRESULT FormWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Before the hooks, which take the wheel.
    if (usedOrRestored(message, wParam))
        ::PostMessageW(window, kRestoreOwned, 0, 0);
    for (const auto& [number, hook] : mHooks) {
        if (const auto result = hook(message, wParam, lParam))
            return *result;
    }
    // Each group answers the messages it names, or leaves them (and every other) to the default.
    using Group = std::optional<LRESULT> (FormWindow::*)(HWND, UINT, WPARAM, LPARAM);
    for (const Group group :
         {&FormWindow::pointerMessage, &FormWindow::paintMessage, &FormWindow::geometryMessage,
          &FormWindow::activationMessage, &FormWindow::otherWindowsMessage,
          &FormWindow::closeAndSystemMessage}) {
        if (const auto result = (this->*group)(window, message, wParam, lParam))
            return *result;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

std::optional<LRESULT> FormWindow::pointerMessage(HWND, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    // Without CS_DBLCLKS a quick second press comes as a press; these cannot come, but would
    // be presses like any other.
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        pointerPressed(message == WM_LBUTTONDBLCLK   ? WM_LBUTTONDOWN
                       : message == WM_RBUTTONDBLCLK ? WM_RBUTTONDOWN
                       : message == WM_MBUTTONDBLCLK ? WM_MBUTTONDOWN
                                                     : message,
                       wParam, lParam);
        return message == WM_XBUTTONDOWN ? TRUE : 0;
    case WM_MOUSEMOVE:
        pointerMoved(wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
        pointerReleased(message, wParam, lParam);
        return message == WM_XBUTTONUP ? TRUE : 0;
    case WM_CAPTURECHANGED:
        // Another window took the pointer: no release will come for the buttons held.
        if (reinterpret_cast<HWND>(lParam) != mWindow) {
            mButtonsHeld = 0;
            mHistory.release();
        }
        return 0;
    default:
        return std::nullopt;
    }
}

std::optional<LRESULT> FormWindow::paintMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_ERASEBKGND: {
        // Sent at the end of a size change, for the area it uncovered: shown from the framebuffer
        // (which the Resize has drawn) and the background at once, not at the next WM_PAINT.
        // Under Wine the Resize's own copy may miss the new area, which showed black until then.
        RECT area{};
        if (::GetClipBox(reinterpret_cast<HDC>(wParam), &area) != ERROR)
            showArea(reinterpret_cast<HDC>(wParam), area);
        return 1;
    }
    case WM_NCACTIVATE:
        // Activated as it is first shown, the frame would be drawn twice, scroll bars and all:
        // the frame's first WM_NCPAINT, already due, draws it in the new state.
        if (!mFramePainted)
            return ::DefWindowProcW(window, message, wParam, -1);
        return std::nullopt;
    case WM_NCPAINT:
        mFramePainted = true;
        return std::nullopt;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
        followSystemColours();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<LRESULT> FormWindow::geometryMessage(HWND window, UINT message, WPARAM wParam,
                                                   LPARAM lParam) {
    switch (message) {
    case WM_WINDOWPOSCHANGED: {
        // Its default sends WM_SIZE (the Resize draws the new view). What the change uncovered is
        // then painted before the message loop, where Wine may show the window with it unpainted.
        const LRESULT result = ::DefWindowProcW(window, message, wParam, lParam);
        if (!(reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOSIZE) && mShown)
            ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_NOCHILDREN);
        return result;
    }
    case WM_SIZE: {
        if (wParam == SIZE_MINIMIZED)
            return 0;
        const int width = detail::toLogical(LOWORD(lParam));
        const int height = detail::toLogical(HIWORD(lParam));
        const bool changed = width != mClientWidth || height != mClientHeight;
        mClientWidth = width;
        mClientHeight = height;
        mView.image().resizeClient(mClientWidth, mClientHeight);
        // Sizes taken while the form is set up, before it is first shown, are no Resize event;
        // nor is the same size again (the first ShowWindow sends one), as on Linux.
        if (mShown && changed)
            detail::FormEvents::resize(mForm);
        return 0;
    }
    case WM_DPICHANGED:
        // Moved to a monitor of another density, or its density changed.
        detail::followDpi(window, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    default:
        return std::nullopt;
    }
}

std::optional<LRESULT> FormWindow::activationMessage(HWND window, UINT message, WPARAM wParam,
                                                     LPARAM lParam) {
    switch (message) {
    case WM_MOUSEACTIVATE:
        if (detail::declinesActivation(mForm, lParam))
            return MA_NOACTIVATE;
        return std::nullopt;
    case WM_ACTIVATE:
        return activationChanged(window, message, wParam, lParam);
    default:
        return std::nullopt;
    }
}

std::optional<LRESULT> FormWindow::otherWindowsMessage(HWND, UINT message, WPARAM wParam,
                                                       LPARAM lParam) {
    switch (message) {
    case kRestoreOwned:
        restoreOwnedForms();
        return 0;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item->CtlType == ODT_BUTTON && item->hwndItem)
            return ::SendMessageW(item->hwndItem, detail::kReflected + message, wParam, lParam);
        return std::nullopt;
    }
    case WM_COMMAND:
        if (lParam != 0) {
            ::SendMessageW(reinterpret_cast<HWND>(lParam), detail::kReflected + message, wParam,
                           lParam);
            return 0;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<LRESULT> FormWindow::closeAndSystemMessage(HWND window, UINT message, WPARAM wParam,
                                                         LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        if (detail::FormEvents::closeRequested(mForm))
            ::ShowWindow(mWindow, SW_HIDE);
        return 0;
    case WM_NCDESTROY:
        mWindow = nullptr;
        return std::nullopt;
    case WM_NCLBUTTONDOWN:
    case WM_SYSCOMMAND:
        return runSystemLoop(window, message, wParam, lParam);
    default:
        return std::nullopt;
    }
}

} // namespace win32
} // namespace winlayer
