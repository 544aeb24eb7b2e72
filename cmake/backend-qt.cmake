# SPDX-License-Identifier: MIT
# The Qt 6 Widgets backend: the Qt halves of the windowing layer and the two controls, and the
# tile pictures as Qt resources. Qt is linked PRIVATE everywhere, so no target above these sees it.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
qt_standard_project_setup()
# No run path in the installed program: Qt comes from the system's library folders, and the
# $ORIGIN entries qt_standard_project_setup() adds would make a copy of the program in a map folder
# load libraries from that folder. Without them the build tree needs no padding either, whose
# empty entries would mean the current folder.
set(CMAKE_INSTALL_RPATH "")
set(CMAKE_SKIP_INSTALL_RPATH ON)

# What every target that uses Qt itself links (the backend, the Qt window tests and benchmarks).
add_library(tilemap_qt INTERFACE)
target_link_libraries(tilemap_qt INTERFACE Qt6::Widgets)
target_compile_definitions(tilemap_qt INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
                                                QT_NO_FOREACH)

target_sources(winlayer PRIVATE
    winlayer/qt/accessibility.cpp
    winlayer/qt/application.cpp
    winlayer/qt/desktop.cpp
    winlayer/qt/desktop_p.h
    winlayer/qt/form.cpp
    winlayer/qt/label.cpp
    winlayer/qt/lockdown.cpp
    winlayer/qt/lockdown_p.h
    winlayer/qt/native_p.h
    winlayer/qt/notice.cpp
    winlayer/qt/picture.cpp
)
target_link_libraries(winlayer PRIVATE tilemap_qt)
# xcb for the window manager hints Qt has no call for (no taskbar entry for a tool window).
find_package(X11 REQUIRED COMPONENTS xcb)
target_link_libraries(winlayer PRIVATE X11::xcb)
# libdbus, which Qt's own D-Bus module uses, to see that a session bus answers before Qt uses it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(DBUS REQUIRED IMPORTED_TARGET dbus-1)
target_link_libraries(winlayer PRIVATE PkgConfig::DBUS)

target_sources(sorvane PRIVATE sorvane/qt/sorvane.cpp sorvane/qt/sorvane_p.h)
target_link_libraries(sorvane PRIVATE tilemap_qt)

target_sources(plinket PRIVATE plinket/qt/plinket.cpp plinket/qt/plinket_p.h)
target_link_libraries(plinket PRIVATE tilemap_qt)

# The pictures that winlayer::Picture::fromResource reads, stored as they are: they are small, and
# unpacking them would bring in the decompressor at start-up. They live in a library of their own,
# linked PRIVATE by the windowing layer, because Qt's resource objects carry Qt's include path to
# whatever links them directly.
set(tile_pictures)
foreach(tile RANGE 8)
    list(APPEND tile_pictures assets/tile${tile}.bmp assets/tile${tile}_grey.bmp)
endforeach()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/tilepictures.cpp
     CONTENT "// Generated: the pictures themselves are in the resource objects.\n")
add_library(tilepictures STATIC ${PROJECT_BINARY_DIR}/tilepictures.cpp)
target_link_libraries(tilepictures PRIVATE tilemap_qt)
qt_add_resources(tilepictures tiles PREFIX /tiles BASE assets FILES ${tile_pictures}
                 OPTIONS --no-compress)
# The window icon: the installed icons, embedded ("icons/tilemap-editor-<size>.png").
qt_add_resources(tilepictures icons PREFIX /icons BASE desktop/icons OPTIONS --no-compress FILES
                 desktop/icons/tilemap-editor-48.png desktop/icons/tilemap-editor-64.png
                 desktop/icons/tilemap-editor-128.png)
target_link_libraries(winlayer PRIVATE tilepictures)
# Qt's configuration comes from the system's Qt, never from a qt.conf beside the program: an
# embedded :/qt/etc/qt.conf takes precedence over any file. It rides with the pictures.
configure_file(winlayer/qt/qt.conf.in ${PROJECT_BINARY_DIR}/qtconf/qt.conf @ONLY)
qt_add_resources(tilepictures qtconf PREFIX /qt/etc BASE ${PROJECT_BINARY_DIR}/qtconf
                 FILES ${PROJECT_BINARY_DIR}/qtconf/qt.conf)
