// SPDX-License-Identifier: MIT
// Keeps the prefix's Windows desktop in use for as long as a test stage runs. Wine ends the
// desktop's process shortly after the last program on it leaves, and the next program starts
// another: that one inherits the program's standard error and holds it open for a second after
// the program ends (CTest waits for it), and a program that starts while the old one is going
// may fail at once. Runs until its prefix's server is stopped.
#include <windows.h>

int main() {
    // A window of its own, never shown: it is what makes this process one of the desktop's.
    const HWND window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          nullptr, nullptr);
    if (!window)
        return 1;
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&message);
    return 0;
}
