# SPDX-License-Identifier: MIT
# Cross-builds the Windows program for i686, 32-bit Windows, with Debian's MinGW-w64
# (g++-mingw-w64-i686-posix).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(triplet i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
