// SPDX-License-Identifier: MIT
// For the end-to-end tests of the Windows program under Wine: prints the text of the message box
// captioned CAPTION, as the hexadecimal UTF-16 code units of its longest static text (the icon's
// has none), four digits each, so that any character the box holds comes through unchanged.
// Fails with status 1 while there is no such box.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

BOOL CALLBACK longestText(HWND child, LPARAM found) {
    wchar_t kind[16] = {};
    ::GetClassNameW(child, kind, 16);
    if (::lstrcmpiW(kind, L"Static") != 0)
        return TRUE;
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(child)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(child, text.data(), static_cast<int>(text.size()))));
    auto& longest = *reinterpret_cast<std::wstring*>(found);
    if (text.size() > longest.size())
        longest = text;
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: boxtext CAPTION\n", stderr);
        return 2;
    }
    const HWND box = ::FindWindowA(nullptr, argv[1]);
    if (!box) {
        std::fprintf(stderr, "no top-level window is captioned \"%s\"\n", argv[1]);
        return 1;
    }
    std::wstring text;
    ::EnumChildWindows(box, longestText, reinterpret_cast<LPARAM>(&text));
    if (text.empty()) {
        std::fprintf(stderr, "\"%s\" shows no text\n", argv[1]);
        return 1;
    }
    for (const wchar_t unit : text)
        std::printf("%04x", static_cast<unsigned>(unit));
    std::printf("\n");
    return 0;
}
