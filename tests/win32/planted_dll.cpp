// SPDX-License-Identifier: MIT
// A DLL to plant beside the Windows program: loaded, it leaves a file named after itself plus
// ".loaded" in its folder, and does nothing else.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        wchar_t path[MAX_PATH + 8] = {};
        const DWORD length = ::GetModuleFileNameW(instance, path, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            ::lstrcpyW(path + length, L".loaded");
            const HANDLE mark =
                ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (mark != INVALID_HANDLE_VALUE)
                ::CloseHandle(mark);
        }
    }
    return TRUE;
}
