# SPDX-License-Identifier: MIT
# The Windows build, included by the top-level CMakeLists.txt after the map library. Its tests
# run under Wine: cmake/wine-run.sh runs them in the prefix that tools/windows-tests.sh makes in
# the build folder.

enable_language(RC)

# The oldest Windows the program runs on: Windows 7 SP1 (6.1). Everything it calls is there (with
# KB2533623 for SetDefaultDllDirectories); the image says so, and Windows refuses it below that.
set(TILEMAP_WINDOWS_MIN_MAJOR 6)
set(TILEMAP_WINDOWS_MIN_MINOR 1)
# Service Pack 1's build number, for the winget manifest's minimum version (the image has no field
# for it).
set(TILEMAP_WINDOWS_MIN_BUILD 7601)
# Windows' four-part version, from project(VERSION).
set(TILEMAP_VERSION_PARTS)
foreach(part MAJOR MINOR PATCH TWEAK)
    if(PROJECT_VERSION_${part} STREQUAL "")
        list(APPEND TILEMAP_VERSION_PARTS 0)
    else()
        list(APPEND TILEMAP_VERSION_PARTS ${PROJECT_VERSION_${part}})
    endif()
endforeach()
list(JOIN TILEMAP_VERSION_PARTS "." TILEMAP_VERSION_QUAD)
list(JOIN TILEMAP_VERSION_PARTS "," TILEMAP_VERSION_COMMAS)
# The architecture, as the manifest, the package names and the tests name it.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(TILEMAP_MANIFEST_ARCH amd64)
    set(TILEMAP_WINDOWS_ARCH win64)
else()
    set(TILEMAP_MANIFEST_ARCH x86)
    set(TILEMAP_WINDOWS_ARCH win32)
endif()

# The tile pictures, as BITMAP resources, and the manifest (made from the version and the
# architecture; tiles.rc finds it in the build folder).
configure_file(app/tilemap-editor.manifest.in ${PROJECT_BINARY_DIR}/tilemap-editor.manifest @ONLY)
add_library(tileresources OBJECT assets/tiles.rc assets/tilepictures.h)
tilemap_layer(tileresources assets)
target_include_directories(tileresources PRIVATE ${PROJECT_BINARY_DIR})
set_source_files_properties(assets/tiles.rc PROPERTIES OBJECT_DEPENDS
    ${PROJECT_BINARY_DIR}/tilemap-editor.manifest)

# The program's icon, made from the tile pictures as the Linux icons are, and its version.
set(TILEMAP_ICON_FILE ${PROJECT_BINARY_DIR}/tilemap-editor.ico)
add_custom_command(OUTPUT ${TILEMAP_ICON_FILE}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/desktop/make-icons.py --ico ${TILEMAP_ICON_FILE}
    DEPENDS ${PROJECT_SOURCE_DIR}/desktop/make-icons.py ${PROJECT_SOURCE_DIR}/assets/tile2.bmp
            ${PROJECT_SOURCE_DIR}/assets/tile3.bmp ${PROJECT_SOURCE_DIR}/assets/tile7.bmp
            ${PROJECT_SOURCE_DIR}/assets/tile8.bmp)
string(SUBSTRING ${TILEMAP_RELEASE_DATE} 0 4 TILEMAP_COPYRIGHT_YEAR)
configure_file(app/tilemap-editor.rc.in ${PROJECT_BINARY_DIR}/tilemap-editor.rc @ONLY)
set_source_files_properties(${PROJECT_BINARY_DIR}/tilemap-editor.rc PROPERTIES OBJECT_DEPENDS
    ${TILEMAP_ICON_FILE})
add_library(programresources OBJECT ${PROJECT_BINARY_DIR}/tilemap-editor.rc ${TILEMAP_ICON_FILE})

# A window program: no console comes up with it.
set_target_properties(tilemap-editor PROPERTIES WIN32_EXECUTABLE TRUE)
target_sources(tilemap-editor PRIVATE $<TARGET_OBJECTS:tileresources>
                                      $<TARGET_OBJECTS:programresources>)
