# SPDX-License-Identifier: MIT
# What Windows users download, from the Windows build (included by cmake/windows.cmake):
#   cpack -G ZIP   tilemap-editor-<version>-<arch>.zip, one folder with the program, the sample
#                  map, README.txt and LICENSE.txt (the install rules below);
#   the build      tilemap-editor-<version>-<arch>-setup.exe, the installer (installer.nsi.in).
# With a certificate and its key (TILEMAP_SIGN_CERT, TILEMAP_SIGN_KEY: CMake cache or environment)
# the program, the installer and its uninstaller are signed with Authenticode as they are made,
# countersigned by TILEMAP_SIGN_TIMESTAMP_URL where one is given; without them all three stay
# unsigned.
set(package_name tilemap-editor-${TILEMAP_VERSION}-${TILEMAP_WINDOWS_ARCH})
math(EXPR TILEMAP_WINDOWS_BITS "${CMAKE_SIZEOF_VOID_P} * 8")
# Two lines of README.txt (configure_file turns only the template's own line ends into CR LF).
if(TILEMAP_WINDOWS_BITS EQUAL 64)
    set(TILEMAP_WINDOWS_ARCH_NOTE "This is the 64-bit program, for 64-bit Windows; the 32-bit one runs")
    set(TILEMAP_WINDOWS_ARCH_NOTE_END "on 32-bit and 64-bit Windows alike.")
else()
    set(TILEMAP_WINDOWS_ARCH_NOTE "This is the 32-bit program: it runs on 32-bit and 64-bit Windows")
    set(TILEMAP_WINDOWS_ARCH_NOTE_END "alike, on a processor with SSE2.")
endif()

# README.txt and LICENSE.txt with Windows' line ends, as Notepad before Windows 10 needs them.
set(TILEMAP_README ${PROJECT_BINARY_DIR}/README.txt)
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${TILEMAP_README} @ONLY NEWLINE_STYLE CRLF)
set(TILEMAP_LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt)
# The root LICENSE (its text has no @ to expand).
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${TILEMAP_LICENSE} @ONLY NEWLINE_STYLE CRLF)

# Signing: sign.sh FILE signs FILE in place, and fails (so the build fails) if it cannot.
set(TILEMAP_SIGN_CERT "$ENV{TILEMAP_SIGN_CERT}" CACHE FILEPATH
    "Authenticode certificate (PEM or DER) to sign the Windows program and installer with")
set(TILEMAP_SIGN_KEY "$ENV{TILEMAP_SIGN_KEY}" CACHE FILEPATH "Private key of TILEMAP_SIGN_CERT")
set(TILEMAP_SIGN_TIMESTAMP_URL "$ENV{TILEMAP_SIGN_TIMESTAMP_URL}" CACHE STRING
    "RFC 3161 timestamp server the signatures are countersigned by, so that they outlive the certificate")
set(sign_script)
if(TILEMAP_SIGN_CERT OR TILEMAP_SIGN_KEY)
    if(NOT TILEMAP_SIGN_CERT OR NOT TILEMAP_SIGN_KEY)
        message(FATAL_ERROR "signing needs both TILEMAP_SIGN_CERT and TILEMAP_SIGN_KEY")
    endif()
    if(TILEMAP_SIGN_TIMESTAMP_URL)
        message(STATUS "Signing with timestamps from ${TILEMAP_SIGN_TIMESTAMP_URL}")
    else()
        message(WARNING "Signing without a timestamp server (TILEMAP_SIGN_TIMESTAMP_URL): the "
                        "signatures will stop validating when the certificate expires")
    endif()
    find_program(OSSLSIGNCODE osslsigncode REQUIRED)
    set(sign_script ${PROJECT_BINARY_DIR}/sign.sh)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/sign.sh.in ${sign_script} @ONLY)
    add_custom_command(TARGET tilemap-editor POST_BUILD
        COMMAND /bin/sh ${sign_script} $<TARGET_FILE:tilemap-editor> VERBATIM)
