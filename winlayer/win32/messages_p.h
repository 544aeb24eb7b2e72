// SPDX-License-Identifier: MIT
// The program's private window messages, in one list so that no two share a number. Not for forms
// or controls.
#pragma once

#include <windows.h>

namespace winlayer::detail {

// Posted to the notices' own window: show the notice asked for last.
constexpr UINT kShowNotice = WM_APP + 1;
// Posted to a form's window by a scroll bar: a clamp to report once the handler that changed the
// range is done (wParam: the bar, lParam: its count of changes).
constexpr UINT kReportClamp = WM_APP + 2;
// Posted to a form's window when it is used or restored; see restoreOwnedForms.
constexpr UINT kRestoreOwned = WM_APP + 3;
// Sent to a tile button's window: nonzero while it shows the selected look. The accessible object
// asks the window rather than holding the button, which a client may outlive.
constexpr UINT kIsSelected = WM_APP + 0x10;
// What a form's window passes on to the child window it is about (an owner-drawn button): the
// message itself plus kReflected, with the same parameters.
constexpr UINT kReflected = WM_APP + 0x400;
// (WM_APP + 0x300 is the benchmarks' own, in windows of theirs: bench/firstpaint_win32.h.)

} // namespace winlayer::detail
