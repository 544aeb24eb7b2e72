// SPDX-License-Identifier: MIT
#include "winlayer/handler.h"
#include "winlayer/runtime_p.h"
#include "winlayer/scale_p.h"
#include "winlayer/win32/native_p.h"

#include <algorithm>
#include <exception>
#include <map>

namespace winlayer::detail {

LRESULT CALLBACK dispatchMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* target = reinterpret_cast<MessageTarget*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY)
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (!target)
        return ::DefWindowProcW(window, message, wParam, lParam);
    // The handlers catch their own errors; this catches what the backend's code around them
    // throws (an allocation, say), which must not unwind through the system's frames.
    try {
        return target->handleMessage(window, message, wParam, lParam);
    } catch (const std::exception& error) {
        reportError(Severity::Notice, error.what());
    } catch (...) {
        reportError(Severity::Notice, "an unknown error left a window procedure");
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* windowClass(const wchar_t* name, UINT style, HCURSOR cursor, HBRUSH background) {
    static std::map<std::wstring, bool> registered;
    if (!registered[name]) {
        WNDCLASSEXW definition{};
        definition.cbSize = sizeof(definition);
        definition.style = style;
        definition.lpfnWndProc = dispatchMessage;
        definition.hInstance = ::GetModuleHandleW(nullptr);
        definition.hCursor = cursor;
        definition.hbrBackground = background;
        definition.lpszClassName = name;
        // The program's own icon (resource 1), in the sizes the system shows; a program without
        // one (a test) gets the system's.
        const HINSTANCE program = ::GetModuleHandleW(nullptr);
        const auto icon = [program](int width, int height) {
            HANDLE found = ::LoadImageW(program, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON,
                                        ::GetSystemMetrics(width), ::GetSystemMetrics(height), 0);
            return found ? static_cast<HICON>(found) : ::LoadIconW(nullptr, IDI_APPLICATION);
        };
        definition.hIcon = icon(SM_CXICON, SM_CYICON);
        definition.hIconSm = icon(SM_CXSMICON, SM_CYSMICON);
        if (!::RegisterClassExW(&definition))
            throw std::runtime_error("cannot register a window class");
        registered[name] = true;
    }
    return name;
}

std::wstring wide(const std::string& utf8) {
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), length);
    return text;
}

