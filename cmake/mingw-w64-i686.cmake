# SPDX-License-Identifier: MIT
# Cross-builds the Windows program for i686, 32-bit Windows, with Debian's MinGW-w64
# (g++-mingw-w64-i686-posix).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(triplet i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# Floating point in SSE2's doubles, as on x86-64, not in the x87's wider registers: a pointer
# position on a half pixel rounds to the same cell in both programs (every processor Windows 7
# runs on in practice has SSE2; Windows 8 and later require it).
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
