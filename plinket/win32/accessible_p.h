// SPDX-License-Identifier: MIT
// The tile button's answer to WM_GETOBJECT.
#pragma once

#include <windows.h>

namespace plinket::detail {

// The object assistive technology asks the button's window for (a push button, checked while
// selected), as WM_GETOBJECT's result; 0 where the system's default answer stands.
LRESULT accessibleObject(HWND window, WPARAM wParam, LPARAM lParam);

} // namespace plinket::detail
