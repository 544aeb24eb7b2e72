// SPDX-License-Identifier: MIT
// A DLL to plant beside the Windows program under any name: loaded, it leaves a file named after
// itself plus ".loaded" in its folder and ends the process at once, with status 99 (what it stands
// in for is not there, and a crash would leave Wine's debugger running). It imports nothing but
// ntdll, which every process has before any other DLL, so it loads, and marks, in place of any
// DLL: the C runtime and kernel32's helpers too.
#include <windows.h>
#include <winternl.h>

extern "C" {
NTSYSAPI NTSTATUS NTAPI LdrFindEntryForAddress(PVOID address, PLDR_DATA_TABLE_ENTRY* entry);
NTSYSAPI NTSTATUS NTAPI NtTerminateProcess(HANDLE process, NTSTATUS status);
}

namespace {

void leaveMark(HINSTANCE instance) {
    // The loader's entry for this DLL holds the full name it was loaded by.
    PLDR_DATA_TABLE_ENTRY entry = nullptr;
    if (LdrFindEntryForAddress(instance, &entry) < 0)
        return;
    constexpr wchar_t suffix[] = L".loaded";
    constexpr USHORT room = 1024;
    wchar_t path[room];
    if (entry->FullDllName.Length / sizeof(wchar_t) + sizeof suffix / sizeof(wchar_t) > room)
        return;
    USHORT length = 0;
    for (; length < entry->FullDllName.Length / sizeof(wchar_t); ++length)
        path[length] = entry->FullDllName.Buffer[length];
    for (const wchar_t c : suffix)
        path[length++] = c;

    UNICODE_STRING name{};
    if (!RtlDosPathNameToNtPathName_U(path, &name, nullptr, nullptr))
        return;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    IO_STATUS_BLOCK status{};
    HANDLE mark = nullptr;
    if (NtCreateFile(&mark, GENERIC_WRITE | SYNCHRONIZE, &attributes, &status, nullptr,
                     FILE_ATTRIBUTE_NORMAL, 0, FILE_OVERWRITE_IF,
                     FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0) >= 0)
        NtClose(mark);
    RtlFreeUnicodeString(&name);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        leaveMark(instance);
        const HANDLE thisProcess = reinterpret_cast<HANDLE>(-1);
        NtTerminateProcess(thisProcess, 99);
    }
    return TRUE;
}
