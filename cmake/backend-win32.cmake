# SPDX-License-Identifier: MIT
# The Win32 backend: the Win32 halves of the windowing layer and the two controls. The tile
# pictures are BITMAP resources of the executable (assets/tiles.rc, linked into it).
target_sources(winlayer PRIVATE
    winlayer/win32/accessible.cpp
    winlayer/win32/application.cpp
    winlayer/win32/desktop.cpp
    winlayer/win32/form.cpp
    winlayer/win32/label.cpp
    winlayer/win32/movehistory.cpp
    winlayer/win32/messages_p.h
    winlayer/win32/movehistory_p.h
    winlayer/win32/native_p.h
    winlayer/win32/notice.cpp
    winlayer/win32/picture.cpp
    winlayer/win32/window.cpp
)
target_sources(sorvane PRIVATE sorvane/win32/sorvane.cpp)
target_sources(plinket PRIVATE plinket/win32/accessible.cpp plinket/win32/accessible_p.h
                               plinket/win32/plinket.cpp)
# Windows' own DLLs only, each imported by name: kernel32 and msvcrt come by default.
target_link_libraries(winlayer PRIVATE user32 gdi32)
