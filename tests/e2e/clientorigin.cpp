// SPDX-License-Identifier: MIT
// For the end-to-end tests of the Windows program under Wine: prints where the client area of the
// window with the given caption begins on the screen, as "X Y", or fails with status 1. The X
// window Wine makes for a top-level window may hold its frame too, so this is asked, not guessed.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    HWND window = ::FindWindowA(nullptr, argv[1]);
    POINT origin{0, 0};
    if (!window || !::ClientToScreen(window, &origin))
        return 1;
    std::printf("%ld %ld\n", origin.x, origin.y);
    return 0;
}
