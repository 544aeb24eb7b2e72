// SPDX-License-Identifier: MIT
// How the Win32 backend's windows behave among the other windows of a desktop.
#include "winlayer/form.h"
#include "winlayer/win32/native_p.h"

namespace winlayer::detail {

bool declinesActivation(const Form& form, LPARAM mouseActivate) {
    // When an X window manager offers a window the focus (one it has just mapped, among others),
    // Wine asks it as if its menu bar (in older versions, its caption) had been clicked. A tool
    // window owned by the main window takes the activation only from a click of the user's on it,
    // as on Windows, where tool windows are in no task switcher either: declined, the focus stays
    // with the active window.
    const WORD hit = LOWORD(mouseActivate);
    if (!form.owner() || (hit != HTMENU && hit != HTCAPTION) ||
        HIWORD(mouseActivate) != WM_LBUTTONDOWN)
        return false;
    POINT pointer{};
    if (!::GetCursorPos(&pointer))
        return false;
    const HWND under = ::WindowFromPoint(pointer);
    return !under || ::GetAncestor(under, GA_ROOT) != win32::window(form);
}

} // namespace winlayer::detail
