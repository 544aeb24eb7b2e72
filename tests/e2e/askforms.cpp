// SPDX-License-Identifier: MIT
// Asks every copy of the program on this desktop about its forms, from outside, as a screen
// reader does. With no argument (for the planting test of the Windows program under Wine): has
// every form draw itself at once, frame and scroll bars too, and asks the first tile button of
// each for its accessible object; both are sent messages, so when this returns, what the system
// loads for the program's windows after start-up is loaded. Prints how many forms and buttons it
// reached. With "names": prints what Active Accessibility names each form's scroll bars and
// labels, a line each: "<form caption> scroll bar <name>", "<form caption> label <name> = <value>".
#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::wstring text(HWND window) {
    wchar_t caption[256] = {};
    ::GetWindowTextW(window, caption, 256);
    return caption;
}

// The object's own name and value, "-" where it has none.
std::wstring said(IAccessible* object, bool value) {
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR answer = nullptr;
    const HRESULT result =
        value ? object->get_accValue(self, &answer) : object->get_accName(self, &answer);
    std::wstring found = SUCCEEDED(result) && answer ? std::wstring(answer) : L"-";
    ::SysFreeString(answer);
    return found;
}

IAccessible* accessible(HWND window, LONG object) {
    IAccessible* found = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(object),
                                            __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&found))))
        return nullptr;
    return found;
}

void printNames(HWND form) {
    const std::wstring caption = text(form);
    const LONG_PTR style = ::GetWindowLongPtrW(form, GWL_STYLE);
    for (const auto& [bar, flag] :
         {std::pair{OBJID_HSCROLL, WS_HSCROLL}, {OBJID_VSCROLL, WS_VSCROLL}}) {
        if (!(style & flag))
            continue;
        IAccessible* object = accessible(form, bar);
        std::wprintf(L"%ls scroll bar %ls\n", caption.c_str(),
                     object ? said(object, false).c_str() : L"?");
        if (object)
            object->Release();
    }
    for (HWND label = nullptr; (label = ::FindWindowExW(form, label, L"STATIC", nullptr));) {
        IAccessible* object = accessible(label, OBJID_CLIENT);
        if (!object)
            continue;
        std::wprintf(L"%ls label %ls = %ls\n", caption.c_str(), said(object, false).c_str(),
                     said(object, true).c_str());
        object->Release();
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool names = argc > 1 && std::string(argv[1]) == "names";
    if (names)
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int forms = 0;
    int buttons = 0;
    for (HWND form = nullptr;
         (form = ::FindWindowExW(nullptr, form, L"TileMapEditorForm", nullptr));) {
        if (names) {
            printNames(form);
            continue;
        }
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
    if (!names)
        std::printf("%d %d\n", forms, buttons);
    return 0;
}
