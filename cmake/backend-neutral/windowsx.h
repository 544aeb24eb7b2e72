// SPDX-License-Identifier: MIT
// See windows.h beside this: the Win32 message crackers are Win32 too.
#error "<windowsx.h> is a Win32 header, and this code is backend-neutral"
