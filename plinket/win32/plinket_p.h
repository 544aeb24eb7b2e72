// SPDX-License-Identifier: MIT
// The system window behind a tile button: for the Win32 tests only.
#pragma once

#include "plinket/plinket.h"

#include <windows.h>

HWND buttonWindow(const Plinket& button);
// The button's tool tip window (from the common controls), or none.
HWND toolTipWindow(const Plinket& button);
