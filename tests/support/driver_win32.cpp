// SPDX-License-Identifier: MIT
#include "support/driver.h"

#include "plinket/win32/plinket_p.h"
#include "winlayer/win32/native_p.h"

#include <algorithm>
#include <cstdlib>

namespace driver {
namespace {

LPARAM at(int x, int y) {
    // Positions left of and above the client area are negative, as the system sends them.
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                      static_cast<WORD>(static_cast<short>(y)));
}

} // namespace

void settle() {
    MSG message{};
    for (int round = 0; round < 3; ++round) {
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

void press(winlayer::Form& form, int x, int y) {
    ::SendMessageW(winlayer::win32::window(form), WM_LBUTTONDOWN, MK_LBUTTON, at(x, y));
}

void move(winlayer::Form& form, int x, int y, bool buttonHeld) {
    ::SendMessageW(winlayer::win32::window(form), WM_MOUSEMOVE, buttonHeld ? MK_LBUTTON : 0,
                   at(x, y));
}

void release(winlayer::Form& form, int x, int y) {
    ::SendMessageW(winlayer::win32::window(form), WM_LBUTTONUP, 0, at(x, y));
}

bool quickDrag(winlayer::Form& form, const std::vector<std::pair<int, int>>& points) {
    HWND window = winlayer::win32::window(form);
    // Real input goes to the window under the pointer: the form is put beside the program's
    // other windows (the palette) first, as a user would.
    LONG right = 0;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND other, LPARAM found) {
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
    for (const auto& [x, y] : points) {
        if (::WindowFromPoint({origin.x + x, origin.y + y}) != window)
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
        input.mi.dx = ::MulDiv(origin.x + x, 65535, width - 1);
        input.mi.dy = ::MulDiv(origin.y + y, 65535, height - 1);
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

void resizeClient(winlayer::Form& form, int width, int height) {
    const SIZE size = form.native().windowSizeFor(width, height);
    ::SetWindowPos(winlayer::win32::window(form), nullptr, 0, 0, size.cx, size.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    settle();
}

void scrollLines(winlayer::Form& form, bool horizontal, int count) {
    for (int step = 0; step < std::abs(count); ++step)
        ::SendMessageW(winlayer::win32::window(form), horizontal ? WM_HSCROLL : WM_VSCROLL,
                       count > 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    settle();
}

void activate(Plinket& button) {
    // As a click does: the button's own press and release, then its notification.
    ::SendMessageW(buttonWindow(button), BM_CLICK, 0, 0);
    settle();
}

bool isShown(const winlayer::Form& form) {
    return ::IsWindowVisible(winlayer::win32::window(form));
}

std::vector<uint32_t> clientPixels(const winlayer::Form& form, int x, int y, int width,
                                   int height) {
    settle();
    std::vector<uint32_t> pixels;
    for (int row = y; row < y + height; ++row)
        for (int col = x; col < x + width; ++col)
            pixels.push_back(form.native().keptPixel(col, row));
    return pixels;
}

} // namespace driver
