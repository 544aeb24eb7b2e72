// SPDX-License-Identifier: MIT
#include "support/driver.h"

#include "plinket/win32/plinket_p.h"
#include "winlayer/win32/native_p.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <map>

namespace driver {
namespace {

LPARAM at(int x, int y) {
    // Positions left of and above the client area are negative, as the system sends them.
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                      static_cast<WORD>(static_cast<short>(y)));
}

// A form's logical client position as the system gives it, in device pixels.
LPARAM deviceAt(int x, int y) {
    return at(winlayer::detail::toDevice(x), winlayer::detail::toDevice(y));
}

// The actions of the Later objects alive, by their thread timer's number.
std::map<UINT_PTR, std::function<void()>>& laterActions() {
    static std::map<UINT_PTR, std::function<void()>> actions;
    return actions;
}

// How many settle() calls run now, and how many actions run from an event loop that is not
// settle's (the program's own, Application::run).
int gSettling = 0;
int gInProgramLoop = 0;

void CALLBACK runLater(HWND /*window*/, UINT /*message*/, UINT_PTR timer, DWORD /*time*/) {
    ::KillTimer(nullptr, timer);
    const auto found = laterActions().find(timer);
    if (found == laterActions().end())
        return;
    const std::function<void()> action = std::move(found->second);
    laterActions().erase(found);
    const bool fromProgramLoop = gSettling == 0;
    gInProgramLoop += fromProgramLoop;
    action();
    gInProgramLoop -= fromProgramLoop;
}

// Pixels of a 32-bit top-down bitmap of this size that draw paints into (given its context).
Image drawnPixels(int width, int height, const std::function<void(HDC)>& draw) {
    void* bits = nullptr;
    const HBITMAP bitmap = winlayer::detail::makeDibSection(width, height, &bits);
    const HDC context = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ old = ::SelectObject(context, bitmap);
    draw(context);
    ::GdiFlush();
    Image image{width, height, {}};
    const auto* pixels = static_cast<const uint32_t*>(bits);
    for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i)
        image.pixels.push_back(pixels[i] & 0xffffff);
    ::SelectObject(context, old);
    ::DeleteDC(context);
    ::DeleteObject(bitmap);
    return image;
}

// A part of a window's device context as it shows (device pixels, the logical ones at 96 dpi).
Image pixelsOf(HDC shown, int left, int top, int width, int height) {
    return drawnPixels(width, height, [&](HDC copy) {
        ::BitBlt(copy, 0, 0, width, height, shown, left, top, SRCCOPY);
    });
}

} // namespace

struct Later::Timer {
    UINT_PTR id = 0;
};

Later::Later(std::function<void()> action)
    : mTimer(std::make_unique<Timer>()) {
    mTimer->id = ::SetTimer(nullptr, 0, 0, runLater);
    laterActions()[mTimer->id] = std::move(action);
}

Later::~Later() {
    ::KillTimer(nullptr, mTimer->id);
    laterActions().erase(mTimer->id);
}

void settle() {
    ++gSettling;
    MSG message{};
    bool quitLeft = false;
    for (int round = 0; round < 3 && !quitLeft; ++round) {
        while (!quitLeft && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Closing the map window quits the event loop. Inside the program's loop the quit
                // is left for it; with no loop running it ends nothing, as on Qt, and must not
                // stay queued: it would end a later test's loop and hold back every paint.
                if (gInProgramLoop > 0) {
                    ::PostQuitMessage(static_cast<int>(message.wParam));
                    quitLeft = true;
                }
                continue;
            }
            winlayer::detail::handleQueued(message);
        }
    }
    --gSettling;
}

void press(winlayer::Form& form, int x, int y, Button button) {
    const UINT message = button == Button::Left    ? WM_LBUTTONDOWN
                         : button == Button::Right ? WM_RBUTTONDOWN
                                                   : WM_MBUTTONDOWN;
    const WPARAM held = button == Button::Left    ? MK_LBUTTON
                        : button == Button::Right ? MK_RBUTTON
                                                  : MK_MBUTTON;
    ::SendMessageW(winlayer::win32::window(form), message, held, deviceAt(x, y));
}

void move(winlayer::Form& form, int x, int y, bool buttonHeld) {
    ::SendMessageW(winlayer::win32::window(form), WM_MOUSEMOVE, buttonHeld ? MK_LBUTTON : 0,
                   deviceAt(x, y));
}

