// SPDX-License-Identifier: MIT
// A bare Win32 window of the map window's client size, ending after its first WM_PAINT: what
// any Windows program pays to start, for comparison with the editor. Options add, one by one,
// what the editor's shape has beyond one window, with no work of the editor's, to measure what
// the platform charges for each:
//   --scroll-bars   both standard scroll bars outside the client area, with the map's range
//   --tool-window   a second top-level window, an owned tool window of the palette's size,
//                   shown beside the first once it is on screen
//   --children      on the tool window, 9 owner-drawn buttons with a 39 x 39 picture each (made
//                   in memory) and 2 labels, placed as the palette places its own
//   --pictures      the main window's client drawn from that picture, one copy a cell, as the
//                   map window draws its cells
//   --stay          no end at the first WM_PAINT: bench/pixelwatch watches the screen and ends it
//   --cells         with --stay, for bench/pointer.sh --wine: while the button is held, a
//                   39 x 39 picture is copied at once to the cell under the pointer, through
//                   the window's DC (the least a program does from a move to that cell's pixels)
#include "firstpaint_win32.h"

#include <windowsx.h>

#include <cstring>
#include <initializer_list>

namespace {

bool stay = false;
bool cells = false;
bool pictures = false;

// The cell's picture, a 39 x 39 image in a DIB section, copied to the window as a program that
// paints pictures shows them (a fill would reach the X server as a rectangle, not as pixels).
HDC picture() {
    static HDC memory = [] {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = 39;
        info.bmiHeader.biHeight = -39;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        std::memset(bits, 0, 39 * 39 * 4);
        HDC made = ::CreateCompatibleDC(nullptr);
        ::SelectObject(made, bitmap);
        return made;
    }();
    return memory;
}

void fillCellAt(HWND window, LPARAM lParam) {
    static POINT last{-1, -1};
    const POINT cell{GET_X_LPARAM(lParam) / 39 * 39, GET_Y_LPARAM(lParam) / 39 * 39};
    if (cell.x == last.x && cell.y == last.y)
        return;
    last = cell;
    HDC dc = ::GetDC(window);
    ::BitBlt(dc, cell.x, cell.y, 39, 39, picture(), 0, 0, SRCCOPY);
    ::ReleaseDC(window, dc);
}

// Every cell of the client that the paint covers, from the picture.
void paintCells(HWND window) {
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(window, &paint);
    for (int y = paint.rcPaint.top / 39 * 39; y < paint.rcPaint.bottom; y += 39)
        for (int x = paint.rcPaint.left / 39 * 39; x < paint.rcPaint.right; x += 39)
            ::BitBlt(dc, x, y, 39, 39, picture(), 0, 0, SRCCOPY);
    ::EndPaint(window, &paint);
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    static bool painted = false;
    if (cells &&
        (message == WM_LBUTTONDOWN || (message == WM_MOUSEMOVE && (wParam & MK_LBUTTON)))) {
        fillCellAt(window, lParam);
        return 0;
    }
    if (message == WM_PAINT && (pictures || (!painted && !stay))) {
        LRESULT result = 0;
        if (pictures)
            paintCells(window);
        else
            result = ::DefWindowProcW(window, message, wParam, lParam);
        if (!painted && !stay)
            ::PostMessageW(window, kFirstPaintDone, 0, 0);
        painted = true;
        return result;
    }
    if (message == kFirstPaintDone) {
        reportFirstPaint();
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK toolProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        ::FillRect(item->hDC, &item->rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
        ::BitBlt(item->hDC, (item->rcItem.right - 39) / 2, (item->rcItem.bottom - 39) / 2, 39, 39,
                 picture(), 0, 0, SRCCOPY);
        return TRUE;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

bool hasOption(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return true;
    return false;
}

HWND makeWindow(const wchar_t* className, const wchar_t* title, DWORD style, DWORD extended,
                int width, int height, HWND owner) {
    RECT frame{0, 0, width, height};
    ::AdjustWindowRectEx(&frame, style, FALSE, extended);
    if (style & WS_VSCROLL)
        frame.right += ::GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL)
        frame.bottom += ::GetSystemMetrics(SM_CYHSCROLL);
    return ::CreateWindowExW(extended, className, title, style, CW_USEDEFAULT, CW_USEDEFAULT,
                             frame.right - frame.left, frame.bottom - frame.top, owner, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
}

void registerClass(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW definition{};
    definition.cbSize = sizeof(definition);
    definition.lpfnWndProc = procedure;
    definition.hInstance = ::GetModuleHandleW(nullptr);
    definition.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    definition.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    definition.lpszClassName = name;
    ::RegisterClassExW(&definition);
}

} // namespace

int main(int argc, char** argv) {
    const bool scrollBars = hasOption(argc, argv, "--scroll-bars");
    const bool toolWindow = hasOption(argc, argv, "--tool-window");
    const bool children = hasOption(argc, argv, "--children");
    stay = hasOption(argc, argv, "--stay");
    cells = hasOption(argc, argv, "--cells");
    pictures = hasOption(argc, argv, "--pictures");
    registerClass(L"BareWindow", procedure);
    if (toolWindow)
        registerClass(L"BareToolWindow", toolProcedure);
    const DWORD style = WS_OVERLAPPEDWINDOW | (scrollBars ? WS_HSCROLL | WS_VSCROLL : 0);
    HWND window = makeWindow(L"BareWindow", L"Form1", style, 0, 435, 389, nullptr);
    if (scrollBars) {
        for (int bar : {SB_HORZ, SB_VERT}) {
            SCROLLINFO info{sizeof(info),
                            SIF_ALL | SIF_DISABLENOSCROLL,
                            0,
                            779,
                            bar == SB_HORZ ? 435u : 389u,
                            0,
                            0};
            ::SetScrollInfo(window, bar, &info, TRUE);
        }
    }
    HWND tool = nullptr;
    if (toolWindow) {
        tool = makeWindow(L"BareToolWindow", L"Form2", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, 137,
                          285, window);
        if (children) {
            NONCLIENTMETRICSW metrics{};
            metrics.cbSize = sizeof(metrics);
            ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
            HFONT font = ::CreateFontIndirectW(&metrics.lfMessageFont);
            // Buttons 0 to 3 in the left column, 4 to 8 in the right one, as the palette's.
            for (int button = 0; button < 9; ++button)
                ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                  8 + 64 * (button < 4 ? 0 : 1),
                                  8 + 56 * (button < 4 ? button : button - 4), 57, 49, tool,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
            for (const RECT& place : {RECT{8, 232, 57, 25}, RECT{24, 264, 41, 17}}) {
                HWND label = ::CreateWindowExW(
                    0, L"STATIC", place.left == 8 ? L"Selected Tile Index" : L"0",
                    WS_CHILD | WS_VISIBLE, place.left, place.top, place.right, place.bottom, tool,
                    nullptr, ::GetModuleHandleW(nullptr), nullptr);
                ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            }
        }
    }
    // As the editor shows its windows: the main window first, then the tool window beside it,
    // leaving the activation with the main window.
    ::ShowWindow(window, SW_SHOW);
    ::UpdateWindow(window);
    if (tool) {
        RECT frame{};
        ::GetWindowRect(window, &frame);
        ::SetWindowPos(tool, nullptr, frame.right, frame.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::ShowWindow(tool, SW_SHOWNOACTIVATE);
        ::UpdateWindow(tool);
    }
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
