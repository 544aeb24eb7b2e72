// SPDX-License-Identifier: MIT
// A bare Win32 scroller for bench/scroll_latency.py: a window of the map window's client size with
// the two standard scroll bars over an 819 x 819 DIB section, scrolled as a plain program does it
// (the bar set first, then the view copied to the window at once). The same ranges and step as
// the map window, so that its arrows and its box move the view as far.
#include "dib_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kSide = 819;
// 780 is 20 steps of 39 and the picture is 21, so the scroll range stops one step short of the
// picture's far edge.
constexpr int kExtent = 780;
constexpr int kStep = 39;
constexpr int kClientWidth = 435;
constexpr int kClientHeight = 389;

HDC gMemory = nullptr;
// Both arrays are indexed by the bar constants themselves, SB_HORZ being 0 and SB_VERT 1, so one
// function can serve either bar.
int gPosition[2] = {0, 0};
int gPage[2] = {kClientWidth, kClientHeight};

// A picture that changes along both axes, so that any scroll changes what a column shows.
void makePicture() {
    void* bits = nullptr;
    HBITMAP bitmap = makeDib(kSide, kSide, &bits);
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            pixels[y * kSide + x] = uint32_t(x * 255 / kSide) << 16 |
                                    uint32_t(y * 255 / kSide) << 8 |
                                    uint32_t((x / kStep + 2 * (y / kStep)) % 9 * 28);
    // This DC keeps the picture selected for the life of the program, and every later copy to the
    // window reads from it.
    gMemory = ::CreateCompatibleDC(nullptr);
    ::SelectObject(gMemory, bitmap);
}

void setBar(HWND window, int bar) {
    // The range's upper end is inclusive, and Windows lets the box go no further than that end
    // less the page plus 1. With a page of 435, maximum is 345 and the end is 779, so the box
    // stops at 779 - 435 + 1 = 345. If the page exceeds 780, maximum is 0 and the bar is shown
    // disabled, not hidden, which keeps the client size unchanged.
    const int maximum = std::max(0, kExtent - gPage[bar]);
    SCROLLINFO info{sizeof(info),
                    SIF_ALL | SIF_DISABLENOSCROLL,
                    0,
                    maximum + gPage[bar] - 1,
                    UINT(gPage[bar]),
                    gPosition[bar],
                    0};
    ::SetScrollInfo(window, bar, &info, TRUE);
}

// The area is in client coordinates; adding the position turns it into picture coordinates. At
// position 39, client column 0 shows picture column 39.
void showView(HDC screen, const RECT& area) {
    ::BitBlt(screen, area.left, area.top, area.right - area.left, area.bottom - area.top, gMemory,
             area.left + gPosition[SB_HORZ], area.top + gPosition[SB_VERT], SRCCOPY);
}

void scrolled(HWND window, int bar, WORD request) {
    int target = gPosition[bar];
    switch (request) {
    case SB_LINEUP:
        target -= kStep;
        break;
    case SB_LINEDOWN:
        target += kStep;
        break;
    case SB_PAGEUP:
        target -= gPage[bar];
        break;
    case SB_PAGEDOWN:
        target += gPage[bar];
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // During a drag the bar's own position stays where it was last set; only the track
        // position follows the box.
        SCROLLINFO info{sizeof(info), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        ::GetScrollInfo(window, bar, &info);
        target = info.nTrackPos;
        break;
    }
    default:
        return;
    }
    // A line down from 330 at width 435 asks for 369 and gets 345. A further one then changes
    // nothing and returns below without drawing.
    target = std::clamp(target, 0, std::max(0, kExtent - gPage[bar]));
    if (target == gPosition[bar])
        return;
    // Stored first, since both setBar and showView read it.
    gPosition[bar] = target;
    setBar(window, bar);
    RECT client{};
    ::GetClientRect(window, &client);
    HDC screen = ::GetDC(window);
    showView(screen, client);
    ::ReleaseDC(window, screen);
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_HSCROLL:
        scrolled(window, SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_VSCROLL:
        scrolled(window, SB_VERT, LOWORD(wParam));
        return 0;
    case WM_SIZE:
        // A minimised window reports a size of 0, so the page is kept at 1 or more.
        gPage[SB_HORZ] = std::max(1, int(LOWORD(lParam)));
        gPage[SB_VERT] = std::max(1, int(HIWORD(lParam)));
        setBar(window, SB_HORZ);
        setBar(window, SB_VERT);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC screen = ::BeginPaint(window, &paint);
        showView(screen, paint.rcPaint);
        ::EndPaint(window, &paint);
        return 0;
    }
    // Nonzero tells Windows that erasing is dealt with, so no background fill flashes before the
    // copy.
    case WM_ERASEBKGND:
        return 1;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int main() {
    // Must come before the window is shown, as the first WM_PAINT already copies from the picture.
    makePicture();
    WNDCLASSEXW definition{};
    definition.cbSize = sizeof(definition);
    definition.lpfnWndProc = procedure;
    definition.hInstance = ::GetModuleHandleW(nullptr);
    definition.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    definition.lpszClassName = L"BareScroller";
    ::RegisterClassExW(&definition);
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL;
    RECT frame{0, 0, kClientWidth, kClientHeight};
    ::AdjustWindowRectEx(&frame, style, FALSE, 0);
    // AdjustWindowRectEx leaves scroll bars out of its sum, so their thickness is added here to
    // keep the client at 435 x 389.
    frame.right += ::GetSystemMetrics(SM_CXVSCROLL);
    frame.bottom += ::GetSystemMetrics(SM_CYHSCROLL);
    HWND window =
        ::CreateWindowExW(0, definition.lpszClassName, L"Bare scroller", style, CW_USEDEFAULT,
                          CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                          nullptr, nullptr, definition.hInstance, nullptr);
    ::ShowWindow(window, SW_SHOW);
    ::UpdateWindow(window);
    MSG message{};
    // Ends on WM_QUIT, which gives 0, and on an error, which gives -1.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
