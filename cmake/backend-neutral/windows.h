// SPDX-License-Identifier: MIT
// First on the include path of the backend-neutral targets (the map library, the forms and main),
// which must not depend on one window system: they reach it through winlayer/ and the controls.
#error "<windows.h> is a Win32 header, and this code is backend-neutral"
