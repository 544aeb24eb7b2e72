// SPDX-License-Identifier: MIT
// For the end-to-end tests of the Windows program under Wine: prints where the client area of the
// window with the given caption begins on the screen, as "X Y", or says on standard error why not
// and fails with status 1. The X window Wine makes for a top-level window may hold its frame too,
// so this is asked, not guessed.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: clientorigin CAPTION\n", stderr);
        return 2;
    }
    HWND window = ::FindWindowA(nullptr, argv[1]);
    if (!window) {
        std::fprintf(stderr, "no top-level window is captioned \"%s\" (error %lu)\n", argv[1],
                     ::GetLastError());
        return 1;
    }
    POINT origin{0, 0};
    if (!::ClientToScreen(window, &origin)) {
        std::fprintf(stderr, "the client area of \"%s\" has no place on the screen (error %lu)\n",
                     argv[1], ::GetLastError());
        return 1;
    }
    std::printf("%ld %ld\n", origin.x, origin.y);
    return 0;
}
