// SPDX-License-Identifier: MIT
// For the planting test of the Windows program under Wine: has every form of every copy of the
// program on this desktop draw itself at once, frame and scroll bars too, and asks the first tile
// button of each for its accessible object, as a screen reader does. Both are sent messages, so
// when this returns, what the system loads for the program's windows after start-up is loaded.
// Prints how many forms and buttons it reached.
#include <windows.h>

#include <cstdio>

int main() {
    int forms = 0;
    int buttons = 0;
    for (HWND form = nullptr;
         (form = ::FindWindowExW(nullptr, form, L"TileMapEditorForm", nullptr));) {
        ::RedrawWindow(form, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ++forms;
        DWORD_PTR answer = 0;
        if (const HWND button = ::FindWindowExW(form, nullptr, L"TileMapEditorPlinket", nullptr);
            button &&
            ::SendMessageTimeoutW(button, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT),
                                  SMTO_ABORTIFHUNG, 10000, &answer))
            ++buttons;
    }
    std::printf("%d %d\n", forms, buttons);
    return 0;
}
