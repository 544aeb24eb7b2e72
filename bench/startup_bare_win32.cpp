// SPDX-License-Identifier: MIT
// A bare Win32 window of the map window's client size, ending after its first WM_PAINT: what
// any Windows program pays to start, for comparison with the editor.
#include "firstpaint_win32.h"

namespace {

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    static bool painted = false;
    if (message == WM_PAINT && !painted) {
        painted = true;
        const LRESULT result = ::DefWindowProcW(window, message, wParam, lParam);
        ::PostMessageW(window, kFirstPaintDone, 0, 0);
        return result;
    }
    if (message == kFirstPaintDone) {
        reportFirstPaint();
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int main() {
    WNDCLASSEXW definition{};
    definition.cbSize = sizeof(definition);
    definition.lpfnWndProc = procedure;
    definition.hInstance = ::GetModuleHandleW(nullptr);
    definition.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    definition.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    definition.lpszClassName = L"BareWindow";
    ::RegisterClassExW(&definition);
    RECT frame{0, 0, 435, 389};
    ::AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND window =
        ::CreateWindowExW(0, L"BareWindow", L"Bare", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                          CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                          nullptr, nullptr, definition.hInstance, nullptr);
    ::ShowWindow(window, SW_SHOW);
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
