// SPDX-License-Identifier: MIT
#include "winlayer/handler.h"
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

int scale() {
    // Rounded down: a whole number of device pixels to a logical one keeps the tiles crisp.
    static const int factor = [] {
        HDC screen = ::GetDC(nullptr);
        const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : USER_DEFAULT_SCREEN_DPI;
        if (screen)
            ::ReleaseDC(nullptr, screen);
        return std::max(1, dpi / USER_DEFAULT_SCREEN_DPI);
    }();
    return factor;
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

void showKept(HDC screen, HDC kept, const RECT& part) {
    const int factor = scale();
    const int width = part.right - part.left;
    const int height = part.bottom - part.top;
    if (factor == 1) {
        ::BitBlt(screen, part.left, part.top, width, height, kept, part.left, part.top, SRCCOPY);
        return;
    }
    // COLORONCOLOR drops or repeats whole pixels, never blends them.
    const int oldMode = ::SetStretchBltMode(screen, COLORONCOLOR);
    ::StretchBlt(screen, part.left * factor, part.top * factor, width * factor, height * factor,
                 kept, part.left, part.top, width, height, SRCCOPY);
    ::SetStretchBltMode(screen, oldMode);
}

HFONT guiFont() {
    static HFONT font = [] {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
            return ::CreateFontIndirectW(&metrics.lfMessageFont);
        return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    }();
    return font;
}

} // namespace winlayer::detail
