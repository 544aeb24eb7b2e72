// SPDX-License-Identifier: MIT
// For the end-to-end tests of the Windows program under Wine: prints the primary monitor's work
// area as "LEFT TOP RIGHT BOTTOM". Wine takes its monitors from the X display its prefix's desktop
// started on, not from each program's own, so a test that places windows at the screen's edges
// asks for the screen its program is clamped to.
#include <windows.h>

#include <cstdio>

int main() {
    RECT work{};
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
        std::fprintf(stderr, "no work area (error %lu)\n", ::GetLastError());
        return 1;
    }
    std::printf("%ld %ld %ld %ld\n", work.left, work.top, work.right, work.bottom);
    return 0;
}