endif()

# The ZIP: the top folder is named as the file.
install(TARGETS tilemap-editor RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/app/MyMap.txt ${TILEMAP_README} ${TILEMAP_LICENSE} DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tilemap-editor)
set(CPACK_PACKAGE_VERSION ${TILEMAP_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${package_name})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# cpack -G NSIS would build CMake's generic installer (for all users, into Program Files, under
# HKLM): it refuses, and names the installer that is ours. It reads the build's time first
# (cmake/reproducible.cmake), which stamps the ZIP's entries.
set(cpack_config ${PROJECT_BINARY_DIR}/cpack-windows.cmake)
file(CONFIGURE OUTPUT ${cpack_config}
     CONTENT "include([=[${CPACK_PROJECT_CONFIG_FILE}]=])
include([=[${CMAKE_CURRENT_LIST_DIR}/cpack-generators.cmake]=])\n")
set(CPACK_PROJECT_CONFIG_FILE ${cpack_config})
include(CPack)

# The installer, made with every build (makensis takes well under a second), and the uninstaller
# it puts in, made first.
find_program(MAKENSIS makensis REQUIRED)
set(TILEMAP_INSTALLER ${PROJECT_BINARY_DIR}/${package_name}-setup.exe)
set(TILEMAP_UNINSTALLER ${PROJECT_BINARY_DIR}/uninstall.exe)
set(TILEMAP_PROGRAM $<TARGET_FILE:tilemap-editor>)
set(TILEMAP_SAMPLE_MAP ${PROJECT_SOURCE_DIR}/app/MyMap.txt)
set(TILEMAP_NSIS_COMMON ${PROJECT_BINARY_DIR}/common.nsh)
set(sign_define)
if(sign_script)
    set(sign_define -DSIGN_SCRIPT=${sign_script})
endif()
foreach(script common.nsh uninstall.nsi installer.nsi)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${script}.in ${PROJECT_BINARY_DIR}/${script}.in @ONLY)
    file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/${script} INPUT ${PROJECT_BINARY_DIR}/${script}.in)
endforeach()
set(nsis_inputs ${PROJECT_BINARY_DIR}/common.nsh ${TILEMAP_ICON_FILE} ${sign_script})
add_custom_command(OUTPUT ${TILEMAP_UNINSTALLER}
    COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8 ${sign_define} ${PROJECT_BINARY_DIR}/uninstall.nsi
    DEPENDS ${PROJECT_BINARY_DIR}/uninstall.nsi ${nsis_inputs}
    VERBATIM)
add_custom_command(OUTPUT ${TILEMAP_INSTALLER}
    COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8 ${sign_define} ${PROJECT_BINARY_DIR}/installer.nsi
    DEPENDS ${PROJECT_BINARY_DIR}/installer.nsi ${nsis_inputs} tilemap-editor ${TILEMAP_UNINSTALLER}
            ${TILEMAP_README} ${TILEMAP_LICENSE} ${TILEMAP_SAMPLE_MAP}
    VERBATIM)
add_custom_target(installer ALL DEPENDS ${TILEMAP_INSTALLER})

# The winget manifests of a release: tools/release.sh runs the script on its dist/ folder, where
# it finds both architectures' installers. Where the installers are published is the publisher's
# to say: {version} and {file} in the address are replaced by the version and each file's name.
set(TILEMAP_WINGET_ID "TileMapEditor.TileMapEditor" CACHE STRING "winget's PackageIdentifier")
set(TILEMAP_INSTALLER_URL "${TILEMAP_HOMEPAGE}/releases/download/v{version}/{file}" CACHE STRING
    "Where the installers are downloaded from, for the winget manifests ({version}, {file})")
configure_file(${CMAKE_CURRENT_LIST_DIR}/winget.cmake.in ${PROJECT_BINARY_DIR}/winget-manifests.cmake @ONLY)