void release(winlayer::Form& form, int x, int y, Button button) {
    const UINT message = button == Button::Left    ? WM_LBUTTONUP
                         : button == Button::Right ? WM_RBUTTONUP
                                                   : WM_MBUTTONUP;
    ::SendMessageW(winlayer::win32::window(form), message, 0, deviceAt(x, y));
}

bool quickDrag(winlayer::Form& form, const std::vector<std::pair<int, int>>& points) {
    HWND window = winlayer::win32::window(form);
    // Real input goes to the window under the pointer: the form is put beside the program's
    // other windows (the palette) first, as a user would.
    LONG right = 0;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND other, LPARAM found) CALLBACK -> BOOL {
            RECT area{};
            if (::IsWindowVisible(other) && ::GetWindowRect(other, &area))
                *reinterpret_cast<LONG*>(found) =
                    std::max(*reinterpret_cast<LONG*>(found), area.right);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&right));
    ::SetWindowPos(window, nullptr, right, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    settle();
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    const int factor = winlayer::detail::scale();
    for (const auto& [x, y] : points) {
        if (::WindowFromPoint({origin.x + x * factor, origin.y + y * factor}) != window)
            return false;
    }
    // Real input, sent in one go: the system queues one WM_MOUSEMOVE for all the moves after the
    // press, and keeps each of them in its history of pointer positions.
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    std::vector<INPUT> inputs;
    auto add = [&](int x, int y, DWORD flags) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = ::MulDiv(origin.x + x * factor, 65535, width - 1);
        input.mi.dy = ::MulDiv(origin.y + y * factor, 65535, height - 1);
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
        inputs.push_back(input);
    };
    add(points.front().first, points.front().second, 0);
    add(points.front().first, points.front().second, MOUSEEVENTF_LEFTDOWN);
    for (const auto& [x, y] : points)
        add(x, y, 0);
    add(points.back().first, points.back().second, MOUSEEVENTF_LEFTUP);
    const UINT sent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    settle();
    return sent == inputs.size();
}

void wheel(winlayer::Form& form, Wheel kind, int notches) {
    const HWND window = winlayer::win32::window(form);
    // Wheel messages carry screen positions.
    const winlayer::win32::FormWindow& native = winlayer::win32::formWindow(form);
    POINT middle{winlayer::detail::toDevice(native.clientWidth() / 2),
                 winlayer::detail::toDevice(native.clientHeight() / 2)};
    ::ClientToScreen(window, &middle);
    // A tilt to the right is positive: the opposite of the turn's sense here.
    const int delta = (kind == Wheel::Sideways ? -notches : notches) * WHEEL_DELTA;
    const WORD keys = kind == Wheel::Shifted ? MK_SHIFT : 0;
    ::SendMessageW(window, kind == Wheel::Sideways ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
                   MAKEWPARAM(keys, static_cast<WORD>(static_cast<short>(delta))),
                   at(middle.x, middle.y));
    settle();
}

