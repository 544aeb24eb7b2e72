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
//   --pictures      the main window's client drawn cell by cell from those pictures into an
//                   image it keeps (a DIB section as large as the client has been, up to the
//                   819 x 819 map, never shrinking), shown from it, as the map window does
//   --stay          no end at the first WM_PAINT: bench/pixelwatch watches the screen and ends it
//   --cells         with --stay, for bench/pointer.sh --wine: while the button is held, a
//                   39 x 39 picture is copied at once to the cell under the pointer, through
//                   the window's DC (the least a program does from a move to that cell's pixels)
// Sizes, pictures and the font are scaled by the editor's rule (winlayer/scale_p.h) for the
// system's dpi, as the editor scales its own.
#include "dib_win32.h"
#include "firstpaint_win32.h"
#include "winlayer/scale_p.h"

#include <windowsx.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

namespace {

bool stay = false;
bool cells = false;
bool pictures = false;

constexpr int kCell = 39;
constexpr int kMapSide = 21 * kCell;

int factor = 1;

int scaled(int logical) {
    return logical * factor;
}

// The nine cell pictures, 39 x 39 images in DIB sections in memory DCs, copied to the window as a
// program that paints pictures shows them (a fill would reach the X server as a rectangle, not as
// pixels).
HDC picture(std::size_t tile) {
    static const std::array<HDC, 9> memory = [] {
        std::array<HDC, 9> made{};
        for (std::size_t i = 0; i < made.size(); ++i) {
            void* bits = nullptr;
            HBITMAP bitmap = makeDib(kCell, kCell, &bits);
            std::fill_n(static_cast<uint32_t*>(bits), kCell * kCell,
                        uint32_t{0xff204060} + uint32_t(i) * 0x151515);
            made[i] = ::CreateCompatibleDC(nullptr);
            ::SelectObject(made[i], bitmap);
        }
        return made;
    }();
    return memory[tile % memory.size()];
}

// Copies a logical-size picture to device pixels, whole pixels repeated as the editor does.
void copyScaled(HDC target, int x, int y, int width, int height, HDC source, int fromX, int fromY) {
    if (factor == 1) {
        ::BitBlt(target, x, y, width, height, source, fromX, fromY, SRCCOPY);
        return;
    }
    const int oldMode = ::SetStretchBltMode(target, COLORONCOLOR);
    ::StretchBlt(target, scaled(x), scaled(y), scaled(width), scaled(height), source, fromX, fromY,
                 width, height, SRCCOPY);
    ::SetStretchBltMode(target, oldMode);
}

void fillCellAt(HWND window, LPARAM lParam) {
    static POINT last{-1, -1};
    const POINT cell{GET_X_LPARAM(lParam) / kCell * kCell, GET_Y_LPARAM(lParam) / kCell * kCell};
    if (cell.x == last.x && cell.y == last.y)
        return;
    last = cell;
    HDC dc = ::GetDC(window);
    ::BitBlt(dc, cell.x, cell.y, kCell, kCell, picture(0), 0, 0, SRCCOPY);
    ::ReleaseDC(window, dc);
}

// What the client drew, in logical pixels: as large as the client has been, up to the map.
struct Kept {
    HDC dc = nullptr;
    int width = 0;
    int height = 0;
} kept;

void growKept(int deviceWidth, int deviceHeight) {
    const int width = std::max(kept.width, std::min(deviceWidth / factor, kMapSide));
    const int height = std::max(kept.height, std::min(deviceHeight / factor, kMapSide));
    if (width <= kept.width && height <= kept.height)
        return;
    void* bits = nullptr;
    HBITMAP bitmap = makeDib(width, height, &bits);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ empty = ::SelectObject(dc, bitmap);
    const RECT all{0, 0, width, height};
    ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_BTNFACE));
    if (kept.dc) {
        ::BitBlt(dc, 0, 0, kept.width, kept.height, kept.dc, 0, 0, SRCCOPY);
        ::DeleteObject(::SelectObject(kept.dc, empty));
        ::DeleteDC(kept.dc);
    }
    kept = {dc, width, height};
}

// Every cell of the kept image that the paint covers, from the pictures, then that part shown.
void paintCells(HWND window) {
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(window, &paint);
    if (!kept.dc) {
        RECT client{};
        ::GetClientRect(window, &client);
        growKept(client.right, client.bottom);
    }
    const int left = int(paint.rcPaint.left) / factor;
    const int top = int(paint.rcPaint.top) / factor;
    const int right = std::min((int(paint.rcPaint.right) + factor - 1) / factor, kept.width);
    const int bottom = std::min((int(paint.rcPaint.bottom) + factor - 1) / factor, kept.height);
    for (int y = top / kCell * kCell; y < bottom; y += kCell)
        for (int x = left / kCell * kCell; x < right; x += kCell)
            ::BitBlt(kept.dc, x, y, kCell, kCell, picture(std::size_t(x / kCell + y / kCell)), 0, 0,
                     SRCCOPY);
    if (left < right && top < bottom)
        copyScaled(dc, left, top, right - left, bottom - top, kept.dc, left, top);
    ::EndPaint(window, &paint);
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    static bool painted = false;
    if (message == WM_SIZE && pictures)
        growKept(LOWORD(lParam), HIWORD(lParam));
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
        const int x = (item->rcItem.right - scaled(kCell)) / 2;
        const int y = (item->rcItem.bottom - scaled(kCell)) / 2;
        copyScaled(item->hDC, x / factor, y / factor, kCell, kCell,
                   picture(std::size_t(::GetDlgCtrlID(item->hwndItem))), 0, 0);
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
    RECT frame{0, 0, scaled(width), scaled(height)};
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
    HDC screen = ::GetDC(nullptr);
    factor = winlayer::detail::wholeScale(::GetDeviceCaps(screen, LOGPIXELSY) / 96.0);
    ::ReleaseDC(nullptr, screen);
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
            // As the editor: the font of the message font's size at 96 dpi, times the factor.
            LOGFONTW face = metrics.lfMessageFont;
            HDC screenDc = ::GetDC(nullptr);
            face.lfHeight =
                ::MulDiv(face.lfHeight, factor * 96, ::GetDeviceCaps(screenDc, LOGPIXELSY));
            ::ReleaseDC(nullptr, screenDc);
            HFONT font = ::CreateFontIndirectW(&face);
            // Buttons 0 to 3 in the left column, 4 to 8 in the right one, as the palette's.
            for (int button = 0; button < 9; ++button)
                ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                  scaled(8 + 64 * (button < 4 ? 0 : 1)),
                                  scaled(8 + 56 * (button < 4 ? button : button - 4)), scaled(57),
                                  scaled(49), tool,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(button)),
                                  ::GetModuleHandleW(nullptr), nullptr);
            for (const RECT& place : {RECT{8, 232, 57, 25}, RECT{24, 264, 41, 17}}) {
                HWND label =
                    ::CreateWindowExW(0, L"STATIC", place.left == 8 ? L"Selected Tile Index" : L"0",
                                      WS_CHILD | WS_VISIBLE, scaled(place.left), scaled(place.top),
                                      scaled(place.right), scaled(place.bottom), tool, nullptr,
                                      ::GetModuleHandleW(nullptr), nullptr);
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