# How the program is linked, and the start-up benchmarks with it (bench/win32.cmake). The release
# program carries no symbols: they would more than double its size. Its sections start at page
# offsets in the file, so that Wine maps the program's pages from the file as they are used
# instead of copying the whole image into private memory at start (Windows maps either kind). The
# header's time stamp is left 0, as Windows needs none, so that two builds of one commit are alike.
set(tilemap_program_link_options $<$<CONFIG:Release>:-s> -Wl,--file-alignment,0x1000
    -Wl,--no-insert-timestamp
    -Wl,--major-os-version,${TILEMAP_WINDOWS_MIN_MAJOR},--minor-os-version,${TILEMAP_WINDOWS_MIN_MINOR}
    -Wl,--major-subsystem-version,${TILEMAP_WINDOWS_MIN_MAJOR},--minor-subsystem-version,${TILEMAP_WINDOWS_MIN_MINOR})
target_link_options(tilemap-editor PRIVATE ${tilemap_program_link_options})

# The ZIP, the installer and signing.
include(packaging/windows/windows.cmake)

if(TILEMAP_BUILD_BENCHMARKS)
    include(bench/win32.cmake)
endif()

if(TILEMAP_BUILD_TESTS)
    if(CMAKE_CROSSCOMPILING)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh
            ${PROJECT_BINARY_DIR}/wineprefix ${TILEMAP_WINDOWS_ARCH})
    endif()
    enable_testing()
    # GoogleTest's sources (Debian's googletest package), built with the cross compiler.
    find_path(TILEMAP_GOOGLETEST_SOURCE_DIR NAMES googletest/include/gtest/gtest.h
              PATHS /usr/src/googletest NO_CMAKE_FIND_ROOT_PATH
              DOC "GoogleTest's source folder (the one with its top CMakeLists.txt)")
    if(NOT TILEMAP_GOOGLETEST_SOURCE_DIR)
        message(FATAL_ERROR "GoogleTest's sources were not found: install Debian's googletest "
                "(tools/setup.sh) or give -DTILEMAP_GOOGLETEST_SOURCE_DIR=<its source folder>.")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(${TILEMAP_GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # RapidCheck for the model runs, from Debian's source package (tools/setup.sh unpacks it).
    find_path(TILEMAP_RAPIDCHECK_SOURCE_DIR NAMES src/Check.cpp
              PATHS /usr/src/rapidcheck NO_CMAKE_FIND_ROOT_PATH
              DOC "RapidCheck's source folder (the one with its top CMakeLists.txt)")
    if(NOT TILEMAP_RAPIDCHECK_SOURCE_DIR)
        message(FATAL_ERROR "RapidCheck's sources were not found: run tools/setup.sh test (it "
                "unpacks Debian's source package) or give -DTILEMAP_RAPIDCHECK_SOURCE_DIR=<its "
                "source folder>.")
    endif()
    add_subdirectory(${TILEMAP_RAPIDCHECK_SOURCE_DIR} ${PROJECT_BINARY_DIR}/rapidcheck EXCLUDE_FROM_ALL)
    # Its headers are held to its own warnings, not ours (what add_subdirectory's SYSTEM does
    # from CMake 3.25 on).
    get_target_property(rapidcheck_includes rapidcheck INTERFACE_INCLUDE_DIRECTORIES)
    set_target_properties(rapidcheck PROPERTIES
                          INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${rapidcheck_includes}")
    include(GoogleTest)
    # Listed when ctest runs, in the prefix it runs in, not at build time.
    set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
    add_subdirectory(tests/map)
    add_subdirectory(tests/win32)
    add_subdirectory(tests/behaviour)
    add_subdirectory(tests/model)
    add_subdirectory(tests/layers)
    add_subdirectory(tests/winlayer)
    if(TILEMAP_BUILD_BENCHMARKS)
        # The drawing benchmark, the same program as on Linux, through the Win32 test driver.
        add_executable(drawing_bench bench/drawing_bench.cpp $<TARGET_OBJECTS:tileresources>)
        target_link_libraries(drawing_bench PRIVATE test_driver tilemap_warnings)
        set_target_properties(drawing_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                       ${PROJECT_BINARY_DIR}/bench)
        add_test(NAME bench.drawing_smoke COMMAND drawing_bench --quick)
        set_tests_properties(bench.drawing_smoke PROPERTIES RESOURCE_LOCK wine-desktop TIMEOUT 120)
    endif()
endif()
