// SPDX-License-Identifier: MIT
// See windows.h beside this. Every header of the Windows API that MinGW-w64 has (commctrl.h,
// shellapi.h, wingdi.h, oleacc.h, ...) includes this one, and no header of the C or C++ library
// does: so no Win32 header of any name reaches backend-neutral code.
#error "a Win32 header (it includes <winapifamily.h>) was included, and this code is backend-neutral"
