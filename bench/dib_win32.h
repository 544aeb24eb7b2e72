// SPDX-License-Identifier: MIT
// The bare Windows programs' pictures: a DIB section of 32-bit pixels, rows top first, as the
// editor's framebuffer and pictures are laid out.
#pragma once

#include <windows.h>

inline HBITMAP makeDib(int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}
