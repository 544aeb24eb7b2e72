# SPDX-License-Identifier: MIT
# What makes two builds of one commit the same byte for byte, wherever and whenever they are made.
#  - Time: every time stamp a build writes (rcc's resource times, the .deb's and the ZIPs' entry
#    and member times, through CPack) is TILEMAP_SOURCE_DATE_EPOCH: SOURCE_DATE_EPOCH where the
#    environment sets it, else the date of the commit checked out, else the release date (a tree
#    with no git). The Windows program's PE header carries no time at all (cmake/windows.cmake).
#  - Paths: the source and build folders are mapped away in everything the compiler writes.
#  - The version: TILEMAP_VERSION is the project's with TILEMAP_VERSION_SUFFIX appended, which
#    tools/release.sh sets to "-dirty" for a work tree with uncommitted changes.

# ZIP keeps times from 1980 on only; anything else is no time.
set(earliest_epoch 315532800)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(TILEMAP_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
    set(epoch_source "SOURCE_DATE_EPOCH")
else()
    find_package(Git QUIET)
    set(commit_time)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE commit_time
                        OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE git_status ERROR_QUIET)
        if(NOT git_status EQUAL 0)
            set(commit_time)
        endif()
    endif()
    if(commit_time)
        set(TILEMAP_SOURCE_DATE_EPOCH ${commit_time})
        set(epoch_source "the commit's date")
        # A new commit or checkout configures again, so that the time follows it.
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path logs/HEAD
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE head_log
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(head_log AND EXISTS ${head_log})
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${head_log})
        endif()
    else()
        execute_process(COMMAND date -u -d ${TILEMAP_RELEASE_DATE} +%s
                        OUTPUT_VARIABLE TILEMAP_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                        COMMAND_ERROR_IS_FATAL ANY)
        set(epoch_source "the release date (no git history here)")
    endif()
endif()
if(NOT TILEMAP_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a number of seconds since 1970, not "
                        "\"${TILEMAP_SOURCE_DATE_EPOCH}\"")
endif()
if(TILEMAP_SOURCE_DATE_EPOCH LESS earliest_epoch)
    message(FATAL_ERROR "SOURCE_DATE_EPOCH ${TILEMAP_SOURCE_DATE_EPOCH} is before 1980, which a ZIP "
                        "cannot hold")
endif()
message(STATUS "Time stamps: ${TILEMAP_SOURCE_DATE_EPOCH}, from ${epoch_source}")

set(TILEMAP_VERSION_SUFFIX "" CACHE STRING
    "Appended to the version in every name and version string (tools/release.sh: -dirty)")
set(TILEMAP_VERSION ${PROJECT_VERSION}${TILEMAP_VERSION_SUFFIX})

# rcc stamps each resource with its file's time of last change unless SOURCE_DATE_EPOCH says
# otherwise: every custom command runs with it.
set_property(DIRECTORY PROPERTY RULE_LAUNCH_CUSTOM
             "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TILEMAP_SOURCE_DATE_EPOCH}")
# The build folder lies inside the source folder or elsewhere: it is mapped last, so that it wins
# over the source folder for the files under it (GCC takes the last match).
set(compiling $<COMPILE_LANGUAGE:C,CXX>)
add_compile_options($<${compiling}:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>
                    $<${compiling}:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>
                    $<${compiling}:-Wdate-time>)
# cpack lists a ZIP's files in the order the file system gives: each is written again in one
# order (packaging/zip-in-order.cmake).
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/zip-in-order.cmake)
set(CPACK_TILEMAP_PYTHON ${Python3_EXECUTABLE})
# CPack stamps archive entries with SOURCE_DATE_EPOCH from its environment: the configuration it
# reads gives it this build's time, the one its contents were made with.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack-time.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE}
     CONTENT "set(ENV{SOURCE_DATE_EPOCH} @TILEMAP_SOURCE_DATE_EPOCH@)\n" @ONLY)