std::string utf8(const std::wstring& wide) {
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

namespace {

// The density the program lays itself out for: the system's until a window reports another.
int gDpi = 0;

int systemDpi() {
    static const int dpi = [] {
        HDC screen = ::GetDC(nullptr);
        const int found = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : USER_DEFAULT_SCREEN_DPI;
        if (screen)
            ::ReleaseDC(nullptr, screen);
        return found > 0 ? found : USER_DEFAULT_SCREEN_DPI;
    }();
    return dpi;
}

// A function of user32 that Windows 7 lacks, or null there.
template <typename Function> Function user32Function(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

} // namespace

int scaleForDpi(int dpi) {
    return wholeScale(static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI);
}

int dpi() {
    return gDpi > 0 ? gDpi : systemDpi();
}

void setDpi(int dpi) {
    gDpi = dpi;
}

int scale() {
    return scaleForDpi(dpi());
}

int windowDpi(HWND window) {
    using GetDpiForWindow = UINT(WINAPI*)(HWND);
    static const auto forWindow = user32Function<GetDpiForWindow>("GetDpiForWindow");
    const UINT found = forWindow && window ? forWindow(window) : 0;
    return found > 0 ? static_cast<int>(found) : systemDpi();
}

void adjustFrame(RECT& frame, HWND window, DWORD style, DWORD extended) {
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    using MetricsForDpi = int(WINAPI*)(int, UINT);
    static const auto adjustForDpi = user32Function<AdjustForDpi>("AdjustWindowRectExForDpi");
    static const auto metricsForDpi = user32Function<MetricsForDpi>("GetSystemMetricsForDpi");
    const auto density = static_cast<UINT>(windowDpi(window));
    if (!adjustForDpi || !adjustForDpi(&frame, style, FALSE, extended, density))
        ::AdjustWindowRectEx(&frame, style, FALSE, extended);
    // The scroll bars are left out of either; they lie outside the client area too.
    const auto metric = [&](int index) {
        return metricsForDpi ? metricsForDpi(index, density) : ::GetSystemMetrics(index);
    };
    if (style & WS_VSCROLL)
        frame.right += metric(SM_CXVSCROLL);
    if (style & WS_HSCROLL)
        frame.bottom += metric(SM_CYHSCROLL);
}

void followDpi(HWND window, int dpi, const RECT& suggested) {
    const int before = scale();
    setDpi(dpi);
    const int after = scale();
    const Runtime* current = runtime();
    if (!current)
        return;
    // Each logical pixel was before device pixels a side, and is after now.
    const auto rescaled = [before, after](LONG device) {
        return toLogical(device, before) * after;
    };
    for (Form* form : current->forms) {
        const HWND top = win32::window(*form);
        if (after != before) {
            for (HWND child = ::GetWindow(top, GW_CHILD); child;
                 child = ::GetWindow(child, GW_HWNDNEXT)) {
                RECT place{};
                ::GetWindowRect(child, &place);
                ::MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&place), 2);
                ::MoveWindow(child, rescaled(place.left), rescaled(place.top),
                             rescaled(place.right - place.left), rescaled(place.bottom - place.top),
                             FALSE);
                wchar_t kind[8] = {};
                ::GetClassNameW(child, kind, 8);
                if (::lstrcmpiW(kind, L"STATIC") == 0)
                    fitCaption(child);
            }
        }
        // A sizable window takes the size the system suggests (a Resize follows); a fixed one's
        // client area is its layout, so only the place is taken: the suggested size would cut
        // it off or leave a margin when the factor grows by other than the dpi.
        const bool sizable = (::GetWindowLongPtrW(top, GWL_STYLE) & WS_THICKFRAME) != 0;
        const win32::FormWindow& native = win32::formWindow(*form);
        const SIZE size = native.windowSizeFor(native.clientWidth(), native.clientHeight());
        if (top == window && sizable)
            ::SetWindowPos(top, nullptr, suggested.left, suggested.top,
                           suggested.right - suggested.left, suggested.bottom - suggested.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        else if (top == window)
            ::SetWindowPos(top, nullptr, suggested.left, suggested.top, size.cx, size.cy,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        else if (after != before)
            ::SetWindowPos(top, nullptr, 0, 0, size.cx, size.cy,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::RedrawWindow(top, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
}

BITMAPINFO topDownInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return info;
}

HBITMAP makeDibSection(int width, int height, void** bits) {
    const BITMAPINFO info = topDownInfo(width, height);
    return ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

void showFramebuffer(HDC screen, const Framebuffer& image, const RECT& part) {
    // Straight from the framebuffer's memory: under Wine faster than a BitBlt from a memory DC
    // that holds its DIB section (ShowClient in bench/drawing_bench).
    const int factor = scale();
    const int width = part.right - part.left;
    const int height = part.bottom - part.top;
    if (!image.pixels() || width <= 0 || height <= 0)
        return;
    const BITMAPINFO info = topDownInfo(image.stride(), image.capacityHeight());
    // The system takes the source rectangle by its lower edge, counted from the image's bottom,
    // also for an image whose top row comes first.
    const int fromBottom = image.capacityHeight() - part.bottom;
    if (factor == 1) {
        ::SetDIBitsToDevice(screen, part.left, part.top, static_cast<DWORD>(width),
                            static_cast<DWORD>(height), part.left, fromBottom, 0,
                            static_cast<UINT>(image.capacityHeight()), image.pixels(), &info,
                            DIB_RGB_COLORS);
        return;
    }
    // COLORONCOLOR drops or repeats whole pixels, never blends them.
    const int oldMode = ::SetStretchBltMode(screen, COLORONCOLOR);
    ::StretchDIBits(screen, part.left * factor, part.top * factor, width * factor, height * factor,
                    part.left, fromBottom, width, height, image.pixels(), &info, DIB_RGB_COLORS,
                    SRCCOPY);
    ::SetStretchBltMode(screen, oldMode);
}

HFONT guiFont() {
    // One per factor, kept for the program's life: a window moved to another monitor may need
    // the other again.
    static std::map<int, HFONT> fonts;
    const int factor = scale();
    HFONT& font = fonts[factor];
    if (!font) {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
            // The system sizes its font for its own dpi; the program's text grows with its
            // layout instead, factor times the font's size at 96 dpi, so a caption always fits.
            LOGFONTW face = metrics.lfMessageFont;
            face.lfHeight = ::MulDiv(face.lfHeight, factor * USER_DEFAULT_SCREEN_DPI, systemDpi());
            font = ::CreateFontIndirectW(&face);
        }
        if (!font)
            font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    }
    return font;
}

} // namespace winlayer::detail
