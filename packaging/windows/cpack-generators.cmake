# SPDX-License-Identifier: MIT
# Read by cpack for each generator it runs (CPACK_PROJECT_CONFIG_FILE in windows.cmake): the
# Windows installer is made by the build's installer target, never by CPack's NSIS generator.
if(CPACK_GENERATOR MATCHES "^NSIS")
    message(FATAL_ERROR "cpack -G ${CPACK_GENERATOR} is not how the installer is made: build the "
                        "target 'installer' (cmake --build <build folder> --target installer), which "
                        "writes tilemap-editor-<version>-<arch>-setup.exe")
endif()
