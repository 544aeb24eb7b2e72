# SPDX-License-Identifier: MIT
# cpack -G DEB: tilemap-editor_<version>_amd64.deb from the install rules, installed under /usr,
# its dependencies found by dpkg-shlibdeps. The version is the project's.
set(TILEMAP_MAINTAINER "Tile Map Editor developers <tilemap-editor@users.noreply.github.com>")

# Debian wants a copyright file and a compressed changelog with every package.
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in changelog @ONLY)
add_custom_command(OUTPUT changelog.gz
    COMMAND gzip -9nkf changelog
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
    VERBATIM)
add_custom_target(package-changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tilemap-editor)
# The lintian tags the package keeps, each with its reason.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME tilemap-editor)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tilemap-editor)
set(CPACK_PACKAGE_VERSION ${TILEMAP_VERSION})
set(CPACK_PACKAGE_CONTACT "${TILEMAP_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for small tile maps")
# CPack puts the summary first and indents these lines itself.
set(CPACK_PACKAGE_DESCRIPTION "A small editor for the 21 x 21 tile maps of little tile games: a map window
shows the map as tiles of sand, grass, houses, roads, water and boats, a
floating palette the nine tiles. Choose a tile, press a pointer button over
the map and drag to paint it. The map is the text file MyMap.txt beside the
program.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TILEMAP_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_SET_DESTDIR OFF)
include(CPack)