void resizeClient(winlayer::Form& form, int width, int height, bool settleAfter) {
    const SIZE size = winlayer::win32::formWindow(form).windowSizeFor(width, height);
    ::SetWindowPos(winlayer::win32::window(form), nullptr, 0, 0, size.cx, size.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (settleAfter)
        settle();
}

void scrollLines(winlayer::Form& form, bool horizontal, int count) {
    for (int step = 0; step < std::abs(count); ++step)
        ::SendMessageW(winlayer::win32::window(form), horizontal ? WM_HSCROLL : WM_VSCROLL,
                       count > 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    settle();
}

void scrollPages(winlayer::Form& form, bool horizontal, int count) {
    // What the bar sends for a click in its trough.
    for (int step = 0; step < std::abs(count); ++step)
        ::SendMessageW(winlayer::win32::window(form), horizontal ? WM_HSCROLL : WM_VSCROLL,
                       count > 0 ? SB_PAGEDOWN : SB_PAGEUP, 0);
    settle();
}

void scrollTo(winlayer::Form& form, bool horizontal, int position) {
    // As the bar's own tracking does: the thumb is where the pointer took it, then the window
    // hears of it.
    const HWND window = winlayer::win32::window(form);
    const int bar = horizontal ? SB_HORZ : SB_VERT;
    SCROLLINFO info{sizeof(info), SIF_POS, 0, 0, 0, position, 0};
    ::SetScrollInfo(window, bar, &info, FALSE);
    ::SendMessageW(window, horizontal ? WM_HSCROLL : WM_VSCROLL,
                   MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(position)), 0);
    settle();
}

Bar scrollBar(const winlayer::Form& form, bool horizontal) {
    const HWND window = winlayer::win32::window(form);
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
    if (!(style & (horizontal ? WS_HSCROLL : WS_VSCROLL)))
        return {};
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(window, horizontal ? SB_HORZ : SB_VERT, &info);
    SCROLLBARINFO state{};
    state.cbSize = sizeof(state);
    ::GetScrollBarInfo(window, horizontal ? OBJID_HSCROLL : OBJID_VSCROLL, &state);
    // The highest position the thumb reaches.
    const int maximum = info.nPage == 0 ? info.nMax : info.nMax - int(info.nPage) + 1;
    return {true, std::max(maximum, info.nMin), info.nPos,
            (state.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0, static_cast<int>(info.nPage)};
}

void requestClose(winlayer::Form& form) {
    ::SendMessageW(winlayer::win32::window(form), WM_CLOSE, 0, 0);
    settle();
}

void repaint(winlayer::Form& form) {
    ::RedrawWindow(winlayer::win32::window(form), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void update(winlayer::Form& form) {
    ::InvalidateRect(winlayer::win32::window(form), nullptr, FALSE);
}

void showFramebuffer(winlayer::Form& form) {
    // The whole kept part, copied to the window at once as what handlers drew is.
    const HWND window = winlayer::win32::window(form);
    const winlayer::detail::Framebuffer& image =
        winlayer::win32::formWindow(form).framebuffer().image();
    HDC screen = ::GetDC(window);
    winlayer::detail::showFramebuffer(screen, image, RECT{0, 0, image.width(), image.height()});
    ::ReleaseDC(window, screen);
}

namespace {
void activateWindow(HWND window) {
    ::SetForegroundWindow(window);
    settle();
}
} // namespace

void activate(winlayer::Form& form) {
    activateWindow(winlayer::win32::window(form));
}

void place(winlayer::Form& form, int x, int y) {
    ::SetWindowPos(winlayer::win32::window(form), nullptr, x, y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    settle();
}

void parkPointer() {
    // The pointer of the desktop is where the last program on it left it, over our windows
    // perhaps.
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    settle();
}

struct BlitWindow::Platform {
    HWND window = nullptr;
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
};

BlitWindow::BlitWindow(int width, int height, int imageWidth, int imageHeight)
    : mPlatform(std::make_unique<Platform>()) {
    static const wchar_t* const name = [] {
        WNDCLASSEXW definition{};
        definition.cbSize = sizeof(definition);
        definition.lpfnWndProc = ::DefWindowProcW;
        definition.hInstance = ::GetModuleHandleW(nullptr);
        definition.lpszClassName = L"BlitWindow";
        ::RegisterClassExW(&definition);
        return L"BlitWindow";
    }();
    Platform& p = *mPlatform;
    p.width = width;
    p.height = height;
    // A window of the map window's kind: a frame, and scroll bars right of the client and below.
    constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL | WS_VISIBLE;
    RECT frame{0, 0, width, height};
    ::AdjustWindowRectEx(&frame, style, FALSE, 0); // which leaves out the scroll bars
    frame.right += ::GetSystemMetrics(SM_CXVSCROLL);
    frame.bottom += ::GetSystemMetrics(SM_CYHSCROLL);
    p.window = ::CreateWindowExW(0, name, L"Blit", style, 0, 0, frame.right - frame.left,
                                 frame.bottom - frame.top, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    void* bits = nullptr;
    p.bitmap = winlayer::detail::makeDibSection(imageWidth, imageHeight, &bits);
    p.pixels = static_cast<uint32_t*>(bits);
    p.stride = imageWidth;
    std::fill_n(static_cast<uint32_t*>(bits), std::size_t(imageWidth) * std::size_t(imageHeight),
                0x336699u);
    p.memory = ::CreateCompatibleDC(nullptr);
    p.old = ::SelectObject(p.memory, p.bitmap);
    settle();
}

BlitWindow::~BlitWindow() {
    Platform& p = *mPlatform;
    ::SelectObject(p.memory, p.old);
    ::DeleteDC(p.memory);
    ::DeleteObject(p.bitmap);
    ::DestroyWindow(p.window);
}

void BlitWindow::show() {
    Platform& p = *mPlatform;
    HDC screen = ::GetDC(p.window);
    ::BitBlt(screen, 0, 0, p.width, p.height, p.memory, 0, 0, SRCCOPY);
    ::ReleaseDC(p.window, screen);
}

void BlitWindow::activate() {
    activateWindow(mPlatform->window);
}

uint32_t* BlitWindow::pixels() {
    return mPlatform->pixels;
}

int BlitWindow::stride() const {
    return mPlatform->stride;
}

void activate(Plinket& button) {
    // As a click does: the button's own press and release, then its notification.
    ::SendMessageW(buttonWindow(button), BM_CLICK, 0, 0);
    settle();
}

void pressAndRelease(Plinket& button, bool offTheButton) {
    const HWND window = buttonWindow(button);
    RECT area{};
    ::GetClientRect(window, &area);
    const int x = area.right / 2;
    const int y = offTheButton ? area.bottom + 3 : area.bottom / 2;
    // The button captures the pointer at the press, so the move and the release off it are its.
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at(x, area.bottom / 2));
    ::SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, at(x, y));
    ::SendMessageW(window, WM_LBUTTONUP, 0, at(x, y));
    settle();
}

void pressSpace(Plinket& button) {
    ::SetFocus(buttonWindow(button));
    // Keys go to the window with the focus.
    const HWND focused = ::GetFocus();
    ::SendMessageW(focused, WM_KEYDOWN, VK_SPACE, 0x00390001);
    ::SendMessageW(focused, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001u));
    settle();
}

void focus(Plinket& button) {
    const HWND window = buttonWindow(button);
    ::SetForegroundWindow(::GetAncestor(window, GA_ROOT));
    ::SetFocus(window);
    settle();
}

void pressKey(Key key) {
    const WORD virtualKey = [key] {
        switch (key) {
        case Key::Tab:
        case Key::ShiftTab:
            return WORD{VK_TAB};
        case Key::Left:
            return WORD{VK_LEFT};
        case Key::Right:
            return WORD{VK_RIGHT};
        case Key::Up:
            return WORD{VK_UP};
        case Key::Down:
            return WORD{VK_DOWN};
        case Key::Enter:
            return WORD{VK_RETURN};
        case Key::Escape:
            return WORD{VK_ESCAPE};
        case Key::Space:
            break;
        }
        return WORD{VK_SPACE};
    }();
    // Real input, so that the key state (Shift) is the system's as it comes.
    std::vector<INPUT> inputs;
    const auto add = [&](WORD code, DWORD flags) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = code;
        input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(code, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = flags;
        inputs.push_back(input);
    };
    const DWORD extended = virtualKey == VK_TAB || virtualKey == VK_SPACE ||
                                   virtualKey == VK_RETURN || virtualKey == VK_ESCAPE
                               ? 0
                               : KEYEVENTF_EXTENDEDKEY;
    if (key == Key::ShiftTab)
        add(VK_SHIFT, 0);
    add(virtualKey, extended);
    add(virtualKey, extended | KEYEVENTF_KEYUP);
    if (key == Key::ShiftTab)
        add(VK_SHIFT, KEYEVENTF_KEYUP);
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    settle();
}

bool hasFocus(const Plinket& button) {
    return ::GetFocus() == buttonWindow(button);
}

void hover(Plinket& button) {
    const HWND window = buttonWindow(button);
    RECT area{};
    ::GetClientRect(window, &area);
    POINT middle{area.right / 2, area.bottom / 2};
    POINT onScreen = middle;
    ::ClientToScreen(window, &onScreen);
    ::SetCursorPos(onScreen.x, onScreen.y);
    ::SendMessageW(window, WM_MOUSEMOVE, 0, at(middle.x, middle.y));
    settle();
    // The button the pointer left hears of it from a timer that checks where the pointer is
    // (every hover time, 400 ms by default): a bounded wait for it.
    for (int round = 0; round < 10; ++round) {
        ::Sleep(60);
        settle();
    }
}

Image look(const Plinket& button) {
    settle();
    const HWND window = buttonWindow(button);
    RECT area{};
    ::GetClientRect(window, &area);
    // The button draws itself into the context as it does on screen.
    return drawnPixels(area.right, area.bottom, [window](HDC context) {
        ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(context), PRF_CLIENT);
    });
}

std::string toolTip(const Plinket& button) {
    // The tip is made when the pointer first comes over the button.
    ::SendMessageW(buttonWindow(button), WM_MOUSEMOVE, 0, 0);
    HWND tip = toolTipWindow(button);
    if (!tip)
        return {};
    std::wstring text(256, L'\0');
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = ::GetParent(buttonWindow(button));
    tool.uId = reinterpret_cast<UINT_PTR>(buttonWindow(button));
    tool.lpszText = text.data();
    ::SendMessageW(tip, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
    text.resize(std::wcslen(text.c_str()));
    return winlayer::detail::utf8(text);
}

bool isShown(const winlayer::Form& form) {
    return ::IsWindowVisible(winlayer::win32::window(form));
}

std::vector<uint32_t> clientPixels(const winlayer::Form& form, int x, int y, int width,
                                   int height) {
    settle();
    // Row by row as the framebuffer shows them: the background beyond the image, 0 outside the
    // client area, 0x00RRGGBB.
    const winlayer::win32::FormWindow& native = winlayer::win32::formWindow(form);
    const winlayer::detail::Framebuffer& image = native.framebuffer().image();
    std::vector<uint32_t> pixels(std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0)),
                                 image.background());
    image.copy({x, y, x + width, y + height}, pixels.data(), width);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            uint32_t& pixel = pixels[std::size_t(row) * std::size_t(width) + std::size_t(column)];
            const bool inClient = x + column >= 0 && y + row >= 0 &&
                                  x + column < native.clientWidth() &&
                                  y + row < native.clientHeight();
            pixel = inClient ? pixel & ~winlayer::kOpaque : 0;
        }
    return pixels;
}

