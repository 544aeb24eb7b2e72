// SPDX-License-Identifier: MIT
#include "support/driver.h"

#include "plinket/win32/plinket_p.h"
#include "winlayer/win32/native_p.h"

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
