# SPDX-License-Identifier: MIT
# Run by cpack after it made its packages (CPACK_POST_BUILD_SCRIPTS): each ZIP is written again
# by zip-in-order.py from the folder it was made from (its top folder, CPACK_TEMPORARY_DIRECTORY),
# in one order, with one time (SOURCE_DATE_EPOCH, which cmake/reproducible.cmake gives cpack) and
# no owner. The interpreter is the build's (CPACK_TILEMAP_PYTHON, from cmake/reproducible.cmake).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.zip$")
        execute_process(COMMAND ${CPACK_TILEMAP_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/zip-in-order.py ${package}
                                ${CPACK_TEMPORARY_DIRECTORY} $ENV{SOURCE_DATE_EPOCH}
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