namespace {

uint32_t rgbOf(COLORREF colour) {
    return uint32_t{GetRValue(colour)} << 16 | uint32_t{GetGValue(colour)} << 8 | GetBValue(colour);
}

COLORREF colourRefOf(uint32_t rgb) {
    return RGB(rgb >> 16 & 0xff, rgb >> 8 & 0xff, rgb & 0xff);
}

// The colours a dark scheme sets: faces and the trough dark, text light, the bevels around them.
constexpr int kSchemeColours[] = {COLOR_BTNFACE,    COLOR_WINDOW,   COLOR_SCROLLBAR,
                                  COLOR_WINDOWTEXT, COLOR_BTNTEXT,  COLOR_3DHILIGHT,
                                  COLOR_3DLIGHT,    COLOR_3DSHADOW, COLOR_3DDKSHADOW};

} // namespace

Image shownClient(const winlayer::Form& form) {
    settle();
    const HWND window = winlayer::win32::window(form);
    RECT client{};
    ::GetClientRect(window, &client);
    const HDC context = ::GetDC(window);
    Image image = pixelsOf(context, 0, 0, client.right, client.bottom);
    ::ReleaseDC(window, context);
    return image;
}

Image screenClient(const winlayer::Form& form) {
    // The window's own context shows what the system shows.
    return shownClient(form);
}

