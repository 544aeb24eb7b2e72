# SPDX-License-Identifier: MIT
# Run by cmake --install: links <bindir>/tilemap-editor to the executable in its own folder,
# with a relative target so that the installed tree can be moved as a whole.
foreach(dir tilemap_bindir tilemap_program_dir)
    if(NOT IS_ABSOLUTE "${${dir}}")
        set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
    endif()
    set(${dir} "$ENV{DESTDIR}${${dir}}")
endforeach()
file(MAKE_DIRECTORY "${tilemap_bindir}")
file(RELATIVE_PATH target "${tilemap_bindir}" "${tilemap_program_dir}/tilemap-editor")
message(STATUS "Installing: ${tilemap_bindir}/tilemap-editor -> ${target}")
file(CREATE_LINK "${target}" "${tilemap_bindir}/tilemap-editor" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${tilemap_bindir}/tilemap-editor")