Image shownBar(const winlayer::Form& form, bool horizontal) {
    settle();
    const HWND window = winlayer::win32::window(form);
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof(bar);
    if (!::GetScrollBarInfo(window, horizontal ? OBJID_HSCROLL : OBJID_VSCROLL, &bar))
        return {};
    RECT frame{};
    ::GetWindowRect(window, &frame);
    const HDC context = ::GetWindowDC(window);
    Image image = pixelsOf(
        context, bar.rcScrollBar.left - frame.left, bar.rcScrollBar.top - frame.top,
        bar.rcScrollBar.right - bar.rcScrollBar.left, bar.rcScrollBar.bottom - bar.rcScrollBar.top);
    ::ReleaseDC(window, context);
    return image;
}

bool barsFollowColours() {
    using IsAppThemed = BOOL(WINAPI*)();
    const HMODULE themes = ::LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    const auto themed = themes ? reinterpret_cast<IsAppThemed>(reinterpret_cast<void (*)()>(
                                     ::GetProcAddress(themes, "IsAppThemed")))
                               : nullptr;
    return !themed || !themed();
}

struct DarkColours::Saved {
    std::vector<COLORREF> colours;
};

DarkColours::DarkColours()
    : mSaved(std::make_unique<Saved>()) {
    std::vector<COLORREF> dark;
    for (const int element : kSchemeColours) {
        mSaved->colours.push_back(::GetSysColor(element));
        const bool text = element == COLOR_WINDOWTEXT || element == COLOR_BTNTEXT;
        const bool light = element == COLOR_3DHILIGHT || element == COLOR_3DLIGHT;
        dark.push_back(colourRefOf(text ? kText : light ? 0x5a6068 : kFace));
    }
    // As the Control Panel does: the new colours, and every window told of them.
    ::SetSysColors(int(std::size(kSchemeColours)), kSchemeColours, dark.data());
    settle();
}

DarkColours::~DarkColours() {
    ::SetSysColors(int(std::size(kSchemeColours)), kSchemeColours, mSaved->colours.data());
    settle();
}

uint32_t background(const winlayer::Form& /*form*/) {
    return rgbOf(::GetSysColor(COLOR_BTNFACE));
}

} // namespace driver
